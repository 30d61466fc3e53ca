/*
 * Builds the help text and reads the screen options and whole-word switches from the command line.
 * The option table supplies the middle of the help text, and the status, MQTT and exit-code parts
 * follow it. ScreenOptionsFrom reports a bad size as text for the caller to show; an empty string
 * means success.
 */
#include "MVMON/options.h"

#include <algorithm>
#include <cstdio>

#include "MVMON/mqtt/mqtt_options.h"
#include "MVMON/status/status_options.h"

namespace mvmon {

std::string UsageText() {
  std::string text =
      "Usage: MVMON [/D] [/U] [OPTION...]\n"
      "The monitor and control console of a Morvane! BBS. Start it in the folder that holds\n"
      "MVMON.CFG.\n"
      "\n"
      "  /D   bring the whole system down (callers are logged off) and end once every node\n"
      "       reports DOWN\n"
      "  /U   bring every node up at start\n";
  text += common::OptionHelp(kOptions);
  text +=
      "\n"
      "Files, in the current folder: MVMON.CFG (the configuration; MVMON.CF1 its previous\n"
      "copy), MVMON.LOG (the log, one dated line an event), MVDRIVES.CFG (the drive map),\n"
      "SAVER.TBL (screen-saver messages), MVMON.T00 (made and removed at start). MVMON.SLB\n"
      "is read from the current folder, beside the program or the installed data folder.\n"
      "In MVDIR: NODEINFO.DAT, the down requests MVMDN.<node>, CHAT.<nnn> and CHAT.GRP.\n"
      "In MVLOGDIR: MAKEMORV.DAT, SECLEVEL.DAT, ACTIVITY.<nnn> (read only).\n"
      "\n"
      "Drive map: each line of MVDRIVES.CFG (current folder, else beside the program) maps a\n"
      "DOS drive to a host folder, for example \"C: /srv/dosnet/c\"; a drive without a line\n"
      "is not found.\n"
      "\n"
      "Ctrl-C, Ctrl-Z and Ctrl-\\ typed at the console are keys. SIGTERM, SIGHUP (its terminal\n"
      "has gone) and SIGINT end it as F10 does (the on-exit node settings apply; MVMON.LOG names\n"
      "the signal).\n"
      "\n";
  text += kStatusUsage;
  text += kMqttUsage;
  text += common::kExitCodeHelp;
  return text;
}

std::string ScreenOptionsFrom(const common::ParsedArguments& args, console::ScreenOptions& out) {
  out.logBeside = args.Has("--log-beside");
  // Without --size the caller's maxCols and maxRows stay untouched.
  if (!args.Has("--size")) return {};
  const std::string v = args.Value("--size");
  int cols = 0, rows = 0;
  char x = 0, rest = 0;
  // The fourth conversion catches trailing characters, so exactly 3 is right: "132x50" gives 3,
  // "132x50a" gives 4 and "132" gives 1.
  if (std::sscanf(v.c_str(), "%d%c%d%c", &cols, &x, &rows, &rest) != 3 || (x != 'x' && x != 'X') ||
      cols < platform::kScreenCols || rows < platform::kScreenRows)
    return "--size takes COLSxROWS, at least 80x25 (" + v + ")";
  // A size above the platform's maximum is lowered to it, not refused.
  out.maxCols = std::min(cols, platform::kMaxScreenCols);
  out.maxRows = std::min(rows, platform::kMaxScreenRows);
  return {};
}

bool HasSwitch(const std::vector<std::string>& arguments, std::string_view name) {
  // Compares whole arguments with case, so "/d" does not match "/D".
  return std::ranges::find(arguments, name) != arguments.end();
}

}  // namespace mvmon
