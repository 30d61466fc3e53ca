// The time-driven work of the main loop: clock, alarms and tunes, saver timing, the
// once-a-minute event check and the refresh every REFRESH seconds.
#pragma once

namespace console {
struct Console;
}

namespace mvmon {

// Who runs the tasks. Only the loop's own call starts the saver: a refresh inside a window
// or menu runs them too, and a saver started there would later restore the closed window.
enum class TasksCaller { kMainLoop, kRefresh };

void PeriodicTasks(console::Console& con, TasksCaller caller);
// The clock, the alarm tunes and the saver while the console waits for its own update.
void KeepAlive(console::Console& con);
// How long the loop may block on input before the next periodic work is due.
double SecondsToNextWork(console::Console& con);

}  // namespace mvmon
