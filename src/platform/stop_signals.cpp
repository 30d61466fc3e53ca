#include "platform/stop_signals.h"

#include <signal.h>

#include <cerrno>
#include <cmath>
#include <ctime>

namespace platform {

struct StopSignals::Mask {
  sigset_t set;
};

namespace {

sigset_t StopSet() {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGTERM);
  sigaddset(&set, SIGINT);
  return set;
}

}  // namespace

StopSignals::StopSignals() : old_(std::make_unique<Mask>()) {
  const sigset_t set = StopSet();
  pthread_sigmask(SIG_BLOCK, &set, &old_->set);
}

StopSignals::~StopSignals() {
  pthread_sigmask(SIG_SETMASK, &old_->set, nullptr);
}

bool StopSignals::Wait(double seconds) {
  if (signal_ != 0) return true;
  const sigset_t set = StopSet();
  if (!(seconds > 0)) seconds = 0;
  timespec limit{};
  limit.tv_sec = static_cast<time_t>(seconds);
  limit.tv_nsec = static_cast<long>((seconds - std::floor(seconds)) * 1e9);
  for (;;) {
    const int got = sigtimedwait(&set, nullptr, &limit);
    if (got > 0) {
      signal_ = got;
      return true;
    }
    if (errno != EINTR) return false;  // EAGAIN: the time is up
  }
}

}  // namespace platform
