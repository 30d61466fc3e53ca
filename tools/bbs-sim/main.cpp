// bbs-sim: the stand-in for the BBS software on the nodes.
#include <cstdio>

#include "commands.h"

// Help as first argument goes to stdout with code 0, a parse error to stderr with code 2;
// otherwise the exit code is that of init or run.
int main(int argc, char** argv) {
  bbssim::Options options;
  std::string error;
  if (argc >= 2 && (std::string_view(argv[1]) == "--help" || std::string_view(argv[1]) == "-h")) {
    std::fputs(bbssim::Usage().c_str(), stdout);
    return 0;
  }
  if (!bbssim::ParseOptions(argc, argv, options, error)) {
    std::fprintf(stderr, "bbs-sim: %s\n\n%s", error.c_str(), bbssim::Usage().c_str());
    return 2;
  }
  return options.command == "init" ? bbssim::InitCommand(options) : bbssim::RunCommand(options);
}
