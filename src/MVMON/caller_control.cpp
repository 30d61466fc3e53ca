// The User Control Menu and its three actions. The two record changes are one locked
// read-modify-write of the node's record each, changing only the field they set.
#include "MVMON/caller_control.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

#include "MVDISP/popup.h"
#include "MVDISP/views.h"
#include "MVFILE/node_record.h"
#include "MVFILE/refresh.h"
#include "MVFILE/shared_io.h"
#include "MVMON/action_log.h"
#include "MVMON/node_control.h"
#include "MVMON/redraw.h"
#include "MVMON/system_menu.h"
#include "common/dates.h"
#include "common/format.h"
#include "common/input.h"
#include "common/screen.h"
#include "console/console.h"

namespace mvmon {
namespace {

using console::Console;
using console::Now;
namespace sc = platform::scan;

constexpr std::size_t kUserItemWidth = 41;

// Nodes count from 1. The callers test this before they index con.nodes or work out a record
// number.
bool ValidNode(const Console& con, int node) {
  return node >= 1 && node <= con.nodes.MaxNode();
}

// The time editor's window and its hints.
constexpr int kWinRow1 = 8, kWinCol1 = 20, kWinRow2 = 13, kWinCol2 = 60;
constexpr int kDueRow = 9, kDueCol = 22;
constexpr int kArrowRow = 10, kPageRow = 11, kButtonRow = 13;
// Drawing and clicking share these columns: "[PGUP]" is drawn from column 27 and takes clicks on
// columns 27 to 32.
constexpr int kPlusCol = 27, kMinusCol = 46, kHintWidth = 6;
constexpr int kCancelCol = 26, kCancelWidth = 4, kSaveCol = 41, kSaveWidth = 7;

// A click area one row high, from col to col + width - 1, and the key that a click there stands
// for.
struct ClickKey {
  int row, col, width;
  platform::Key key;
};

// Escape and Enter carry an ASCII code, which ends the editor's loop. The other four have ASCII 0
// and are looked up in kStepKeys by scan code.
constexpr std::array<ClickKey, 6> kClickKeys{{
    {kArrowRow, kPlusCol, kHintWidth, {0, sc::kUp}},
    {kArrowRow, kMinusCol, kHintWidth, {0, sc::kDown}},
    {kPageRow, kPlusCol, kHintWidth, {0, sc::kPgUp}},
    {kPageRow, kMinusCol, kHintWidth, {0, sc::kPgDn}},
    {kButtonRow, kCancelCol, kCancelWidth, {27, sc::kEscape}},
    {kButtonRow, kSaveCol, kSaveWidth, {13, sc::kEnter}},
}};

struct StepKey {
  std::uint8_t scan;
  long delta;
};

// Searched only for keys whose ASCII code is 0; a scan code that is not listed leaves the time as
// it is.
constexpr std::array<StepKey, 4> kStepKeys{{
    {sc::kUp, kTimeStep},
    {sc::kDown, -kTimeStep},
    {sc::kPgUp, kTimePageStep},
    {sc::kPgDn, -kTimePageStep},
}};

void DrawDueOff(Console& con, const DueOff& due) {
  platform::Platform& pf = con.pf;
  const int attr = con.colours.window;
  common::FastPrint(pf,
                    "Time Due off: " + common::SecsToTime(static_cast<double>(due.seconds)) + ", " +
                        common::DayToDate(due.day),
                    kDueRow, kDueCol, attr);
  common::FastPrint(pf, "[ \x18  ] =  +1", kArrowRow, kPlusCol, attr);
  common::FastPrint(pf, "[ \x19  ] =  -1", kArrowRow, kMinusCol, attr);
  common::FastPrint(pf, "[PGUP] = + 5", kPageRow, kPlusCol, attr);
  common::FastPrint(pf, "[PGDN] = - 5", kPageRow, kMinusCol, attr);
  common::FastPrint(pf, "[ESC]-Cancel    [ENTER]-Save", kButtonRow, kCancelCol, attr);
}

// The hint a cell is on, or none.
const ClickKey* HintAt(int row, int col) {
  // The result points into the constant table, so a hold can keep it between calls and compare
  // hints by address.
  for (const ClickKey& c : kClickKeys)
    if (row == c.row && col >= c.col && col < c.col + c.width) return &c;
  return nullptr;
}

// A click on a hint is its key, once. A button held down on it repeats the key after
// kHoldDelay, then every kHoldRepeat, while it stays on that hint.
struct HintHold {
  const ClickKey* hint = nullptr;
  double next = 0;  // when the held button counts again
};

bool HeldKey(Console& con, HintHold& hold, platform::Key& key) {
  if (hold.hint == nullptr) return false;
  const platform::MouseReading m = common::MouseStatus(con.pf);
  // Letting go or sliding off ends the hold for good: moving back onto the hint with the button
  // still down repeats nothing until there is a new click.
  if (m.buttons == 0 || HintAt(m.row, m.col) != hold.hint) {
    hold.hint = nullptr;
    return false;
  }
  if (Now(con) < hold.next) return false;
  // Counted from now and not from the time that was due, so a late call gives one key instead of a
  // burst to catch up.
  hold.next = Now(con) + kHoldRepeat;
  key = hold.hint->key;
  return true;
}

bool ClickedKey(Console& con, HintHold& hold, platform::Key& key) {
  platform::MousePress press;
  // Waiting clicks are used up until one lands on a hint. That click replaces any hold in
  // progress; the hold is looked at only when no click counted.
  while (common::TakeClick(con.pf, press)) {
    const ClickKey* hint = HintAt(press.row, press.col);
    if (hint == nullptr) continue;  // a click beside the hints does nothing
    hold = {hint, Now(con) + kHoldDelay};
    key = hint->key;
    return true;
  }
  return HeldKey(con, hold, key);
}

// A key held down repeats faster than the editor steps: the repeats waiting behind a step
// are dropped, so the time stops when the key is let go. Any other key waits its turn.
void DropRepeats(platform::KeyBuffer& keys, const platform::Key& last) {
  // Only an unbroken run of the same key is taken: with Up, Up, Down, Up waiting after an Up, the
  // first two go and Down is next.
  platform::Key next;
  while (keys.Peek(next) && next.ascii == last.ascii && next.scan == last.scan) keys.Get(next);
}

platform::Key NextKey(Console& con, HintHold& hold) {
  platform::Key key;
  for (;;) {
    if (con.state.mousePresent && ClickedKey(con, hold, key)) return key;
    if (con.pf.keys.Get(key)) return key;
    // With a hint held, the wait lasts no longer than until its next repeat, and 0 when that is
    // already due. Without one there is nothing to time, so the limit is simply long, and the loop
    // looks again after it.
    con.pf.WaitInput(hold.hint ? std::max(hold.next - Now(con), 0.0) : 3600);
  }
}

// Where the editor starts: the due-off stamp of the last refresh, or now when the node's
// stamp does not read as a date and a time.
DueOff StartDueOff(Console& con, const mvfile::NodeEntry& node) {
  const std::string time = common::RTrim(node.time3);
  // The list's time is hh:mm, so seconds are added to it for TimeToSecs. The checks on its shape
  // follow below.
  DueOff due{common::TimeToSecs(time + ":00"), common::DateToDay(node.date3)};
  const bool timeOk = time.size() == 5 && time[2] == ':';
  // One unreadable half replaces both, so that a day from the record is never paired with the time
  // of now.
  if (due.day == common::kBadDate || !timeOk) {
    const platform::Now now = con.pf.clock().Read();
    due.day = common::DateToDay(common::DateText(now.date));
    // The integer division cuts the time down to a multiple of kTimeStep: with a step of 60, 3725
    // becomes 3720.
    due.seconds = static_cast<long>(now.seconds) / kTimeStep * kTimeStep;
  }
  return due;
}

int WriteDueOff(Console& con, int node, const DueOff& due) {
  const mvfile::Stamp stamp{mvfile::StoredDay(due.day), static_cast<std::int32_t>(due.seconds)};
  // Node n has record n + 1, so node 3 is record 4. Passing the node number itself would change
  // another record.
  return mvfile::UpdateNodeRecord(con, node + 1, [&stamp](mvfile::RecordSpan rec) {
    mvfile::PutStamp(rec, mvfile::node_offset::kDueOffStamp, stamp);
  });
}

// "LISA YOUNG on node 3", as the node list showed the caller when the sysop chose.
std::string CallerOnNode(const Console& con, int node) {
  const std::string name = common::RTrim(con.nodes[node].callerName);
  return (name.empty() ? std::string("the caller") : name) + " on node " + std::to_string(node);
}

// A menu line, whether it needs a caller on the node, and the action it runs. The action's result
// tells the menu's caller what to redraw.
struct UserItem {
  const char* text;
  bool needsCaller;
  console::Redraw (*run)(Console&);
};

console::Redraw ChangeTimeAndShow(Console& con) {
  ChangeDueOffTime(con);
  return console::Redraw::kRefresh;
}

// The order here is the order on the menu: UserControlMenu uses the choice less 1 as the index.
constexpr std::array<UserItem, kUserMenuItems> kUserItems{{
    {"Modify Users Security Level", true, ChooseSecurityLevel},
    {"Modify Users Time", true, ChangeTimeAndShow},
    {"Log this Caller off NOW!", false, LogOffCallerNow},
}};

}  // namespace

// Goes by the status code in con.nodes, so the answer is as old as the last refresh. A node number
// out of range counts as no caller.
bool CallerOnLine(const Console& con, int node) {
  if (!ValidNode(con, node)) return false;
  const int status = con.nodes[node].statusCode;
  return status == mvfile::kStatusLoggedOn || status == mvfile::kStatusHung ||
         status == mvfile::kStatusPagingSysop;
}

std::string LevelName(std::string_view entry) {
  // Cut twice: first to the name part of the list entry, then to what the record's field can hold.
  // The second trim removes a blank that the second cut may leave at the end.
  const std::string name = common::RTrim(entry.substr(0, std::min(entry.size(), kLevelNameLength)));
  return common::RTrim(std::string_view(name).substr(0, mvfile::node_offset::kSecLevel.capacity));
}

// Carries one day at most, so delta must be shorter than a day. With 86400 seconds to the day,
// 86300 plus 300 becomes 200 on the next day, and 100 less 300 becomes 86200 on the day before.
DueOff MoveDueOff(DueOff due, long delta) {
  due.seconds += delta;
  if (due.seconds > mvfile::kSecondsPerDay) {
    due.seconds -= mvfile::kSecondsPerDay;
    ++due.day;
  } else if (due.seconds < 0) {
    due.seconds += mvfile::kSecondsPerDay;
    --due.day;
  }
  return due;
}

console::Redraw ChooseSecurityLevel(Console& con) {
  const std::vector<std::string>& levels = con.settings.securityLevels;
  int choice = 0;
  mvdisp::PopupMenu(con, levels, "", "Select Security Level", choice);
  const int node = con.state.currentNode;
  // Choices count from 1, and the 0 set above stands for none, so a menu left without a choice
  // writes nothing. The redraw is asked for either way.
  if (choice >= 1 && choice <= static_cast<int>(levels.size()) && ValidNode(con, node)) {
    const std::string name = LevelName(levels[static_cast<std::size_t>(choice - 1)]);
    const int error = mvfile::UpdateNodeRecord(con, node + 1, [&name](mvfile::RecordSpan rec) {
      mvfile::PutShortString(rec, mvfile::node_offset::kSecLevel, name);
    });
    LogAction(con, "Sysop: security level of " + CallerOnNode(con, node) + " set to " + name,
              ActionResult::OnNode(node, error));
  }
  return console::Redraw::kRefresh;
}

// Edits a copy of the stamp in a loop of its own: draw, take one key, step. A key with an ASCII
// code ends the loop, and only Enter goes on to write; Escape or a letter leaves the record alone.
// The node is fixed at the start.
void ChangeDueOffTime(Console& con) {
  const int node = con.state.currentNode;
  if (!ValidNode(con, node)) return;
  DueOff due = StartDueOff(con, con.nodes[node]);
  mvdisp::ScreenRect whole;
  // Saves the screen under the window. The last line of the function puts it back, so a return
  // added in between would leave the window standing.
  mvdisp::StoreScreen(con, 0, mvdisp::kSlotDialog, whole);
  mvdisp::DrawWindow(con.pf, kWinRow1, kWinCol1, kWinRow2, kWinCol2, common::kBoxSingle, con.colours.window);
  HintHold hold;
  platform::Key key;
  for (;;) {
    DrawDueOff(con, due);
    key = NextKey(con, hold);
    if (key.ascii != 0) break;
    for (const StepKey& s : kStepKeys)
      if (key.scan == s.scan) due = MoveDueOff(due, s.delta);
    // The pause comes before the dropping, so that repeats arriving during it are dropped too.
    common::Delay(con.pf, kTimeKeyPauseTicks);
    DropRepeats(con.pf.keys, key);
  }
  if (key.ascii == 13) {
    // Taken before the refresh, which may bring another name into the entry; the log then names
    // the caller the sysop had chosen.
    const std::string caller = CallerOnNode(con, node);
    RefreshNodes(con);
    // Not when the caller has left meanwhile: the next caller's time is not the sysop's choice.
    const std::string what = "Sysop: due-off time of " + caller + " set to " +
                             common::SecsToTime(static_cast<double>(due.seconds)) + " " +
                             common::DayToDate(due.day);
    if (CallerOnLine(con, node))
      LogAction(con, what, ActionResult::OnNode(node, WriteDueOff(con, node, due)));
    else
      LogAction(con, what + " failed: the caller has left the node");
  }
  mvdisp::StoreScreen(con, mvdisp::kSlotDialog, 0, whole);
}

console::Redraw LogOffCallerNow(Console& con) {
  if (!ConfirmBox(con)) return console::Redraw::kNothing;
  const int node = con.state.currentNode;
  if (!ValidNode(con, node)) return console::Redraw::kRefresh;
  // A statement of its own, because C++ leaves the order of arguments open and LogOffCaller runs
  // as an argument of the call below.
  const std::string caller = CallerOnNode(con, node);
  LogAction(con, "Sysop: " + caller + " logged off", ActionResult::OnNode(node, LogOffCaller(con, node)));
  return console::Redraw::kRefresh;
}

console::Redraw UserControlMenu(Console& con) {
  std::vector<std::string> items;
  for (const UserItem& i : kUserItems) items.push_back(common::Pad(i.text, kUserItemWidth));
  int choice = 0;
  mvdisp::PopupMenu(con, items, "User Control Menu", "Select Action", choice);
  if (choice < 1 || choice > kUserMenuItems) return console::Redraw::kNothing;
  const UserItem& item = kUserItems[static_cast<std::size_t>(choice - 1)];
  // Tested only after the choice, so the menu shows the same lines for a node without a caller.
  // Logging off skips this test and asks for confirmation instead.
  if (item.needsCaller && !CallerOnLine(con, con.state.currentNode)) return console::Redraw::kNothing;
  return item.run(con);
}

}  // namespace mvmon
