// MVMON.LOG and the BBS's node activity logs in the scrolling viewer.
#pragma once

#include <string_view>

namespace console {
struct Console;
}

namespace mvmon {

inline constexpr int kNodeLogMode = 0;     // a node's activity log, in the log directory
inline constexpr int kMonitorLogMode = 1;  // MVMON.LOG, in the program directory

void ViewLog(console::Console& con, std::string_view fileName, int mode);

}  // namespace mvmon
