// Start-up state of the console; also restored before every re-reading of MVMON.CFG, so a
// reload never keeps list entries of an earlier reading.
#include "MVINIT/startup.h"

#include "common/input.h"
#include "common/screen.h"
#include "console/console.h"

namespace mvinit {
namespace {

// One colour role with its attribute on a colour adapter and on other adapters. The role is a
// pointer to a member, so one loop can set each field of Colours.
struct RoleValues {
  int Colours::*role;
  int colour;
  int monochrome;
};

constexpr RoleValues kRoles[] = {
    {&Colours::notice, 30, 15},
    {&Colours::value, 63, 15},
    {&Colours::window, 116, 15},
    {&Colours::alert, 28, 15},
    {&Colours::highlight, 78, 32},
    {&Colours::input, 75, 15},
    {&Colours::field, 48, 15},
    // On a monochrome display the list and the bar are both reverse video: plain text stands out.
    {&Colours::staleBar, 71, 7},
};

// Added to an attribute below 128 it sets the blink bit: alert 28 becomes 156.
constexpr int kBlink = 128;

// The numbers repeat the member defaults in Settings, so a change to one needs the same change in
// the other.
void ResetSettings(Settings& s) {
  s.maxNode = kMaxNodes;
  s.refresh = 5;
  s.saver = 30;
  s.callerAlarm = {true, 5};
  s.pageAlarm = {true, 5};
  s.hungAlarm = {true, 10};
  s.secAlarm = {true, 5};
  s.programs.clear();
  s.securityLevels.clear();
  s.vipCallers.clear();
  s.badCallers.clear();
  s.sysopNames.clear();
  s.securityAlarms.clear();
  s.events.clear();
}

}  // namespace

// Uses alert and notice as they stand, so SetColours has to run first. The plain numbers 30, 158
// and 22 do not follow the roles and stay the same on a monochrome display.
void FillCodeColours(Colours& c) {
  c.statusColours = {c.alert,          kListColour,     30, kListColour, c.alert + kBlink, 158, c.alert,
                     c.alert + kBlink, kListBlinkColour};
  c.chatColours = {kListColour, 22, kListBlinkColour, 30};
  c.activityColours = {kListColour,      c.alert,           c.notice,        c.alert,
                       c.alert + kBlink, c.notice + kBlink, kListBlinkColour};
}

int SetColours(console::Console& con) {
  const int type = common::VideoType(con.pf);
  const bool colour = common::IsColourAdapter(type);
  for (const RoleValues& r : kRoles) con.colours.*r.role = colour ? r.colour : r.monochrome;
  con.state.displayType = type;
  return type;
}

// Call it after SetColours, because FillCodeColours reads the roles chosen there.
void SetStartupState(console::Console& con) {
  ResetSettings(con.settings);
  con.state.nodeListWork.fill({});
  con.state.chatWork.fill({});
  con.state.currentNode = 1;
  con.state.cursorRow = 1;
  con.state.firstNode = 1;
  con.tunes = {kVipTune, kSystemDownTune, kPageTune, kSecurityTune};
  FillCodeColours(con.colours);
  con.state.mousePresent = common::MouseReset(con.pf);
}

}  // namespace mvinit
