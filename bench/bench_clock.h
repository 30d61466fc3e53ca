// Clocks, the build folder and the boards, as every benchmark program has them.
#pragma once

#include <time.h>
#include <unistd.h>

#include <filesystem>
#include <string>

namespace bench {

inline double ClockSeconds(clockid_t clock) {
  timespec ts{};
  clock_gettime(clock, &ts);
  return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}
inline double Monotonic() {
  return ClockSeconds(CLOCK_MONOTONIC);
}

// The folder of the running benchmark, where the programs it runs were built.
inline std::string BuildDir() {
  char self[4096] = {};
  const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
  return n > 0 ? std::filesystem::path(std::string(self, static_cast<std::size_t>(n))).parent_path().string()
               : ".";
}

// The shell command that makes a bbs-sim board of that many nodes in dir, without its sample
// events (a DOWN at 04:00 would change the board under a benchmark run at that hour).
inline std::string MakeBoardCommand(const std::string& dir, int nodes) {
  return BuildDir() + "/bbs-sim init " + dir + " --nodes " + std::to_string(nodes) +
         " >/dev/null && sed -i '/^EVENT=/d' " + dir + "/MVMON.CFG";
}

}  // namespace bench
