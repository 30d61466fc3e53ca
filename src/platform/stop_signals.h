// Waiting for a termination signal (SIGTERM, SIGHUP, SIGINT) in a program that runs without
// a terminal, such as a watcher printing changes until it is stopped.
#pragma once

namespace platform {

// Waits up to seconds; true once a termination signal has arrived. The first call installs
// the handlers of signals.h.
bool WaitForTermination(double seconds);

}  // namespace platform
