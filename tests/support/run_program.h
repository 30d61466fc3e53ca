// Runs a built program in a folder, as a script would, and collects what it prints.
#pragma once

#include <string>

namespace testing_support {

struct RunResult {
  int code = -1;
  std::string out, err;
  double seconds = 0;
};

// The program of the build (MVMON, bbs-sim, ...) with args, in dir, standard input from
// /dev/null; the output goes through files outside dir.
RunResult RunBuilt(const std::string& dir, const std::string& program, const std::string& args);
// The same for MVMON.
RunResult RunMvmon(const std::string& dir, const std::string& args);

std::string BuiltPath(const std::string& program);

}  // namespace testing_support
