// The two commands of bbs-sim: init writes a BBS directory, run runs its nodes.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace bbssim {

struct Options {
  std::string command;  // "init" or "run"
  std::string dir;
  int nodes = 0;  // 0: init 4, run every node NODEINFO.DAT holds
  std::uint64_t seed = 1;
  double speed = 1.0;
  double duration = 0;  // seconds; 0 = until SIGINT or SIGTERM
  bool stress = false;
  bool quiet = false;
  bool force = false;  // init: write over a BBS directory that is already there
};

// Parses argv. Returns the exit code when the program ends here (--help, --version, bad
// usage: its text already printed), else nothing.
std::optional<int> ParseOptions(int argc, char** argv, Options& out);
std::string Usage();

int InitCommand(const Options& options);
int RunCommand(const Options& options);

// The directory of the running executable, with a trailing '/'.
std::string ProgramDir();

}  // namespace bbssim
