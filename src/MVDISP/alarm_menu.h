// The alarm menu of the node list: the four alarm switches and the three lists the alarms
// compare callers with.
#pragma once

#include <string>
#include <vector>

namespace console {
struct Console;
enum class Redraw : unsigned;
}  // namespace console

namespace mvdisp {

// Lists the menu shows.
inline constexpr int kVipList = 1;
inline constexpr int kBadCallerList = 2;
inline constexpr int kSecurityList = 3;

// The seven items as they read now (26 characters each).
std::vector<std::string> AlarmMenuItems(const console::Console& con);

// Items 1-4 switch an alarm on or off (its duration stays), 5-7 show a list; the node list
// is refreshed and redrawn afterwards. MVMON.CFG is not written.
console::Redraw AlarmMenu(console::Console& con);

// The switches of items 1-4 hold for this run only. The configuration editor shows and
// writes the configured alarms (ShowConfiguredAlarms when it opens); after MVMON.CFG is read
// again, KeepAlarmSwitches puts the switches back, except for an alarm the new
// configuration changed.
void ShowConfiguredAlarms(console::Console& con);
void KeepAlarmSwitches(console::Console& con);

// Shows list n (kVipList ...) in a menu; the choice is not used.
void AlarmList(console::Console& con, int n);

}  // namespace mvdisp
