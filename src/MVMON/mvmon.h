// The console program: start-up, the main loop and the way out.
#pragma once

namespace console {
struct Console;
}

namespace mvmon {

class AlarmCommand;

// The start-up sequence, up to the first screen. Sets the up-calls (those not set already),
// with those of the alarm command when there is one.
void StartConsole(console::Console& con, AlarmCommand* alarm = nullptr);
// One pass of the main loop; false when the program should end.
bool MainLoopPass(console::Console& con);
// The loop, blocking on input between passes, until F10 or the end of a /D bring-down.
int RunLoop(console::Console& con);
// Start-up and the loop, blocking on input between passes; returns the exit code.
int RunConsole(console::Console& con, AlarmCommand* alarm = nullptr);
// The way out after SIGTERM, SIGHUP or SIGINT: as F10, and a log line naming the signal.
void EndBySignal(console::Console& con, int sig);
int MvmonMain(int argc, char** argv);

}  // namespace mvmon
