/*
 * Turns signals into flags plus a byte in a pipe, so that a poll on the read end wakes even when
 * the signal came just before it. The handlers and the program share only these globals.
 * CatchTerminationSignals creates the pipe, and CatchReloadSignal then moves SIGHUP from gSignal
 * to gReload.
 */
#include "platform/signals.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

namespace platform {
namespace {

constexpr int kTerminationSignals[] = {SIGTERM, SIGHUP, SIGINT};

volatile sig_atomic_t gSignal = 0;
volatile sig_atomic_t gReload = 0;
volatile sig_atomic_t gBegun = 0;
void (*volatile gRestore)() = nullptr;
int gWake[2] = {-1, -1};

void EndNow(int sig) {
  if (gRestore) gRestore();
  // The signal is blocked while its handler runs, so the raised one stays pending and its default
  // action ends the process when the handler returns.
  signal(sig, SIG_DFL);
  raise(sig);
}

void Wake() {
  // The interrupted code may be about to read errno, which write() can change.
  const int saved = errno;
  const char byte = 't';
  [[maybe_unused]] const ssize_t n = write(gWake[1], &byte, 1);
  errno = saved;
}

void OnTermination(int sig) {
  if (gSignal != 0 || gBegun) EndNow(sig);
  gSignal = sig;
  Wake();
}

void OnReload(int) {
  gReload = 1;
  Wake();
}

void DrainWake() {
  char buf[16];
  if (gWake[0] >= 0)
    while (read(gWake[0], buf, sizeof buf) > 0) {
    }
}

}  // namespace

void CatchTerminationSignals() {
  if (gWake[0] >= 0) return;
  // Non-blocking at both ends: a full pipe cannot hang a handler, and DrainWake stops when the
  // pipe is empty.
  if (pipe2(gWake, O_CLOEXEC | O_NONBLOCK) != 0) gWake[0] = gWake[1] = -1;
  struct sigaction sa {};
  sa.sa_handler = OnTermination;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = SA_RESTART;
  for (int sig : kTerminationSignals) sigaction(sig, &sa, nullptr);
}

void NoteHangUp() {
  if (gSignal != 0 || gBegun) return;
  gSignal = SIGHUP;
  Wake();
}

int TerminationSignal() {
  return gSignal;
}

void BeginTermination() {
  gBegun = 1;
}

bool TerminationBegun() {
  return gBegun != 0;
}

int TerminationWakeFd() {
  return gWake[0];
}

void SetEmergencyRestore(void (*restore)()) {
  gRestore = restore;
}

void ClearTermination() {
  gSignal = 0;
  gBegun = 0;
  gReload = 0;
  DrainWake();
}

void CatchReloadSignal() {
  // Comes first because it points SIGHUP at OnTermination, which the sigaction below replaces.
  CatchTerminationSignals();
  struct sigaction sa {};
  sa.sa_handler = OnReload;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = SA_RESTART;
  sigaction(SIGHUP, &sa, nullptr);
}

bool TakeReloadRequest() {
  if (gReload == 0) return false;
  // Cleared before the wake bytes go: a SIGHUP in between is kept for the next call, and a
  // termination signal is kept in gSignal, which the waits look at first.
  gReload = 0;
  DrainWake();
  return true;
}

}  // namespace platform
