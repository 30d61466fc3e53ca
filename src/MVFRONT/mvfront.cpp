// The loader on the real terminal. The terminal's own screen comes back when the program
// ends, so the last message is written to it again after the restore, where the batch file's
// output goes on.
#include "MVFRONT/mvfront.h"

#include <cstdio>
#include <exception>
#include <memory>

#include "MVFRONT/loader.h"

namespace mvfront {

int MvfrontMain(int argc, char** argv) {
  std::unique_ptr<platform::Platform> pf;
  try {
    pf = platform::MakeTerminalPlatform(argc, argv);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "MVFRONT: %s\n", e.what());
    return kExitStop;
  }
  if (!pf) {
    std::fprintf(stderr, "MVFRONT: needs a terminal\n");
    return kExitStop;
  }
  LoaderResult result;
  try {
    result = RunLoader(*pf);
  } catch (const platform::ProgramExit& e) {
    result.code = e.code;
  }
  pf.reset();  // restores the terminal
  if (!result.message.empty()) std::printf("%s\n", result.message.c_str());
  return result.code;
}

}  // namespace mvfront
