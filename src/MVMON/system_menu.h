// The node-control menus: the System Control Menu (F6), the node flag menu for one node or
// for all nodes (F3), the reset of the system statistics (F4), and the yes/no pop-ups they
// ask with.
#pragma once

namespace console {
struct Console;
}

namespace mvmon {

inline constexpr double kYesNoSeconds = 5.0;
inline constexpr int kSystemMenuItems = 8;
inline constexpr int kFlagMenuItems = 17;  // 16 flags and "Reset Node Total Calls"

struct YesNo {
  bool yes = false;
  bool cancelled = false;  // Escape, or no answer in time
};

// "Yes" and " No" on row 11, answered by Y/N, Escape or a click, for at most 5 seconds.
YesNo YesNoInput(console::Console& con);
// "Are you Sure ?": true only for a yes.
bool ConfirmBox(console::Console& con);
// "Turn Flag on?": 1 on, 0 off, -1 cancelled.
int FlagQuestion(console::Console& con);

// The action of one System Control Menu item (1..8), on currentNode where it acts on one.
void RunSystemControlItem(console::Console& con, int item);
void SystemControlMenu(console::Console& con);
// For currentNode, or for every node when allNodes is set.
void NodeFlagMenu(console::Console& con, bool allNodes);
// Zeroes the period counts of the system record and stamps the reset with now.
void ResetSystemStats(console::Console& con);

// Wires the F3, F4 and F6 actions of the key handler to these menus (those not yet set).
void InstallNodeControl(console::Console& con);

}  // namespace mvmon
