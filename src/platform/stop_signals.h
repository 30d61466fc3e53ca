// Waiting for a termination signal (SIGTERM, SIGHUP, SIGINT) in a program that runs without
// a terminal, such as a watcher printing changes until it is stopped, or for the SIGHUP that
// asks it to read its configuration again.
#pragma once

namespace platform {

// Waits up to seconds; true once a termination signal has arrived. The first call installs
// the handlers of signals.h.
bool WaitForTermination(double seconds);

enum class Wakeup { kTimedOut, kTerminate, kReload };
// The same wait, ended early by a SIGHUP too once CatchReloadSignal has run: kReload, the
// request taken. A descriptor given (not -1) that becomes readable ends it with kTimedOut.
Wakeup WaitForSignal(double seconds, int fd = -1, int fd2 = -1);

}  // namespace platform
