/*
 * Passes the time in poll on the descriptor from signals.h, so a first signal cuts the sleep
 * short, while waits made after BeginTermination last their full time.
 */
#include "platform/screenless_terminal.h"

#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <thread>

#include "platform/signals.h"

namespace platform {

bool ScreenlessTerminal::Wait(double maxSeconds, bool, std::vector<InputEvent>&) {
  using Clock = std::chrono::steady_clock;
  const auto until = Clock::now() + std::chrono::duration<double>(std::max(0.0, maxSeconds));
  while (TerminationSignal() == 0 || TerminationBegun()) {
    const double left = std::chrono::duration<double>(until - Clock::now()).count();
    if (left <= 0) break;
    pollfd p{TerminationWakeFd(), POLLIN, 0};
    const int millis = static_cast<int>(std::ceil(left * 1000.0));
    if (p.fd < 0) {
      std::this_thread::sleep_for(std::chrono::milliseconds(millis));
      continue;
    }
    // Once the exit has begun the wake byte must be drained, or poll would return at once on every
    // turn and the wait would spin.
    if (poll(&p, 1, millis) > 0 && TerminationBegun()) {
      char buf[16];
      while (read(p.fd, buf, sizeof buf) > 0) {
      }
    }
  }
  return false;
}

}  // namespace platform
