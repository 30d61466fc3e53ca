// The loader phase of a node: what the node's batch file runs between two runs of the BBS.
// MVFRONT (the program beside bbs-sim) runs on a pseudo-terminal of its own, as on the node
// machine's screen; while MVFRONT is not built yet, the node plays the loader itself.
#pragma once

#include <csignal>
#include <functional>
#include <string>

#include "platform/files.h"

namespace bbssim {

inline constexpr int kLoaderGoOn = 0;
inline constexpr int kLoaderStop = 1;
inline constexpr int kLoaderReboot = 2;
inline constexpr int kLoaderStopped = -1;  // bbs-sim itself is stopping

struct LoaderSetup {
  std::string dir;          // the BBS directory (host path, trailing '/')
  std::string mvfrontPath;  // empty: no MVFRONT beside bbs-sim
  int node = 1;
  double speed = 1;
  std::function<void(const std::string&)> say;
};

class Loader {
 public:
  Loader(LoaderSetup setup, platform::DosFiles& files, const volatile std::sig_atomic_t& stop)
      : setup_(std::move(setup)), files_(files), stop_(stop) {}
  // Runs the loader once and returns its exit code (or kLoaderStopped).
  int Run();
  bool Emulating() const { return emulate_; }

 private:
  int RunMvfront();  // -2 when it turned out to be the unbuilt placeholder
  int Emulate();

  LoaderSetup setup_;
  platform::DosFiles& files_;
  const volatile std::sig_atomic_t& stop_;
  bool emulate_ = false;
};

}  // namespace bbssim
