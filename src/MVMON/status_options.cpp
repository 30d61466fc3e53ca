/*
 * Takes the reader and alarm options out of the arguments and leaves the others, in order, in
 * rest. ParseStatusOptions goes through the arguments once, with TakeValue reading the options
 * that carry a value, and then has Check judge the combination. Nothing is printed here: the first
 * problem found ends up as text in error, and a caller must look at it before using the other
 * fields.
 */
#include "MVMON/status_options.h"

#include <cmath>
#include <cstdlib>
#include <string_view>

namespace mvmon {

const char* const kStatusUsage =
    "  --status [--json] [--config FILE]\n"
    "                  print the state of every node and the system totals once and exit\n"
    "                  (no terminal; reads only: writes no byte, creates no file, logs nothing)\n"
    "  --watch [--json] [--config FILE]\n"
    "                  print one line per change (log-on, log-off, status, activity, chat,\n"
    "                  down, up, alarms) every REFRESH seconds until SIGTERM or SIGINT; a\n"
    "                  reader: it sets no flag, logs no caller off and runs no event\n"
    "  --json          one JSON document (--status) or one JSON object a line (--watch)\n"
    "  --config FILE   the configuration to read instead of MVMON.CFG\n"
    "  --alarm-command CMD\n"
    "                  run CMD through /bin/sh -c on each alarm (console and --watch); the\n"
    "                  details are in MVMON_ALARM, MVMON_NODE, MVMON_CALLER and MVMON_TEXT\n"
    "  --alarm-timeout SECONDS\n"
    "                  kill an alarm command still running after SECONDS (default 30)\n";

namespace {

// "--name value" or "--name=value".
bool TakeValue(const std::vector<std::string>& args, std::size_t& i, std::string_view name, std::string& value,
               std::string& error) {
  const std::string& a = args[i];
  // The '=' must follow the name directly, so "--configure" is not taken for "--config".
  if (a.size() > name.size() && a.compare(0, name.size(), name) == 0 && a[name.size()] == '=') {
    value = a.substr(name.size() + 1);
    return true;
  }
  if (a != name) return false;
  // True means that the option was recognised, not that it has a value: here error is set and
  // value stays empty.
  if (i + 1 >= args.size()) {
    error = std::string(name) + " needs a value";
    return true;
  }
  // Moves the caller's index onto the value, so that its loop goes on behind it.
  value = args[++i];
  return true;
}

void Check(StatusOptions& o) {
  if (!o.error.empty()) return;
  // One chain, so the first rule broken gives the only message. "--config=" alone stops at the
  // mode rule, as an empty name differs from the default; with --status it gets to the last one.
  if (o.status && o.watch) o.error = "--status and --watch cannot be used together";
  else if (o.json && !o.status && !o.watch) o.error = "--json works with --status or --watch";
  else if (o.config != "MVMON.CFG" && !o.status && !o.watch) o.error = "--config works with --status or --watch";
  else if (o.status && !o.alarmCommand.empty()) o.error = "--alarm-command works with the console or --watch";
  else if (o.config.empty()) o.error = "--config needs a file name";
}

}  // namespace

StatusOptions ParseStatusOptions(const std::vector<std::string>& args) {
  StatusOptions o;
  bool timeoutGiven = false;
  for (std::size_t i = 0; i < args.size() && o.error.empty(); ++i) {
    const std::string& a = args[i];
    std::string value;
    if (a == "--status") {
      o.status = true;
    } else if (a == "--watch") {
      o.watch = true;
    } else if (a == "--json") {
      o.json = true;
    } else if (TakeValue(args, i, "--config", value, o.error)) {
      o.config = value;
    } else if (TakeValue(args, i, "--alarm-command", value, o.error)) {
      o.alarmCommand = value;
      // Without the test of error, a missing value would have its message replaced by this one.
      if (o.error.empty() && value.find_first_not_of(" \t") == std::string::npos)
        o.error = "--alarm-command needs a command";
    } else if (TakeValue(args, i, "--alarm-timeout", value, o.error)) {
      char* end = nullptr;
      o.alarmTimeout = std::strtod(value.c_str(), &end);
      timeoutGiven = true;
      // strtod stops at the first character it cannot use, so "30s" leaves end at 's'. An empty
      // value leaves end at the terminator and needs its own test, and "inf" and "nan" do parse,
      // hence isfinite.
      if (o.error.empty() && (value.empty() || *end != '\0' || !std::isfinite(o.alarmTimeout) ||
                              o.alarmTimeout <= 0 || o.alarmTimeout > 86400))
        o.error = "--alarm-timeout needs a number of seconds (above 0, at most 86400), not '" + value + "'";
    } else {
      o.rest.push_back(a);
    }
  }
  // Judged after the loop, since the two options may come in either order. The flag is needed
  // because alarmTimeout holds 30 even when the option was not given.
  if (o.error.empty() && timeoutGiven && o.alarmCommand.empty()) o.error = "--alarm-timeout works with --alarm-command";
  Check(o);
  return o;
}

}  // namespace mvmon
