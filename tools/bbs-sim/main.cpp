// bbs-sim: the stand-in for the BBS software on the nodes.
#include "commands.h"

int main(int argc, char** argv) {
  bbssim::Options options;
  if (const std::optional<int> code = bbssim::ParseOptions(argc, argv, options)) return *code;
  return options.command == "init" ? bbssim::InitCommand(options) : bbssim::RunCommand(options);
}
