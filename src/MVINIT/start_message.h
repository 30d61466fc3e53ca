// Start-up messages at row 1, column 1, where the sysop looks while the console starts.
#pragma once

#include <string_view>

namespace console {
struct Console;
}

namespace mvinit {

inline constexpr int kMessageAttr = 7;  // the screen's plain grey, as DOS leaves it

// The files without which the console cannot start; the editor opens for them.
inline constexpr std::string_view kNoConfigMessage = "Morvane! Monitor Configuration file Missing!";
inline constexpr std::string_view kNoMakemorvMessage = "Morvane! MAKEMORV.DAT Not found!";
inline constexpr std::string_view kNoNodeInfoMessage = "Morvane! NODEINFO.DAT Not found!";

void ClearStartScreen(console::Console& con);
void ShowStartMessage(console::Console& con, std::string_view text);

}  // namespace mvinit
