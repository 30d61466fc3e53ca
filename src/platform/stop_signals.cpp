/*
 * Sleeps in poll on the wake pipe, whose byte stays unread here, so a signal that lands between
 * the check and the poll still ends the wait.
 */
#include "platform/stop_signals.h"

#include <poll.h>

#include <cerrno>
#include <cmath>

#include "platform/signals.h"

namespace platform {

bool WaitForTermination(double seconds) {
  CatchTerminationSignals();
  if (TerminationSignal() != 0) return true;
  pollfd wake{TerminationWakeFd(), POLLIN, 0};
  const int ms = seconds > 0 ? static_cast<int>(std::ceil(seconds * 1000)) : 0;
  if (wake.fd < 0) return false;
  while (poll(&wake, 1, ms) < 0 && errno == EINTR) {
    if (TerminationSignal() != 0) break;
  }
  return TerminationSignal() != 0;
}

}  // namespace platform
