/*
 * Builds the loader's help text by joining fixed prose around an option list generated from
 * kOptions, the same table MvfrontMain parses the arguments with.
 */
#include "MVFRONT/options.h"

namespace mvfront {

// Called on every start, since MvfrontMain passes the finished string to HandleCommonOptions
// before it is known whether help is wanted.
std::string UsageText() {
  std::string text =
      "Usage: MVFRONT NODE [OPTION...]\n"
      "The node loader of a Morvane! BBS: run it from the node's batch file between two runs\n"
      "of the BBS, in the folder that holds MVFRONT.CFG. It holds the node while the\n"
      "console's down request MVMDN.<NODE> stands (Space goes on, Escape stops).\n"
      "\n";
  text += common::OptionHelp(kOptions);
  // File names and exit codes are typed out here, so a change to kConfigFile, kLibraryFile or the
  // kExit constants must be repeated by hand. Bad usage stands under 1 because MvfrontMain turns
  // kExitUsage into kExitStop.
  text +=
      "\n"
      "Files: MVFRONT.CFG (MVDIR=, the folder of the down requests; WAITTIME=, seconds) and\n"
      "MVDRIVES.CFG (the drive map, \"C: /srv/dosnet/c\" a line) in the current folder, else\n"
      "beside the program; MVDIR\\MVMDN.<NODE> (read; deleted on a reboot request);\n"
      "MVFRONT.SLB (the hold screen). MVFRONT writes no log; its warnings go to standard\n"
      "error.\n"
      "\n"
      "Exit codes for the batch file (test each code exactly):\n"
      "  0        start the BBS again (no down request, the node was brought up, Space)\n"
      "  1        stop: Escape, or bad usage (an unknown option, a bad --sound)\n"
      "  2        reboot: the console asked for it, and the request was deleted\n"
      "  128+N    ended by signal N (143 SIGTERM, 129 SIGHUP): keep the node stopped\n"
      "A reboot request that cannot be deleted holds the node instead (it would ask\n"
      "again after the reboot). Without a terminal MVFRONT still watches the down\n"
      "request (no screen, no keys). --help and --version end with 0.\n";
  return text;
}

}  // namespace mvfront
