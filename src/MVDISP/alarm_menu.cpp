// The alarm menu: switching the VIP, page, hung and security alarms, and viewing the VIP,
// bad-caller and security-level lists.
#include "MVDISP/alarm_menu.h"

#include <array>
#include <string_view>

#include "MVDISP/popup.h"
#include "MVDISP/views.h"
#include "MVINIT/settings.h"
#include "console/console.h"

namespace mvdisp {
namespace {

using console::Console;

// One alarm the menu can switch. Its index in kSwitches is also its index in
// con.state.alarmSwitches and its menu item less one, so the three orders must agree.
struct AlarmSwitch {
  std::string_view whenOn;  // the item while the alarm is on: it offers to switch it off
  std::string_view whenOff;
  mvinit::Alarm mvinit::Settings::*alarm;
};

constexpr std::array<AlarmSwitch, 4> kSwitches{{
    {"Turn VIP Alarms off       ", "Turn VIP Alarms on        ", &mvinit::Settings::callerAlarm},
    {"Turn Sysop Page Alarm off ", "Turn Sysop Page Alarm on  ", &mvinit::Settings::pageAlarm},
    {"Turn Hung Alarms off      ", "Turn Hung Alarms on       ", &mvinit::Settings::hungAlarm},
    {"Turn Sec Lev Alarms off   ", "Turn Sec Lev Alarms on    ", &mvinit::Settings::secAlarm},
}};

struct AlarmListInfo {
  std::string_view item;
  std::string_view prompt;
  std::vector<std::string> mvinit::Settings::*entries;
};

// These follow the switches in the menu. Their order must match kVipList, kBadCallerList and
// kSecurityList, which AlarmList takes as position plus one.
constexpr std::array<AlarmListInfo, 3> kLists{{
    {"View VIP Callers          ", "Active VIP Alarms", &mvinit::Settings::vipCallers},
    {"View Bad Users List       ", "Bad Users", &mvinit::Settings::badCallers},
    {"View Security Alarm List  ", "Sec. List", &mvinit::Settings::securityAlarms},
}};

void Stamp(Console& con) {
  const double now = con.pf.clock().SecondsSinceMidnight();
  con.state.LastRefreshTime = now;
  con.state.LastActivityTime = now;
}

}  // namespace

// Puts the configured state back into the settings for the switched alarms. The sysop's choice
// stays in sw.on, untouched here, so that KeepAlarmSwitches can restore it later.
void ShowConfiguredAlarms(Console& con) {
  for (std::size_t i = 0; i < kSwitches.size(); ++i) {
    const console::AlarmSwitch& sw = con.state.alarmSwitches[i];
    if (sw.switched) (con.settings.*kSwitches[i].alarm).on = sw.configured;
  }
}

void KeepAlarmSwitches(Console& con) {
  for (std::size_t i = 0; i < kSwitches.size(); ++i) {
    console::AlarmSwitch& sw = con.state.alarmSwitches[i];
    if (!sw.switched) continue;
    mvinit::Alarm& alarm = con.settings.*kSwitches[i].alarm;
    // Say the alarm is configured on and was switched off. If the settings read again still say
    // on, it goes off again; if they now say off, the switch is forgotten and the new
    // configuration stands.
    if (alarm.on == sw.configured)
      alarm.on = sw.on;
    else
      sw.switched = false;  // the configuration itself changed the alarm: that counts
  }
}

std::vector<std::string> AlarmMenuItems(const Console& con) {
  std::vector<std::string> items;
  for (const AlarmSwitch& s : kSwitches)
    items.emplace_back((con.settings.*s.alarm).on ? s.whenOn : s.whenOff);
  for (const AlarmListInfo& l : kLists) items.emplace_back(l.item);
  return items;
}

void AlarmList(Console& con, int n) {
  // A number outside 1 to 3 shows nothing.
  if (n < 1 || n > static_cast<int>(kLists.size())) return;
  const AlarmListInfo& list = kLists[static_cast<std::size_t>(n - 1)];
  int choice = 0;
  PopupMenu(con, con.settings.*list.entries, "", list.prompt, choice);
}

console::Redraw AlarmMenu(Console& con) {
  const std::vector<std::string> items = AlarmMenuItems(con);
  int choice = 0;
  PopupMenu(con, items, "Alarm Menu", "Select Action", choice);
  const int switches = static_cast<int>(kSwitches.size());
  if (choice >= 1 && choice <= switches) {
    const auto i = static_cast<std::size_t>(choice - 1);
    mvinit::Alarm& alarm = con.settings.*kSwitches[i].alarm;
    console::AlarmSwitch& sw = con.state.alarmSwitches[i];
    // The configured state is noted only while no switch is in force; during one, alarm.on holds
    // the sysop's choice and would overwrite it.
    if (!sw.switched) sw.configured = alarm.on;
    alarm.on = !alarm.on;
    sw.on = alarm.on;
    // Switching back to the configured state ends the override: on, off, on leaves switched false,
    // and KeepAlarmSwitches then passes the alarm over.
    sw.switched = alarm.on != sw.configured;
  } else if (choice > switches) {
    AlarmList(con, choice - switches);
    Stamp(con);
  }
  // A choice still at 0 comes here with no alarm changed and asks for the refresh all the same.
  return console::Redraw::kRefresh;
}

}  // namespace mvdisp
