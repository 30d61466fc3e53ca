// The on/off items of the configuration editor: the four alarms with their durations (and
// the hung tolerance), and the eight node settings applied when the console starts and ends.
#pragma once

namespace console {
struct Console;
}

namespace mvconfig {

// Item C, D, E or F: the on/off menu, then the duration (and for E the hung tolerance).
// Escape on the menu changes nothing. Any other letter does nothing.
void AlarmSwitch(console::Console& con, char item);

// -1 (on) becomes 0; anything else becomes -1.
void ToggleSetting(int& setting);

// Item S: the toggle menu until Escape.
void EditToggles(console::Console& con);

}  // namespace mvconfig
