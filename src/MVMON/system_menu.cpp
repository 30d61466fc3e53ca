// The System Control Menu, the node flag menu, the statistics reset and their yes/no boxes.
#include "MVMON/system_menu.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "MVDISP/popup.h"
#include "MVDISP/screens.h"
#include "MVDISP/views.h"
#include "MVFILE/node_record.h"
#include "MVFILE/refresh.h"
#include "MVFILE/shared_io.h"
#include "MVMON/action_log.h"
#include "MVMON/node_control.h"
#include "MVMON/system_control.h"
#include "common/dates.h"
#include "common/format.h"
#include "common/input.h"
#include "common/screen.h"
#include "console/console.h"

namespace mvmon {
namespace {

using console::Console;

// The yes/no box and its answers.
constexpr int kBoxRow1 = 8, kBoxCol1 = 30, kBoxRow2 = 12, kBoxCol2 = 50;
// Question lines start at row 9 and the answers stand on row 11, so a question has room for two
// lines.
constexpr int kBoxTextRow = 9, kBoxTextCol = 34;
constexpr int kAnswerRow = 11;
// "Yes" covers columns 35 to 37 and " No" 44 to 46; the leading blank gives both the same width
// for the click test.
constexpr int kYesCol = 35, kNoCol = 44, kAnswerWidth = 3;
constexpr std::uint8_t kEscape = 27;

// The answer of the next click on row 11, 0 for none; clicks elsewhere are dropped.
char MouseAnswer(Console& con) {
  if (!con.state.mousePresent) return 0;
  platform::MousePress press;
  // Takes waiting clicks until one hits an answer. A click on row 11 beside both words is dropped
  // too.
  while (common::TakeClick(con.pf, press)) {
    if (press.row != kAnswerRow) continue;
    if (press.col >= kYesCol && press.col < kYesCol + kAnswerWidth) return 'Y';
    if (press.col >= kNoCol && press.col < kNoCol + kAnswerWidth) return 'N';
  }
  return 0;
}

// The next key if it is an answer; any other key is dropped.
char KeyAnswer(Console& con) {
  platform::Key key;
  while (con.pf.keys.Get(key)) {
    const std::uint8_t c = key.ascii;
    // Escape comes back as 27, which is not 0, so the wait in YesNoInput ends on it as well.
    if (c == 'Y' || c == 'y' || c == 'N' || c == 'n' || c == kEscape) return static_cast<char>(c);
  }
  return 0;
}

// Saves the screen to the dialog slot, draws the box and copies the screen back after the answer,
// with the same rectangle both times. There is one slot, so a second box opened while this one
// waits would overwrite the saved screen. The time limit starts in YesNoInput, after the box is
// drawn and the tune started.
YesNo AskInBox(Console& con, std::initializer_list<std::string_view> lines) {
  mvdisp::ScreenRect whole;
  mvdisp::StoreScreen(con, 0, mvdisp::kSlotDialog, whole);
  mvdisp::DrawWindow(con.pf, kBoxRow1, kBoxCol1, kBoxRow2, kBoxCol2, common::kBoxSingle, con.colours.window);
  con.pf.speaker().Play(con.tunes.vip);
  int row = kBoxTextRow;
  for (std::string_view line : lines) common::FastPrint(con.pf, line, row++, kBoxTextCol, con.colours.window);
  const YesNo answer = YesNoInput(con);
  mvdisp::StoreScreen(con, mvdisp::kSlotDialog, 0, whole);
  return answer;
}

// System Control Menu items.
constexpr std::size_t kSystemItemWidth = 46;

std::string NodeText(int node) {
  return "node " + std::to_string(node);
}

// Each item's action: what it could not write, or nothing when it was not confirmed.
using ItemResult = std::optional<ActionResult>;

// The request is a template argument, so each instance is a plain function that fits
// SystemItem::run.
template <int (*request)(Console&, int)>
ItemResult OnCurrentNode(Console& con) {
  const int node = con.state.currentNode;
  // Outside 1..MaxNode nothing is requested, and the empty result keeps RunSystemControlItem from
  // logging an action.
  if (node < 1 || node > con.nodes.MaxNode()) return std::nullopt;
  return ActionResult::OnNode(node, request(con, node));
}

ItemResult SystemDownAfterLogoff(Console& con) {
  if (!ConfirmBox(con)) return std::nullopt;
  ActionResult result = DownAllAfterLogoff(con);
  MarkSystemDown(con, mvdisp::kBringingDownText);  // the key bar drawn after the menu says " Up "
  return result;
}

ItemResult SystemDownNow(Console& con) {
  if (!ConfirmBox(con)) return std::nullopt;
  return StartSystemDown(con);
}

// Sends its own request to the nodes, so it marks the system down itself, with the reboot text in
// place of the usual one.
ItemResult SystemDownAndReboot(Console& con) {
  if (!ConfirmBox(con)) return std::nullopt;
  ActionResult result = RebootAllNodes(con);
  MarkSystemDown(con, kSystemRebootText);
  return result;
}

// Asks for no confirmation, unlike the items that take the system down, so it always has a result
// to log.
ItemResult SystemBackUp(Console& con) {
  return BringSystemBackUp(con);
}

struct SystemItem {
  const char* text;
  bool everyNode;    // acts on every node, else on currentNode
  const char* done;  // for the log, after "Sysop: node 3 " or "Sysop: every node "
  ItemResult (*run)(Console&);
};

// The order is the numbering of the menu: item n is element n - 1. A new item needs
// kSystemMenuItems raised with it; a count above the entries given would leave null pointers at
// the end.
constexpr std::array<SystemItem, kSystemMenuItems> kSystemItems{{
    {"Down This node when user logs off", false, "down when its caller logs off",
     OnCurrentNode<NodeDownAfterLogoff>},
    {"Down This node NOW!", false, "down now", OnCurrentNode<NodeDownNow>},
    {"Down This node NOW! AND Reboot Node", false, "down now and marked for a reboot",
     OnCurrentNode<NodeDownAndReboot>},
    {"Bring entire system down as users log off", true, "down as its caller logs off", SystemDownAfterLogoff},
    {"Bring Entire system Down NOW!", true, "down now", SystemDownNow},
    {"Bring Entire system Down NOW! and reboot nodes", true, "down now and marked for a reboot",
     SystemDownAndReboot},
    {"Bring This Node Back up", false, "up", OnCurrentNode<NodeUp>},
    {"Bring All Downed Nodes Back up", true, "up", SystemBackUp},
}};

// Node flag menu items: "Toggle <name>" for these flags, then the total-calls reset.
constexpr std::size_t kFlagItemWidth = 22;

// In the menu's order, named by NodeFlagName.
constexpr std::array<int, kFlagMenuItems - 1> kFlagItems{
    mvfile::kFlagPagedDisplayed, mvfile::kFlagPrinterPresent, mvfile::kFlagPageAllowed,
    mvfile::kFlagBellEnable,     mvfile::kFlagKeyboardEnable, mvfile::kFlagScreenWrites,
    mvfile::kFlagEventNext,      mvfile::kFlagNextDown,       mvfile::kFlagLogoffCaller,
    mvfile::kFlagSysopNext,      mvfile::kFlagPagingSysop,    mvfile::kFlagSysopWindow,
    mvfile::kFlagLocalVga,       mvfile::kFlagNo300Baud,      mvfile::kFlagNo1200Baud,
    mvfile::kFlagNo2400Baud,
};

// Any value but 0 reads as set, which covers both the -1 of ToggleNodeFlag and the 1 of
// SetFlagOfAllNodes.
std::string FlagDone(int flag, int value) {
  return "flag " + std::string(mvfile::NodeFlagName(flag)) + (value != 0 ? " set on " : " cleared on ");
}

void ToggleNodeFlag(Console& con, int flag, int node) {
  // Has to come before con.nodes is indexed with node.
  if (node < 1 || node > con.nodes.MaxNode()) return;
  // The new value is worked out from the node model: 0 becomes -1, and anything else becomes 0.
  const int value = con.nodes[node].flag[static_cast<std::size_t>(flag)] == 0 ? -1 : 0;
  const int error = SetFlagWithDownFile(con, flag, value, node);
  LogAction(con, "Sysop: " + FlagDone(flag, value) + NodeText(node), ActionResult::OnNode(node, error));
}

// Sets one value on every node instead of turning each one over, so nodes that differed agree
// afterwards. A negative answer means cancelled here, and nothing is written or logged.
void SetFlagOfAllNodes(Console& con, int flag) {
  const int answer = FlagQuestion(con);
  if (answer < 0) return;
  const int last = mvfile::LastNodeInFile(con);
  ActionResult result = ActionResult::OnEveryNode();
  for (int n = 1; n <= last; ++n) result.Note(n, SetFlagWithDownFile(con, flag, answer, n));
  LogAction(con, "Sysop: " + FlagDone(flag, answer) + "every node", result);
}

void ResetTotalCalls(Console& con, bool allNodes) {
  if (!ConfirmBox(con)) return;
  const int first = allNodes ? 1 : con.state.currentNode;
  const int last = allNodes ? con.nodes.MaxNode() : con.state.currentNode;
  ActionResult result = allNodes ? ActionResult::OnEveryNode() : ActionResult{};
  // Both ends are held within 1..MaxNode. With currentNode 0 the range is 1 to 0, so no record is
  // touched.
  for (int n = std::max(first, 1); n <= std::min(last, con.nodes.MaxNode()); ++n) {
    // Record 1 is the system record, so node n is record n + 1: node 3 is record 4.
    result.Note(n, mvfile::UpdateNodeRecord(con, n + 1, [](mvfile::RecordSpan rec) {
                  mvfile::PutInt32(rec, mvfile::node_offset::kTotalCalls, 0);
                }));
  }
  LogAction(con,
            "Sysop: total calls of " + (allNodes ? std::string("every node") : NodeText(first)) + " reset",
            result);
}

// Keeps the order of the table, so choice n of the popup stands for element n - 1. The caller
// passes in how an item becomes its text, which lets both tables share this.
template <std::size_t N, typename Item, typename Text>
std::vector<std::string> MenuItems(const std::array<Item, N>& table, Text text, std::size_t width) {
  std::vector<std::string> items;
  for (const Item& item : table) items.push_back(common::Pad(text(item), width));
  return items;
}

}  // namespace

YesNo YesNoInput(Console& con) {
  common::FastPrint(con.pf, "Yes", kAnswerRow, kYesCol, con.colours.highlight);
  common::FastPrint(con.pf, " No", kAnswerRow, kNoCol, con.colours.highlight);
  const double start = Now(con);
  char answer = 0;
  // fabs keeps the time passed positive when the clock reading falls: from 86399 to 1 it gives
  // 86398, which ends the wait as unanswered, where a negative value would have drawn it out.
  for (double passed = 0; answer == 0 && passed < kYesNoSeconds; passed = std::fabs(Now(con) - start)) {
    answer = MouseAnswer(con);
    if (answer == 0) answer = KeyAnswer(con);
    // Waits only for what is left, so other keys and clicks do not extend the limit: after 1.5
    // seconds the wait is at most 3.5. An input that comes in wakes it, and the loop looks again.
    if (answer == 0) con.pf.WaitInput(kYesNoSeconds - passed);
  }
  YesNo result;
  result.yes = answer == 'Y' || answer == 'y';
  // N leaves both fields false, which is how a plain no differs from Escape or a timeout.
  result.cancelled = answer == 0 || answer == kEscape;
  return result;
}

bool ConfirmBox(Console& con) {
  return AskInBox(con, {"Are you Sure ?"}).yes;
}

int FlagQuestion(Console& con) {
  const YesNo a = AskInBox(con, {"Turn Flag on?", "*no turns off*"});
  // Tested first, because a cancelled answer also has yes false and would otherwise turn the flag
  // off.
  if (a.cancelled) return -1;
  return a.yes ? 1 : 0;
}

void RunSystemControlItem(Console& con, int item) {
  // Also the way out when no item was chosen, since SystemControlMenu then passes the 0 it started
  // with.
  if (item < 1 || item > kSystemMenuItems) return;
  const SystemItem& i = kSystemItems[static_cast<std::size_t>(item - 1)];
  // Put together before the action runs, so the log names the node that was current when the item
  // was chosen.
  const std::string who = i.everyNode ? "every node" : NodeText(con.state.currentNode);
  // Logged even when some nodes could not be written, as *result carries those; only an empty
  // result goes without a line.
  if (const ItemResult result = i.run(con)) LogAction(con, "Sysop: " + who + " " + i.done, *result);
}

console::Redraw SystemControlMenu(Console& con) {
  const std::vector<std::string> items = MenuItems(
      kSystemItems, [](const SystemItem& i) { return std::string(i.text); }, kSystemItemWidth);
  int choice = 0;
  mvdisp::PopupMenu(con, items, "System Control Menu", "Select Action", choice);
  RunSystemControlItem(con, choice);
  return console::Redraw::kRefresh;
}

console::Redraw NodeFlagMenu(Console& con, bool allNodes) {
  std::vector<std::string> items = MenuItems(
      kFlagItems, [](int flag) { return "Toggle " + std::string(mvfile::NodeFlagName(flag)); },
      kFlagItemWidth);
  items.push_back("Reset Node Total Calls");
  int choice = 0;
  mvdisp::PopupMenu(con, items, "", "Select Action To Take", choice);
  // Choices 1 to 16 are flags and 17 is the reset added above: choice 9 takes element 8,
  // kFlagLogoffCaller. A choice of 0 matches neither branch, so nothing is done.
  if (choice >= 1 && choice < kFlagMenuItems) {
    const int flag = kFlagItems[static_cast<std::size_t>(choice - 1)];
    if (allNodes)
      SetFlagOfAllNodes(con, flag);
    else
      ToggleNodeFlag(con, flag, con.state.currentNode);
  } else if (choice == kFlagMenuItems) {
    ResetTotalCalls(con, allNodes);
  }
  return console::Redraw::kRefresh;
}

int ResetSystemStats(Console& con) {
  // Date and time come from one reading, so the stamp cannot mix two days around midnight.
  const platform::Now now = con.pf.clock().Read();
  const int day = common::DateToDay(common::DateText(now.date));
  // The cast drops the fraction of a second: 45296.7 is stored as 45296.
  const mvfile::Stamp stamp{mvfile::StoredDay(day), static_cast<std::int32_t>(now.seconds)};
  return mvfile::UpdateNodeRecord(con, 1, [&stamp](mvfile::RecordSpan rec) {
    using namespace mvfile::system_offset;
    // The four period counts are 16 bits each and follow one another, so they lie at offsets 0, 2,
    // 4 and 6 from the first. The stamp goes into the same record update, which keeps the counts
    // and their reset time together.
    for (int i = 0; i < 4; ++i) mvfile::PutInt16(rec, kPeriodCount1 + 2 * static_cast<std::size_t>(i), 0);
    mvfile::PutStamp(rec, kPeriodResetStamp, stamp);
  });
}

console::Redraw ResetStatsKey(Console& con) {
  // When not confirmed, no counter has changed, so kView is returned in place of the kRefresh that
  // follows a reset.
  if (!ConfirmBox(con)) return console::Redraw::kView;
  const int error = ResetSystemStats(con);
  LogAction(con, "Sysop: system statistics reset", ActionResult::OnNode(0, error));  // 0: the system record
  return console::Redraw::kRefresh;  // the zeroed counters show at once
}

}  // namespace mvmon
