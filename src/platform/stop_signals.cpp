/*
 * Sleeps in poll() on the wake pipe and up to two descriptors, looking at the noted signals before
 * and after; a termination wins over a reload, which then stays untaken.
 */
#include "platform/stop_signals.h"

#include <poll.h>

#include <cerrno>
#include <cmath>

#include "platform/signals.h"

namespace platform {

Wakeup WaitForSignal(double seconds, int fd, int fd2) {
  CatchTerminationSignals();
  const auto woken = [] {
    if (TerminationSignal() != 0) return Wakeup::kTerminate;
    return TakeReloadRequest() ? Wakeup::kReload : Wakeup::kTimedOut;
  };
  if (const Wakeup w = woken(); w != Wakeup::kTimedOut) return w;
  pollfd wake[3] = {{TerminationWakeFd(), POLLIN, 0}, {fd, POLLIN, 0}, {fd2, POLLIN, 0}};
  // Rounded up, so that 0.0004 s waits 1 ms instead of returning at once.
  const int ms = seconds > 0 ? static_cast<int>(std::ceil(seconds * 1000)) : 0;
  if (wake[0].fd < 0) return Wakeup::kTimedOut;
  while (poll(wake, 3, ms) < 0 && errno == EINTR) {
    if (TerminationSignal() != 0) break;
  }
  return woken();
}

bool WaitForTermination(double seconds) {
  return WaitForSignal(seconds) == Wakeup::kTerminate;
}

}  // namespace platform
