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
// Every node up (the /U switch). A bring-down in progress stays in progress: with /D /U the
// console still ends once every node is down.
void BringAllNodesUp(console::Console& con);
// Every node up, the bring-down state cleared and the frame text restored (the System
// Control Menu, an UP event).
void BringSystemBackUp(console::Console& con);

}  // namespace mvmon
