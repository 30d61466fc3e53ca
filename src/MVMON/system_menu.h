// The node-control menus: the System Control Menu (F6), the node flag menu for one node or
// for all nodes (F3), the reset of the system statistics (F4), and the yes/no pop-ups they
// ask with. Each action done writes its line to MVMON.LOG.
#pragma once

namespace console {
struct Console;
enum class Redraw : unsigned;
}  // namespace console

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
console::Redraw SystemControlMenu(console::Console& con);
// For currentNode, or for every node when allNodes is set.
console::Redraw NodeFlagMenu(console::Console& con, bool allNodes);
// Zeroes the period counts of the system record and stamps the reset with now; 0 or the
// DOS error of the write.
int ResetSystemStats(console::Console& con);
// F4 on the statistics: the reset, once the sysop confirms it.
console::Redraw ResetStatsKey(console::Console& con);

}  // namespace mvmon
