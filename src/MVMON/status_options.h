// The command-line options of the reader modes (--status, --watch) and of the alarm
// command, taken out of the arguments before the console sees them.
#pragma once

#include <string>
#include <vector>

namespace mvmon {

struct StatusOptions {
  bool status = false;
  bool watch = false;
  bool json = false;
  std::string config = "MVMON.CFG";
  std::string alarmCommand;
  double alarmTimeout = 30.0;
  std::string error;              // bad usage, for standard error (exit code 2)
  std::vector<std::string> rest;  // every other argument, in order
};

StatusOptions ParseStatusOptions(const std::vector<std::string>& args);

// The lines of --help about these options.
extern const char* const kStatusUsage;

}  // namespace mvmon
