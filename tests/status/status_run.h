// Runs the built MVMON in a folder, as a script would, and collects what it prints.
#pragma once

#include <string>

namespace status_test {

struct RunResult {
  int code = -1;
  std::string out, err;
  double seconds = 0;
};

// `MVMON args` with dir as the working directory; the output goes through files outside dir.
RunResult RunMvmon(const std::string& dir, const std::string& args);

std::string MvmonPath();

}  // namespace status_test
