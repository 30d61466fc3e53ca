// Caller control: the User Control Menu (F7) on the caller at currentNode: a new security
// level, a new due-off time, or a log-off at once.
#pragma once

#include <string>
#include <string_view>

#include "platform/clock.h"

namespace console {
struct Console;
enum class Redraw : unsigned;
}  // namespace console

namespace mvmon {

inline constexpr int kUserMenuItems = 3;
inline constexpr std::size_t kLevelNameLength = 15;  // of a security-level list entry
inline constexpr int kTimeStep = 60;                 // Up / Down
inline constexpr int kTimePageStep = 300;            // PgUp / PgDn
inline constexpr int kTimeKeyPauseTicks = 6;
// A button held on a hint: the first repeat after this many seconds, then one a pause.
inline constexpr double kHoldDelay = 0.5;
inline constexpr double kHoldRepeat = kTimeKeyPauseTicks / platform::kTicksPerSecond;

// A caller is on line at the node (shown as LOGG, or as HUNG or PSYS, which the console
// derives for a logged-on caller).
bool CallerOnLine(const console::Console& con, int node);

// The level name a list entry gives: its first 15 characters without trailing blanks, cut
// to the 10 characters the node record's field holds.
std::string LevelName(std::string_view entry);

// The due-off time in seconds and day (DateToDay) as the time editor moves it: over 86400
// seconds goes on to the next day, below 0 back to the one before.
struct DueOff {
  long seconds = 0;
  int day = 0;
};
DueOff MoveDueOff(DueOff due, long delta);

// Each item of the menu on currentNode, as the menu runs it.
console::Redraw ChooseSecurityLevel(console::Console& con);
void ChangeDueOffTime(console::Console& con);
console::Redraw LogOffCallerNow(console::Console& con);
console::Redraw UserControlMenu(console::Console& con);

}  // namespace mvmon
