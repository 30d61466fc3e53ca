// The reader modes (--status, --watch) and the alarm command on the command line: which
// combinations make sense, and the values they take.
#pragma once

#include <string>

#include "common/options.h"

namespace mvmon {

struct StatusOptions {
  bool status = false;
  bool watch = false;
  bool json = false;
  bool wide = false;  // the table with every field
  std::string config = "MVMON.CFG";
  std::string alarmCommand;
  double alarmTimeout = 30.0;
  bool poll = false;  // REFRESH alone: no wake-up on a change, every reading reads every record
  std::string error;  // bad usage, for standard error (exit code 2)
};

StatusOptions StatusOptionsFrom(const common::ParsedArguments& args);

// The paragraph of --help about the reader modes and the alarm command.
extern const char* const kStatusUsage;

}  // namespace mvmon
