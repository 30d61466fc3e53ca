/*
 * Runs the built program through the shell, with its output and errors sent to files, then reads
 * both back together with the exit code and the elapsed time.
 */
#include "status/status_run.h"

#include <sys/wait.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "support/test_bbs.h"

namespace status_test {

std::string MvmonPath() { return std::string(MV_BUILD_DIR) + "/MVMON"; }

RunResult RunMvmon(const std::string& dir, const std::string& args) {
  // One folder serves all runs of the process, and each run overwrites the last one's files.
  static testing_support::TempDir outDir;
  const std::string out = outDir.File("out"), err = outDir.File("err");
  const std::string cmd = "cd '" + dir + "' && '" + MvmonPath() + "' " + args + " >'" + out + "' 2>'" + err + "' </dev/null";
  const auto start = std::chrono::steady_clock::now();
  const int status = std::system(cmd.c_str());
  RunResult r;
  r.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  // A program ended by a signal has no exit code and gives -1.
  r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  r.out = outDir.Read("out");
  r.err = outDir.Read("err");
  return r;
}

}  // namespace status_test
