// SIGTERM, SIGHUP and SIGINT as requests to end (SIGHUP, in a program without a terminal, to
// read its configuration again): the handler only notes the signal and
// wakes the program's wait; the program then ends its own way (the console as F10 does).
// A second signal while that exit runs ends the process at once, with the terminal given
// back. Signals belong to the process, so this state is process-wide.
#pragma once

namespace platform {

// Thrown by the platform's waits once a termination signal has arrived; main catches it
// and runs the program's way out.
struct Terminated {
  int signal = 0;
};

// Installs the handlers (once; later calls do nothing).
void CatchTerminationSignals();
// The signal that asked the program to end; 0 when none did.
int TerminationSignal();
// The program has begun its way out: the waits stop throwing, and a further signal ends
// the process at once.
void BeginTermination();
bool TerminationBegun();
// A descriptor that becomes readable when a termination signal arrives (for poll).
int TerminationWakeFd();
// Called from the handler, before a second signal ends the process: must be
// async-signal-safe. The terminal backend gives the terminal back with it.
void SetEmergencyRestore(void (*restore)());
// The terminal has gone without a SIGHUP reaching this process (it hung up while another
// process group had it, as a shell the program ran does): noted as a SIGHUP, so the program
// ends as it would on one.
void NoteHangUp();
// Forgets a noted signal (tests that raise one).
void ClearTermination();

// SIGHUP as a request to read the configuration again, as a daemon takes it: for a program
// without a terminal (the headless readers), where a hang-up cannot mean that the terminal
// has gone. The other termination signals are caught as by CatchTerminationSignals.
void CatchReloadSignal();
// True once after one or more SIGHUPs since the last call; wakes the waits as a termination
// signal does.
bool TakeReloadRequest();

// The usual exit code of a program ended by a signal: 128 + its number.
inline int SignalExitCode(int signal) {
  return 128 + signal;
}

}  // namespace platform
