/*
 * Turns the parsed command line into StatusOptions and holds the help text for these modes.
 * StatusOptionsFrom copies the switches and values, checks the alarm timeout itself, and leaves
 * the combinations to Check. The first problem found ends up in the error field, so a caller must
 * look at that before it uses the rest.
 */
#include "MVMON/status/status_options.h"

#include <cmath>
#include <cstdlib>

namespace mvmon {

// The limits quoted here are plain text, not built from constants, so a change to one of them in
// the code has to be made here as well.
const char* const kStatusUsage =
    "--status and --watch need no terminal and only read: they write no byte, create no file\n"
    "and log nothing. --watch is a reader, not a second console: it sets no node flag, logs\n"
    "no caller off and runs no event. The alarm command runs in the background, at most 4 at\n"
    "once, with its details in MVMON_ALARM (hung, page, vip, badcaller, sectrap, event,\n"
    "systemdown), MVMON_NODE, MVMON_CALLER and MVMON_TEXT; its output goes to MVMON.LOG\n"
    "(under --watch to standard error).\n"
    "\n"
    "--serve is a reader too. It answers GET and HEAD of /, /events and /status.json on\n"
    "127.0.0.1 unless an address is given; any other address needs --token-file, a file\n"
    "only its owner can read whose first line (16 characters or more) every request must\n"
    "carry (Authorization: Bearer, or /?token= once in a browser).\n"
    "\n"
    "SIGHUP makes --watch (with --mqtt too) and --serve read MVMON.CFG, or the --config file,\n"
    "again, as a daemon does: a VIP caller added is seen from the next reading; a file that\n"
    "cannot be read keeps the settings read before (standard error says which). SIGTERM and\n"
    "SIGINT end them with exit code 0.\n"
    "\n";

namespace {

// In seconds, one day; the error message in StatusOptionsFrom spells the number out and must
// change with it.
constexpr double kLongestTimeout = 86400;

// Returns the first conflict found, or an empty string when the options fit together. --serve is
// asked of args because StatusOptions has no field for it.
std::string Check(const StatusOptions& o, const common::ParsedArguments& args) {
  const bool reader = o.status || o.watch || args.Has("--serve");
  if (o.status && o.watch) return "--status and --watch cannot be used together";
  if (o.json && !reader) return "--json works with --status or --watch";
  if (o.wide && (!o.status || o.json)) return "--wide works with the table of --status";
  if (args.Has("--config") && !reader) return "--config works with --status, --watch or --serve";
  // The default name is not empty, so an empty one here was given on the command line.
  if (args.Has("--config") && o.config.empty()) return "--config needs a file name";
  if ((o.status || args.Has("--serve")) && args.Has("--alarm-command"))
    return "--alarm-command works with the console or --watch";
  // An empty value and one of blanks and tabs alone both give npos and are refused.
  if (args.Has("--alarm-command") && o.alarmCommand.find_first_not_of(" \t") == std::string::npos)
    return "--alarm-command needs a command";
  if (args.Has("--alarm-timeout") && !args.Has("--alarm-command"))
    return "--alarm-timeout works with --alarm-command";
  return {};
}

}  // namespace

StatusOptions StatusOptionsFrom(const common::ParsedArguments& args) {
  StatusOptions o;
  o.status = args.Has("--status");
  o.watch = args.Has("--watch");
  o.json = args.Has("--json");
  o.wide = args.Has("--wide");
  o.poll = args.Has("--poll");
  if (args.Has("--config")) o.config = args.Value("--config");
  o.alarmCommand = args.Value("--alarm-command");
  if (args.Has("--alarm-timeout")) {
    const std::string value = args.Value("--alarm-timeout");
    char* end = nullptr;
    o.alarmTimeout = std::strtod(value.c_str(), &end);
    // strtod stops at the first character it cannot use, so "30s" leaves end at the s and is
    // refused. An empty value leaves end at the terminator and needs its own test. The isfinite
    // test catches "nan", which would pass both range comparisons because each is false for it.
    if (value.empty() || *end != '\0' || !std::isfinite(o.alarmTimeout) || o.alarmTimeout <= 0 ||
        o.alarmTimeout > kLongestTimeout) {
      o.error = "--alarm-timeout needs a number of seconds above 0 and at most 86400, not '" + value + "'";
      // Returns before Check, so a bad number is reported ahead of a bad combination:
      // --alarm-timeout 0 without --alarm-command complains of the 0.
      return o;
    }
  }
  o.error = Check(o, args);
  return o;
}

}  // namespace mvmon
