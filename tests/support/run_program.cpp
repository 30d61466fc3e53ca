/*
 * Runs a program of the build through the shell and returns its exit code, elapsed time and
 * captured output.
 */
#include "support/run_program.h"

#include <sys/wait.h>

#include <chrono>
#include <cstdlib>

#include "support/temp_dir.h"

namespace testing_support {

std::string BuiltPath(const std::string& program) {
  return std::string(MV_BUILD_DIR) + "/" + program;
}

RunResult RunBuilt(const std::string& dir, const std::string& program, const std::string& args) {
  // One folder serves every call of the process, and each run's redirections overwrite the last
  // output, so calls must not overlap.
  static TempDir outDir;
  const std::string out = outDir.File("out"), err = outDir.File("err");
  // args stays unquoted so that the shell splits it into words; dir must hold no single quote.
  const std::string cmd = "cd '" + dir + "' && '" + BuiltPath(program) + "' " + args + " >'" + out + "' 2>'" +
                          err + "' </dev/null";
  const auto start = std::chrono::steady_clock::now();
  const int status = std::system(cmd.c_str());
  RunResult r;
  r.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  r.out = outDir.Read("out");
  r.err = outDir.Read("err");
  return r;
}

RunResult RunMvmon(const std::string& dir, const std::string& args) {
  return RunBuilt(dir, "MVMON", args);
}

}  // namespace testing_support
