// Bringing the whole system down and up (the /D and /U switches, the System Control Menu,
// scheduled events): the down protocol of node control over every node. Each returns the
// nodes it could not write.
#pragma once

#include <string_view>

#include "MVMON/action_log.h"

namespace console {
struct Console;
}

namespace mvmon {

inline constexpr const char* kSystemRebootText = "System Reboot ";

// Each node the BBS has down after its caller logs off, down now, or down now and marked
// for a reboot by its loader.
ActionResult DownAllAfterLogoff(console::Console& con);
ActionResult DownAllNow(console::Console& con);
ActionResult RebootAllNodes(console::Console& con);
// The bring-down state set and its text shown on the frame.
void MarkSystemDown(console::Console& con, std::string_view text);
// Down all now, with the bring-down state and its text on the frame (/D, the menu).
ActionResult StartSystemDown(console::Console& con);
// Every node up (the /U switch). A bring-down in progress stays in progress: with /D /U the
// console still ends once every node is down.
ActionResult BringAllNodesUp(console::Console& con);
// Every node up, the bring-down state cleared and the frame text restored (the System
// Control Menu, an UP event).
ActionResult BringSystemBackUp(console::Console& con);

}  // namespace mvmon
