// One menu routine serves all six lists. The plain lists and the alarm security levels are
// edited in a working copy that replaces the list when the sysop leaves; events and
// programs change in their lists at once and the menu is rebuilt from them each time.
#include "MVCONFIG/list_editors.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstddef>
#include <optional>
#include <string_view>

#include "MVCURSOR/field_editor.h"
#include "MVDISP/popup.h"
#include "MVINIT/config_keys.h"
#include "common/dates.h"
#include "common/format.h"
#include "common/input.h"
#include "common/screen.h"
#include "console/console.h"

namespace mvconfig {
namespace {

using mvinit::Settings;

// Runs the menus and small forms through which the sysop changes six lists held in con.settings.
// EditConfigList finds the row of kLists for a letter and hands it to EditList, which loops: build
// the menu lines, show the pop-up, then pass the choice to AddEntry or ChangeEntry. The mode below
// picks the branch in those routines; events and programs go on to EditEvent and EditProgram,
// which change the record itself through a reference. The screen is kept in the dialog slot before
// a dialog opens and put back after it, so the menu always returns to the same picture.
enum class Mode { kPlain, kSecurity, kEvent, kProgram };

// What sets one list apart from another. The width serves three ends: entries are padded to it,
// the menu column is worked out from it, and the plain lists' edit field is that long. A null list
// member tells EditList that there is no working copy to make or write back.
struct ListKind {
  char item;
  std::string_view kind;
  int width;
  std::string_view addText;
  std::string_view prompt;
  Mode mode;
  std::vector<std::string> Settings::*list;  // plain and security modes
};

// The kind text is built into titles and questions, so "Bad User" gives "Bad User List" and
// "Modify or Delete this Bad User (M/D)?". Rows are found by their letter, so their order here has
// no effect.
constexpr std::array<ListKind, 6> kLists{{
    {'K', "VIP User", 25, "Add New User to List", "Select User to Edit", Mode::kPlain, &Settings::vipCallers},
    {'L', "Bad User", 25, "Add Bad User to List", "Select User to Edit", Mode::kPlain, &Settings::badCallers},
    {'M', "Sysop", 20, "Add Sysop to List", "Select Sysop to Edit", Mode::kPlain, &Settings::sysopNames},
    {'N', "Security", 25, "Add Sec Level to List", "Select Security", Mode::kSecurity,
     &Settings::securityAlarms},
    {'O', "Events", 20, "Add Event to List", "Select Event", Mode::kEvent, nullptr},
    {'P', "External Prog", 25, "Add Program to List", "Select Program", Mode::kProgram, nullptr},
}};

constexpr int kSecurityNameLength = 15;
// The index is the position in Event::days, so Sunday is the first character of that string.
constexpr std::array<std::string_view, 7> kDayNames{"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
constexpr const char* kNewProgramName = "Your new External Program";

// Every character a program name may hold: not ";", which ends the name in a PROG line.
std::string ProgramNameChars() {
  std::string chars;
  // The counter is an int because an unsigned char could never reach 256 and the loop would not
  // end. Starting at 32 keeps control codes out, and codes 128 to 255 are let in.
  for (int c = 32; c < 256; ++c)
    if (c != ';' && c != 127) chars += static_cast<char>(c);
  return chars;
}

// Widths of the event fields: the columns of the EVENT line.
using mvinit::EventColumnWidth;
// These widths size the blanks of a new event and the edit fields, and ValidTime and ValidDate
// compare lengths with two of them.
constexpr std::size_t kEventName = EventColumnWidth(&mvinit::Event::name);
constexpr std::size_t kLastRan = EventColumnWidth(&mvinit::Event::lastRan);
constexpr std::size_t kTime = EventColumnWidth(&mvinit::Event::startTime);
constexpr std::size_t kFrequency = EventColumnWidth(&mvinit::Event::frequency);
constexpr std::size_t kDays = EventColumnWidth(&mvinit::Event::days);
constexpr std::size_t kDayOfMonth = EventColumnWidth(&mvinit::Event::dayOfMonth);
constexpr std::size_t kEventCommand = EventColumnWidth(&mvinit::Event::command);
// Seven day names at three letters and a blank each take 7 x 4 = 28 columns, so a fully marked
// week just fits.
constexpr std::size_t kDetailWidth = 28;
constexpr int kProgramCommandShown = 30;
// A command field holds at least this much, and a longer command from the file whole.
constexpr int kCommandMax = 50;
constexpr int kEventCommandShown = 34;
// The value starts at column 33, so 37 characters end at column 69, just inside the window edge at
// 70.
constexpr std::size_t kFormCommandShown = 37;  // the rest of the event form's line
// Command lines keep the case they are typed in: Linux is not case-blind.
constexpr const char* kAsTypedMask = "X";

struct Field {
  int row, col, width, maxLen;
  std::string_view mask;
  std::string_view allowed = {};
};

// A field as the editor opens every one; true when it was accepted.
bool EditText(console::Console& con, const Field& f, std::string& text, int normalAttr) {
  // The text is edited in place and may be half changed after Escape, so callers pass a copy and
  // store it only on true.
  int start = 0;
  const mvcursor::FieldSpec spec{f.row, f.col, f.width, f.maxLen, f.mask, f.allowed, 0};
  const mvcursor::FieldEnd end =
      mvcursor::EditField(con.pf, spec, text, start, con.colours.input, normalAttr, con.colours.highlight);
  // Escape alone gives false. Leaving by the up arrow, or by the left arrow or backspace at the
  // first position, counts as accepted, but the field editor then skips its final trimming, so the
  // text may still carry blanks up to maxLen. Callers must trim or pad for themselves where the
  // width matters.
  return !end.escaped || end.backedOut;
}

// A longer command from the file gets a field that holds it whole.
int CommandRoom(const std::string& command) {
  // The field editor resizes its text to maxLen, so a smaller room would cut a long command merely
  // by opening it. A command of 20 characters gets 50, one of 80 gets 80.
  return std::max(kCommandMax, static_cast<int>(command.size()));
}

// An empty text counts as blank too.
bool Blank(std::string_view text) {
  return text.find_first_not_of(' ') == std::string_view::npos;
}

// The leading number of a text, as the editor reads numbers (nothing numeric gives 0).
int LeadingNumber(std::string_view text) {
  std::size_t i = text.find_first_not_of(' ');
  if (i == std::string_view::npos) return 0;
  int value = 0;
  // The limit on value stops the loop before an int can overflow: the largest result is 999999.
  // "12 " gives 12, and "-3" gives 0 because a sign is not a digit.
  for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])) && value < 100000; ++i)
    value = value * 10 + (text[i] - '0');
  return value;
}

void SaveWholeScreen(console::Console& con, int slot) {
  mvdisp::ScreenRect all;
  mvdisp::StoreScreen(con, 0, slot, all);
}

void RestoreWholeScreen(console::Console& con, int slot) {
  mvdisp::ScreenRect all;
  mvdisp::StoreScreen(con, slot, 0, all);
}

void Window(console::Console& con, int row1, int col1, int row2, int col2) {
  mvdisp::DrawWindow(con.pf, row1, col1, row2, col2, 1, con.colours.window);
}

void Print(console::Console& con, std::string_view text, int row, int col) {
  common::FastPrint(con.pf, text, row, col, con.colours.window);
}

// Integer division makes 20 and 21 characters both start at column 29.
int CentredCol(std::string_view text) {
  return 39 - static_cast<int>(text.size()) / 2;
}

// The next key with a character; extended keys are passed over.
std::uint8_t NextCharKey(console::Console& con) {
  // Escape arrives as character 27, so it does come through and the forms can test for it.
  for (;;) {
    const platform::Key key = common::ReadKey(con.pf);
    if (key.ascii != 0) return key.ascii;
  }
}

// The unsigned parameter matters: std::toupper is undefined for negative values, which a plain
// char above 127 can be.
char Upper(std::uint8_t c) {
  return static_cast<char>(std::toupper(c));
}

// ---- events ----

mvinit::Event NewEvent(console::Console& con) {
  // The blank-filled fields also fix the widths, because EditEventField pads a new value to the
  // length of the old one. The defaults make an event for every day of the week, from 00:00 to
  // 23:59.
  mvinit::Event e;
  e.name = common::Pad("Your New Event", kEventName);
  e.lastRan = common::DateText(con.pf.clock().Today());
  e.startTime = "00:00";
  e.endTime = "23:59";
  e.frequency = "D";
  e.days = "1111111";
  // Blank rather than zero bytes, so that a saved event never carries NULs into MVMON.CFG.
  e.dayOfMonth = std::string(kDayOfMonth, ' ');
  e.command = std::string(kEventCommand, ' ');
  return e;
}

bool DayMarked(const mvinit::Event& e, std::size_t day) {
  // Any character but a blank marks the day, and a string too short to reach the day leaves it
  // unmarked: "1 1" means Sunday and Tuesday.
  return day < e.days.size() && e.days[day] != ' ';
}

std::string FrequencyText(const mvinit::Event& e) {
  std::string detail;
  // Every frequency other than exactly "D" is shown as monthly.
  if (e.frequency == "D") {
    for (std::size_t d = 0; d < kDayNames.size(); ++d)
      if (DayMarked(e, d)) detail += std::string(kDayNames[d]) + " ";
    return "Daily   " + common::Pad(detail, kDetailWidth);
  }
  return "Monthly " + common::Pad(e.dayOfMonth, kDetailWidth);
}

void DrawEventForm(console::Console& con, const mvinit::Event& e) {
  SaveWholeScreen(con, mvdisp::kSlotEditor);
  Window(con, 10, 10, 17, 70);
  // Each label is 22 characters long and printed from column 11, so the values begin at column 33.
  // The fields of kEventFields open at that column, on rows 11 to 14, and must move along with any
  // change to the labels or their order.
  const std::array<std::string, 6> lines{
      "A -       Event name: " + e.name,
      "B -   Event last ran: " + e.lastRan,
      "C - Event Start Time: " + e.startTime,
      "D -   Event End Time: " + e.endTime,
      "E -  Event Frequency: " + FrequencyText(e),
      "F -    Event Command: " + common::Pad(e.command, kFormCommandShown),
  };
  for (std::size_t i = 0; i < lines.size(); ++i) Print(con, lines[i], 11 + static_cast<int>(i), 11);
}

// What a field of the event form stores: the event runner relies on a valid hh:mm time,
// and on a blank last-ran date for an event that never ran.
enum class EventCheck { kText, kTime, kDate };

// The form's letters that open one field of the record in place.
struct EventFieldItem {
  char letter;
  Field field;
  std::string mvinit::Event::*member;
  EventCheck check;
};
// E and F are not here because they open dialogs of their own, which EditEvent handles before it
// searches this table.
constexpr std::array<EventFieldItem, 4> kEventFields{{
    {'A', {11, 33, 20, static_cast<int>(kEventName), "U"}, &mvinit::Event::name, EventCheck::kText},
    {'B', {12, 33, 10, static_cast<int>(kLastRan), "D"}, &mvinit::Event::lastRan, EventCheck::kDate},
    {'C', {13, 33, 5, static_cast<int>(kTime), "M"}, &mvinit::Event::startTime, EventCheck::kTime},
    {'D', {14, 33, 5, static_cast<int>(kTime), "M"}, &mvinit::Event::endTime, EventCheck::kTime},
}};

constexpr const char* kTimeRefused = "Time must be hh:mm, 00:00 to 23:59";
constexpr const char* kDateRefused = "Date must be mm-dd-yyyy, or blank";
constexpr int kFormMessageRow = 17;  // the bottom line of the form's window
constexpr double kFormMessageSeconds = 2;

// The number of the digits at text[at, at + n), or -1 unless they are all digits.
int DigitsAt(std::string_view text, std::size_t at, std::size_t n) {
  // Running past the end of the text also gives -1, so the validity checks may call this on text
  // of any length.
  int value = 0;
  for (std::size_t i = at; i < at + n; ++i) {
    if (i >= text.size() || !std::isdigit(static_cast<unsigned char>(text[i]))) return -1;
    value = value * 10 + (text[i] - '0');
  }
  return value;
}

bool ValidTime(std::string_view t) {
  const int hours = DigitsAt(t, 0, 2), minutes = DigitsAt(t, 3, 2);
  // The length is tested before t[2] is read, which keeps a short text from being indexed past its
  // end. "7:30" is refused because the hours must be two digits, and "24:00" because the hour is
  // over 23.
  return t.size() == kTime && t[2] == ':' && hours >= 0 && hours <= 23 && minutes >= 0 && minutes <= 59;
}

bool ValidDate(std::string_view d) {
  // The field's date mask checks a part only when the cursor reaches its end, so a date left half
  // typed gets this far and has to be refused here.
  const int month = DigitsAt(d, 0, 2), day = DigitsAt(d, 3, 2), year = DigitsAt(d, 6, 4);
  return d.size() == kLastRan && d[2] == '-' && d[5] == '-' && month >= 1 && month <= 12 && day >= 1 &&
         day <= 31 && year >= 1980 && year <= 2050;
}

// The text to store, blank-padded to at least width, or nothing when the field is refused.
std::optional<std::string> CheckedEventValue(EventCheck check, const std::string& typed, std::size_t width) {
  // Trailing blanks go first, since a field left by the up arrow still has them and they would
  // upset the length tests.
  std::string text = common::RTrim(typed);
  switch (check) {
    case EventCheck::kText:
      break;
    case EventCheck::kTime:
      if (!ValidTime(text)) return std::nullopt;
      break;
    case EventCheck::kDate:
      // The dashes the field puts in are no date: a field left blank stays blank.
      if (text.find_first_not_of(" -") == std::string::npos) return std::string(width, ' ');
      if (!ValidDate(text)) return std::nullopt;
      break;
  }
  // Only short text is changed; a command longer than the old one keeps its full length.
  if (text.size() < width) text.resize(width, ' ');
  return text;
}

void ShowFormMessage(console::Console& con, std::string_view text) {
  // The message stays on the window's bottom line until EditEvent draws the form again on its next
  // pass.
  common::FastPrint(con.pf, text, kFormMessageRow, 40 - static_cast<int>(text.size()) / 2,
                    con.colours.window);
  common::WaitKey(con.pf, kFormMessageSeconds);  // a key typed meanwhile stays for the form
}

// One field of the record, kept at least as wide as it was (a command may grow). A refused
// value leaves the old one.
void EditEventField(console::Console& con, const Field& f, std::string& value,
                    EventCheck check = EventCheck::kText) {
  std::string text = value;
  if (!EditText(con, f, text, con.colours.value)) return;
  if (const auto checked = CheckedEventValue(check, text, value.size())) {
    value = *checked;
  } else {
    // Plain text is never refused, so a refusal here is either a time or a date.
    ShowFormMessage(con, check == EventCheck::kTime ? kTimeRefused : kDateRefused);
  }
}

void ChooseDays(console::Console& con, mvinit::Event& e) {
  // Padding first makes every index from 0 to kDays - 1 valid for the toggle below, even when the
  // file held a shorter string.
  e.days = common::Pad(e.days, kDays);
  for (;;) {
    std::vector<std::string> items;
    for (std::size_t d = 0; d < kDayNames.size(); ++d)
      items.push_back("Run event " + std::string(kDayNames[d]) + (DayMarked(e, d) ? " Yes" : " No "));
    int choice = 0;
    mvdisp::PopupMenu(con, items, "Event Days", "Choose Days", choice);
    if (choice < 1 || choice > static_cast<int>(kDays)) return;
    // The mark flips in the record at once, so leaving the menu keeps the changes. Choosing Mon
    // turns "1111111" into "1 11111", and choosing it again restores the 1.
    char& c = e.days[static_cast<std::size_t>(choice - 1)];
    c = c == ' ' ? '1' : ' ';
  }
}

void AskDayOfMonth(console::Console& con, mvinit::Event& e) {
  for (;;) {
    Window(con, 11, 20, 15, 60);
    Print(con, "Enter Day of Month to run event", 14, 25);
    // Each round starts again from the stored day, so a refused entry such as 32 or a blank is
    // dropped and asked for anew. Escape keeps the old day, though EditFrequency has already set
    // the frequency to "M".
    std::string text = e.dayOfMonth;
    if (!EditText(con, {12, 39, 2, 2, "N"}, text, con.colours.value)) return;
    const int day = LeadingNumber(text);
    if (day >= 1 && day <= 31) {
      e.dayOfMonth = common::Pad(text, kDayOfMonth);
      return;
    }
  }
}

void EditFrequency(console::Console& con, mvinit::Event& e) {
  const std::vector<std::string> items{"Daily Event        ", "Monthly Event      "};
  int choice = 0;
  mvdisp::PopupMenu(con, items, "Event Behavior", "Select Event type", choice);
  if (choice == 1) {
    e.frequency = "D";
    ChooseDays(con, e);
  } else if (choice == 2) {
    e.frequency = "M";
    AskDayOfMonth(con, e);
  }
}

// ---- the menu ----

std::vector<std::string> MenuEntries(console::Console& con, const ListKind& k,
                                     const std::vector<std::string>& work) {
  const auto w = static_cast<std::size_t>(k.width);
  std::vector<std::string> entries;
  switch (k.mode) {
    case Mode::kPlain:
    case Mode::kSecurity:
      for (const std::string& s : work) entries.push_back(common::Pad(s, w));
      break;
    case Mode::kEvent:
      for (const mvinit::Event& e : con.settings.events) entries.push_back(common::Pad(e.name, w));
      break;
    case Mode::kProgram:
      // Program 0 is the shell and is not offered. Menu line n therefore stands for programs[n],
      // which EditProgram, counting from 1, calls entry n + 1.
      for (std::size_t i = 1; i < con.settings.programs.size(); ++i)
        entries.push_back(common::Pad(con.settings.programs[i].name, w));
      break;
  }
  // The add line must stay last, because EditList knows it by its position.
  entries.push_back(common::Pad(k.addText, w));
  return entries;
}

int EntryCol(const ListKind& k) {
  return 40 - k.width / 2;
}

// Asks whether to modify or delete (or, for a security level, whether to delete) the entry
// shown; the answer upper-cased, or 0 after Escape.
char AskAction(console::Console& con, const ListKind& k) {
  const bool security = k.mode == Mode::kSecurity;
  const std::string question = security ? "Delete this " + std::string(k.kind) + " (Y/N)?"
                                        : "Modify or Delete this " + std::string(k.kind) + " (M/D)?";
  const int col = CentredCol(question);
  Print(con, question, 14, col);
  // Enter alone takes this default, so a security level is not deleted without a typed Y. The
  // field is one character long and ends as soon as an allowed letter is typed.
  std::string answer = security ? "N" : "M";
  const Field f{14, col + static_cast<int>(question.size()) + 2, 1, 1, "U", security ? "YyNn" : "MdDd"};
  // The answer is empty when the sysop deletes the default letter and then presses Enter.
  if (!EditText(con, f, answer, con.colours.window) || answer.empty()) return 0;
  return Upper(static_cast<std::uint8_t>(answer[0]));
}

void ChangeEntry(console::Console& con, const ListKind& k, std::vector<std::string>& work, int entry) {
  const auto w = static_cast<std::size_t>(k.width);
  std::vector<std::string> menu = MenuEntries(con, k, work);
  common::FastPrint(con.pf, menu[static_cast<std::size_t>(entry - 1)], 12, EntryCol(k),
                    con.colours.highlight);
  const char answer = AskAction(con, k);
  const bool remove = answer == (k.mode == Mode::kSecurity ? 'Y' : 'D');
  auto& events = con.settings.events;
  auto& programs = con.settings.programs;
  // The offsets differ because the menu counts from 1: events and the working copy use entry - 1,
  // while programs use entry itself, as the shell holds place 0 and so cannot be deleted from
  // here.
  if (remove) {
    if (k.mode == Mode::kEvent)
      events.erase(events.begin() + (entry - 1));
    else if (k.mode == Mode::kProgram)
      programs.erase(programs.begin() + entry);
    else
      DeleteListEntry(work, entry);
    return;
  }
  if (answer != 'M' || k.mode == Mode::kSecurity) return;
  if (k.mode == Mode::kEvent || k.mode == Mode::kProgram) {
    // The forms draw windows of their own, so the question's window is cleared away first.
    RestoreWholeScreen(con, mvdisp::kSlotDialog);
    if (k.mode == Mode::kEvent)
      EditEvent(con, entry, false);
    else
      EditProgram(con, entry + 1, false);
    return;
  }
  // Escape or a blanked name leaves the old entry as it was.
  std::string text = work[static_cast<std::size_t>(entry - 1)];
  if (EditText(con, {12, EntryCol(k), k.width, k.width, "U"}, text, con.colours.field) && !Blank(text))
    work[static_cast<std::size_t>(entry - 1)] = common::Pad(text, w);
}

void AddEntry(console::Console& con, const ListKind& k, std::vector<std::string>& work) {
  const auto w = static_cast<std::size_t>(k.width);
  switch (k.mode) {
    case Mode::kPlain: {
      const std::string adding = "Adding New " + std::string(k.kind);
      Print(con, adding, 14, CentredCol(adding));
      std::string text;
      if (EditText(con, {12, EntryCol(k), k.width, k.width, "U"}, text, con.colours.field) && !Blank(text))
        work.push_back(common::Pad(text, w));
      break;
    }
    case Mode::kSecurity: {
      std::vector<std::string> levels;
      std::size_t width = 0;
      // Levels are padded to the longest one so that the menu lines are equally wide.
      for (const std::string& l : con.settings.securityLevels) width = std::max(width, l.size());
      for (const std::string& l : con.settings.securityLevels) levels.push_back(common::Pad(l, width));
      int choice = 0;
      mvdisp::PopupMenu(con, levels, "", "Select Security Level", choice);
      // This covers both a cancelled menu and an empty list of levels, where no choice can be
      // valid.
      if (choice >= 1 && choice <= static_cast<int>(levels.size())) {
        const std::string& level = levels[static_cast<std::size_t>(choice - 1)];
        work.push_back(common::Pad(common::Pad(level, kSecurityNameLength), w));
      }
      break;
    }
    case Mode::kEvent:
      RestoreWholeScreen(con, mvdisp::kSlotDialog);
      // The entry number 0 is a filler: when adding, EditEvent replaces it with the place of the
      // record it appends. EditProgram does the same.
      EditEvent(con, 0, true);
      break;
    case Mode::kProgram:
      RestoreWholeScreen(con, mvdisp::kSlotDialog);
      EditProgram(con, 0, true);
      break;
  }
}

void EditList(console::Console& con, const ListKind& k) {
  const bool working = k.list != nullptr;
  std::vector<std::string> work;
  if (working) {
    for (const std::string& s : con.settings.*k.list)
      work.push_back(common::Pad(s, static_cast<std::size_t>(k.width)));
  }
  const std::string title = std::string(k.kind) + " List";
  for (;;) {
    // Built afresh on each pass, since the last action may have added, renamed or removed an
    // entry.
    const std::vector<std::string> entries = MenuEntries(con, k, work);
    int choice = 0;
    mvdisp::PopupMenu(con, entries, title, k.prompt, choice);
    if (choice < 1 || choice > static_cast<int>(entries.size())) {
      // This is the one way out of the loop, so leaving the menu keeps the changes to a plain or
      // security list; until then the settings hold the old list.
      if (working) con.settings.*k.list = work;
      return;
    }
    // With four users the menu has five lines: choice 5 adds, and choice 3 changes the third user.
    const bool add = choice == static_cast<int>(entries.size());
    SaveWholeScreen(con, mvdisp::kSlotDialog);
    // Adding a security level needs no window because AddEntry opens another pop-up menu for it.
    if (!(add && k.mode == Mode::kSecurity)) Window(con, 11, 10, 15, 70);
    if (add)
      AddEntry(con, k, work);
    else
      ChangeEntry(con, k, work, choice);
    RestoreWholeScreen(con, mvdisp::kSlotDialog);
  }
}

}  // namespace

void DeleteListEntry(std::vector<std::string>& list, int i) {
  // The test comes first because erasing through an iterator outside the vector is undefined
  // behaviour.
  if (i < 1 || i > static_cast<int>(list.size())) return;
  list.erase(list.begin() + (i - 1));
}

void EditEvent(console::Console& con, int entry, bool adding) {
  auto& events = con.settings.events;
  if (adding) {
    // Appending must come before the reference below is taken, since a growing vector may move its
    // records. The new event is in the list from here on, even if the sysop presses Escape at
    // once.
    events.push_back(NewEvent(con));
    entry = static_cast<int>(events.size());
  }
  if (entry < 1 || entry > static_cast<int>(events.size())) return;
  mvinit::Event& e = events[static_cast<std::size_t>(entry - 1)];
  for (;;) {
    // Drawn again after every key, because the dialogs and messages cover parts of the form. A
    // letter that matches nothing simply leads to another redraw.
    DrawEventForm(con, e);
    const std::uint8_t key = NextCharKey(con);
    if (key == 27) return;
    const char c = Upper(key);
    if (c == 'E') {
      EditFrequency(con, e);
      e.frequency = common::Pad(e.frequency, kFrequency);
    } else if (c == 'F') {
      Window(con, 11, 15, 15, 65);
      Print(con, "Enter DOS Command Line for this event", 14, 25);
      EditEventField(con, {12, 30, kEventCommandShown, CommandRoom(e.command), kAsTypedMask}, e.command);
    } else {
      for (const EventFieldItem& f : kEventFields)
        if (f.letter == c) EditEventField(con, f.field, e.*f.member, f.check);
    }
  }
}

void EditProgram(console::Console& con, int entry, bool adding) {
  auto& programs = con.settings.programs;
  if (adding) {
    programs.push_back({common::Pad(kNewProgramName, mvinit::kProgramNameWidth), ""});
    entry = static_cast<int>(programs.size());
  }
  if (entry < 1 || entry > static_cast<int>(programs.size())) return;
  mvinit::ExternalProgram& p = programs[static_cast<std::size_t>(entry - 1)];
  Window(con, 11, 15, 15, 65);
  // The labels are 12 characters long from column 21, which puts the values at column 33, where
  // the two fields below open. This form is drawn once and the fields are edited in place on it.
  Print(con, "A -    NAME:" + p.name, 12, 21);
  Print(con, "B - COMMAND:" + common::Pad(p.command, kProgramCommandShown), 13, 21);
  Print(con, "Select Item to Change", 15, 25);
  for (;;) {
    const std::uint8_t key = NextCharKey(con);
    if (key == 27) return;
    const char c = Upper(key);
    if (c == 'A') {
      std::string text = p.name;
      static const std::string nameChars = ProgramNameChars();
      if (EditText(con, {12, 33, 25, 25, "U", nameChars}, text, con.colours.window))
        p.name = common::Pad(text, mvinit::kProgramNameWidth);
    } else if (c == 'B') {
      std::string text = p.command;
      if (EditText(con, {13, 33, kProgramCommandShown, CommandRoom(p.command), kAsTypedMask}, text,
                   con.colours.window))
        p.command = text;
    }
  }
}

void EditConfigList(console::Console& con, char item) {
  // Small letters work too, so 'k' opens the same list as 'K'.
  const char letter = Upper(static_cast<std::uint8_t>(item));
  for (const ListKind& k : kLists)
    if (k.item == letter) return EditList(con, k);
}

}  // namespace mvconfig
