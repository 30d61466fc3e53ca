// External programs (F8), the command shell and the node batch files (Alt-F1, Alt-Enter).
// While a command runs the console does no work of its own; the refresh afterwards brings
// the node list up to date at once.
#include "MVMON/programs.h"

#include <cctype>
#include <string>
#include <vector>

#include "MVCURSOR/regions.h"
#include "MVDISP/alarm_menu.h"
#include "MVDISP/popup.h"
#include "MVDISP/screens.h"
#include "MVDISP/views.h"
#include "MVFILE/refresh.h"
#include "MVMON/home_dir.h"
#include "common/screen.h"
#include "console/console.h"
#include "console/monitor_log.h"

namespace mvmon {
namespace {

using console::Console;

constexpr int kShellEntry = 1;
// The terminal was the command's: the whole screen again, with the node list up to date.
constexpr console::Redraw kAfterCommand = console::Redraw::kCleared | console::Redraw::kRefresh;

// A file name the console puts on a command line reaches the shell as one word, whatever
// characters the directory holds.
std::string ShellWord(const std::string& path) {
  const auto plain = [](unsigned char c) {
    return std::isalnum(c) || std::string_view("/._-+,").find(static_cast<char>(c)) != std::string_view::npos;
  };
  bool allPlain = !path.empty();
  for (const char c : path) allPlain = allPlain && plain(static_cast<unsigned char>(c));
  if (allPlain) return path;
  std::string out = "'";
  for (const char c : path) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

}  // namespace

console::Redraw RunProgram(Console& con, int k) {
  const std::vector<mvinit::ExternalProgram>& programs = con.settings.programs;
  if (k < 1 || k > static_cast<int>(programs.size())) return console::Redraw::kNothing;
  const std::string command = programs[static_cast<std::size_t>(k - 1)].command;
  if (command.empty()) return console::Redraw::kNothing;
  mvcursor::MousePointer(con, false);
  common::ClearScreen(con.pf);
  console::WriteLogLine(con, "Running external program " + command);
  // The texts go to the terminal the command gets: the console's own screen is put away
  // while it runs. A program's output stays there until the sysop has read it.
  platform::Platform::CommandTexts texts;
  if (k == kShellEntry)
    texts.onClearedScreen = kShellHint;  // not below what the last shell left there
  else
    texts.afterWaitKey = kPressKeyHint;
  con.pf.RunCommand(command, texts);  // whatever the command did, the console goes on
  ReturnHome(con);
  console::WriteLogLine(con, "Back from external program");
  return kAfterCommand;
}

std::string NodeBatchFile(const Console& con, int node) {
  return con.pf.homeDir + con.settings.nodeBatPref + std::to_string(node) + ".BAT";
}

console::Redraw RunNodeBatch(Console& con, int node) {
  const std::string name = NodeBatchFile(con, node);
  platform::DosFiles& files = con.pf.files();
  std::string host;
  if (!files.Exists(name) || files.Resolve(name, host) != 0) return console::Redraw::kNothing;
  con.pf.RunCommand(ShellWord(host));
  return kAfterCommand;
}

console::Redraw ProgramsList(Console& con) {
  std::vector<std::string> names;
  for (const mvinit::ExternalProgram& p : con.settings.programs) names.push_back(p.name);
  int choice = 0;
  mvdisp::PopupMenu(con, names, "", "Select Program to Run", choice);
  return choice > 0 ? RunProgram(con, choice) : console::Redraw::kRefresh;
}

}  // namespace mvmon
