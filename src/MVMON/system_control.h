// Bringing the whole system down and up (the /D and /U switches, the System Control Menu,
// scheduled events).
#pragma once

namespace console {
struct Console;
}

namespace mvmon {

void DownAllAfterLogoff(console::Console& con);
void DownAllNow(console::Console& con);
// Every node up, the bring-down state cleared and the frame text restored.
void BringAllNodesUp(console::Console& con);

}  // namespace mvmon
