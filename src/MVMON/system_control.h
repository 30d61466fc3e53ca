// Bringing the whole system down and up (the /D and /U switches, the System Control Menu,
// scheduled events).
#pragma once

namespace console {
struct Console;
}

namespace mvmon {

inline constexpr const char* kBringingDownText = "Bringing Down ";

void DownAllAfterLogoff(console::Console& con);
void DownAllNow(console::Console& con);
// Down all now, with the bring-down state and its text on the frame (/D, the menu).
void StartSystemDown(console::Console& con);
// Every node up, the bring-down state cleared and the frame text restored.
void BringAllNodesUp(console::Console& con);

}  // namespace mvmon
