// One simulated node machine: the BBS phase, then the loader phase, round and round, in a
// process of its own with its own file handles.
#pragma once

#include <csignal>
#include <cstdint>
#include <string>

#include "caller.h"

namespace bbssim {

struct NodeSetup {
  World world;
  std::string dir;          // host path with trailing '/'
  std::string mvfrontPath;  // MVFRONT beside bbs-sim, or empty
  std::uint64_t seed = 0;
  bool stress = false;
  bool quiet = false;
};

// Runs until stop is set or the loader says the node stops. Returns the process exit code.
int RunNode(const NodeSetup& setup, const volatile std::sig_atomic_t& stop);

}  // namespace bbssim
