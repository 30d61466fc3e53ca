// MVMON.LOG and the BBS's node activity logs in the scrolling viewer.
#pragma once

#include <string_view>

namespace console {
struct Console;
enum class Redraw : unsigned;
}  // namespace console

namespace mvmon {

inline constexpr int kNodeLogMode = 0;     // a node's activity log, in the log directory
inline constexpr int kMonitorLogMode = 1;  // MVMON.LOG, in the program directory

// Leaves the screen and the view to be drawn again, with a refresh.
console::Redraw ViewLog(console::Console& con, std::string_view fileName, int mode);

}  // namespace mvmon
