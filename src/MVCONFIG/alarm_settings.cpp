// Alarm switches and load/exit toggles of the configuration editor, edited in pop-ups.
#include "MVCONFIG/alarm_settings.h"

#include <algorithm>
#include <array>
#include <string>

#include "MVCURSOR/field_editor.h"
#include "MVDISP/popup.h"
#include "MVINIT/config_parse.h"
#include "common/format.h"
#include "common/screen.h"
#include "console/console.h"

namespace mvconfig {
namespace {

using console::Console;
using mvinit::Settings;
using mvinit::Toggles;

// Two tables drive the pop-ups here: a menu letter or menu position picks a row, and the row's
// member pointers say which field of the console's settings to change. Edits go straight into
// those settings, so nothing is held back for a later confirmation. A duration is asked for in a
// window drawn over the saved screen, which is put back before the answer is used.
struct AlarmItem {
  char letter;
  const char* name;
  mvinit::Alarm Settings::*alarm;
  bool hasTolerance;
};

constexpr AlarmItem kAlarms[] = {
    {'C', "VIP Caller Alarm", &Settings::callerAlarm, false},
    {'D', "Page Sysop Alarm", &Settings::pageAlarm, false},
    {'E', "Hung Node Alarm ", &Settings::hungAlarm, true},  // the blank is part of its prompt
    {'F', "Sec Level Alarm", &Settings::secAlarm, false},
};

// Reaching a value takes two steps: group picks the load or the exit set inside the settings, then
// field picks the switch inside that set.
struct ToggleItem {
  const char* text;
  Toggles Settings::*group;
  int Toggles::*field;
};

// Row order is menu order, as the editor uses the menu choice minus one as the index. The texts
// are all 25 characters long, which keeps the On and Off column straight.
constexpr std::array<ToggleItem, 8> kToggles = {{
    {"On Load Toggle  Bell     ", &Settings::onLoad, &Toggles::bell},
    {"On Load Toggle  Printer  ", &Settings::onLoad, &Toggles::printer},
    {"On Load Toggle  Paging   ", &Settings::onLoad, &Toggles::page},
    {"On Load Toggle  Keyboard ", &Settings::onLoad, &Toggles::keyboard},
    {"On Exit Toggle  Bell     ", &Settings::onExit, &Toggles::bell},
    {"On Exit Toggle  Printer  ", &Settings::onExit, &Toggles::printer},
    {"On Exit Toggle  Paging   ", &Settings::onExit, &Toggles::page},
    {"On Exit Toggle  Keyboard ", &Settings::onExit, &Toggles::keyboard},
}};

constexpr std::size_t kDurationWidth = 3;   // durations run to 999
constexpr std::size_t kToleranceWidth = 5;  // a tolerance of hours in seconds

// A number typed into a small window. Escape keeps the current number, and so does a field
// left as it was; a current number longer than minWidth gets a field that holds it whole.
int AskDuration(Console& con, const std::string& name, int current, std::size_t minWidth) {
  mvdisp::ScreenRect whole{1, 1, 25, 80};
  mvdisp::StoreScreen(con, 0, mvdisp::kSlotDialog, whole);
  const std::string prompt = "Enter The " + name + " Duration";
  const int len = static_cast<int>(prompt.size());
  // Centres the prompt on column 40. For "VIP Caller Alarm" the prompt has 35 characters, so it
  // starts at column 23 and the field at column 60.
  const int t = 40 - len / 2;
  const int attr = con.colours.window;
  const std::string shown = std::to_string(current);
  // With a minimum of 3, a current value of 5 starts as two blanks and a 5, while 1200 widens the
  // field to 4.
  const std::size_t width = std::max(minWidth, shown.size());
  const int w = static_cast<int>(width);
  mvdisp::DrawWindow(con.pf, 13, t - 2, 15, t + len + 2 + w, 1, attr);
  common::FastPrint(con.pf, prompt, 14, t, attr);
  std::string text = std::string(width - shown.size(), ' ') + shown;
  mvcursor::FieldSpec field{14, t + len + 2, w, w, "N", "", 0};
  int start = 0;
  const mvcursor::FieldEnd end =
      mvcursor::EditField(con.pf, field, text, start, con.colours.input, attr, con.colours.highlight);
  // The slots are swapped against the first call, which restores the screen. This has to come
  // before the returns below, or the window would stay on view.
  mvdisp::StoreScreen(con, mvdisp::kSlotDialog, 0, whole);
  // An escape that is also marked backedOut does not cancel; its text is handled like an accepted
  // one.
  if ((end.escaped && !end.backedOut) || common::RTrim(text) == common::RTrim(shown)) return current;
  return mvinit::ConfigNumber(text);
}

}  // namespace

void AlarmSwitch(Console& con, char item) {
  for (const AlarmItem& a : kAlarms) {
    if (a.letter != item) continue;
    mvinit::Alarm& alarm = con.settings.*a.alarm;
    const std::array<std::string, 2> entries = {"    Turn Alarm on     ", "    Turn Alarm off    "};
    int choice = 0;
    mvdisp::PopupMenu(con, entries, a.name, "Turn alarm On or Off", choice);
    if (choice == 1) {
      alarm.on = true;
      alarm.seconds = AskDuration(con, a.name, alarm.seconds, kDurationWidth);
      // A duration of 0 means off. An alarm switched off here earlier has 0 seconds, so choosing
      // on and then escaping from the duration leaves it off.
      if (alarm.seconds == 0) alarm.on = false;
      // The tolerance is asked for only if the alarm is still on after its duration was entered.
      if (a.hasTolerance && alarm.on)
        con.settings.hungTolerance =
            AskDuration(con, "Hung Tolerance", con.settings.hungTolerance, kToleranceWidth);
    } else if (choice == 2) {  // Escape backs out: nothing changes, nothing is lost
      alarm.on = false;
      // The old duration is not kept: switching the alarm on again starts the field from 0.
      alarm.seconds = 0;
      if (a.hasTolerance) con.settings.hungTolerance = 0;
    }
    return;
  }
}

void ToggleSetting(int& setting) {
  setting = setting == mvinit::kToggleOn ? 0 : mvinit::kToggleOn;
}

void EditToggles(Console& con) {
  for (;;) {
    // Built again on every pass, so the menu shows the switch that was just changed.
    std::array<std::string, kToggles.size()> entries;
    for (std::size_t i = 0; i < kToggles.size(); ++i) {
      const int value = (con.settings.*kToggles[i].group).*kToggles[i].field;
      // Any value other than kToggleOn shows as Off, and choosing that row turns it on, which
      // matches ToggleSetting.
      entries[i] = std::string(kToggles[i].text) + (value == mvinit::kToggleOn ? " On" : "Off");
    }
    int choice = 0;
    mvdisp::PopupMenu(con, entries, "Load/Exit Options", "Select Item to change", choice);
    // Any choice outside 1 to 8 ends the menu; this check also keeps the index below within the
    // table. Switches already changed stay changed.
    if (choice < 1 || choice > static_cast<int>(kToggles.size())) return;
    const ToggleItem& t = kToggles[static_cast<std::size_t>(choice - 1)];
    ToggleSetting((con.settings.*t.group).*t.field);
  }
}

}  // namespace mvconfig
