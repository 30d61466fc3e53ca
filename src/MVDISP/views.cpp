#include "MVDISP/views.h"

#include <algorithm>
#include <cstdlib>
#include <string>

#include "MVDISP/chat_window.h"
#include "MVDISP/frame.h"
#include "MVDISP/keybar.h"
#include "MVDISP/log_pane.h"
#include "MVDISP/node_row.h"
#include "MVDISP/saver.h"
#include "MVDISP/screens.h"
#include "common/format.h"
#include "common/screen.h"
#include "console/console.h"

namespace mvdisp {
namespace {

using common::FastPrint;
using common::Pad;

int NodeCount(const console::Console& con) {
  return con.nodes.MaxNode();
}

void ShowListRow(console::Console& con, int n, int row) {
  const mvfile::NodeEntry& e = con.nodes[n];
  const auto places = ListPlaces(con.state.frame);
  const NodeRow cells = ListRow(n, e.model, e, con.colours, con.settings.callerAlarm.on, e.stale, places);
  for (std::size_t c = 0; c < kListColumns; ++c)
    FastPrint(con.pf, cells[c].text, row, places[c].col, cells[c].attr);
}

// The frame's "more" mark below the list, only while there are nodes below it to scroll to.
void ShowMoreMark(console::Console& con, int nodes) {
  constexpr int kCol = 36, kAttr = 23;
  constexpr std::string_view kMore = " \x1F more \x1F ";
  const int rows = con.state.frame.listRows, row = kListFirstRow + rows;
  if (nodes > rows)
    FastPrint(con.pf, kMore, row, kCol, kAttr);
  else
    FastPrint(con.pf, std::string(kMore.size(), '\xC4'), row, kCol, mvinit::kListColour);
}

// The right end of the list's rows: the frame's last column but one.
int RowEnd(const console::Console& con) {
  return con.state.frame.width - 1;
}

// The node on the list's place `i` (1 at the top), the list wrapping round after the last.
void ShowListPlace(console::Console& con, int i) {
  const int n = NodeCount(con);
  // With 20 nodes and firstNode 18, place 5 gives 22, which wraps to node 2 and lands on screen
  // row 10.
  int node = con.state.firstNode + i - 1;
  if (node > n) node -= n;
  if (node >= 1 && node <= n) ShowListRow(con, node, i + kListFirstRow - 1);
}

// The bar over the node under the cursor; over a row of an earlier pass it keeps that row's
// grey, so a stale node never looks live.
void MarkCursorRow(console::Console& con) {
  const int row = con.state.cursorRow + kListFirstRow - 1;
  const int n = con.state.currentNode;
  const bool stale = n >= 1 && n <= NodeCount(con) && con.nodes[n].stale;
  common::PaintBox(con.pf, row, 2, row, RowEnd(con), stale ? con.colours.staleBar : con.colours.highlight);
}

void ShowNodeList(console::Console& con) {
  const int n = NodeCount(con);
  ShowMoreMark(con, n);
  for (int i = 1; i <= std::min(con.state.frame.listRows, n); ++i) ShowListPlace(con, i);
  MarkCursorRow(con);
  if (con.state.frame.logPaneCol != 0) ShowLogPane(con);
}

// A number's place: its field (col, width), the column its digits end at when they are
// right-aligned (0: they start at col), and the blank frame from firstCol to lastCol that
// a number too wide for its field may take, one blank short of the frame's texts. A number
// keeps its right edge while there is room to the left, then reaches right; one wider than
// all of it loses its separators. It is never cut.
struct NumberPlace {
  int row, col, width, digitsEnd, firstCol, lastCol;
};

std::string_view Digits(std::string_view text) {
  const std::size_t from = text.find_first_not_of(' ');
  if (from == std::string_view::npos) return {};
  return text.substr(from, text.find_last_not_of(' ') - from + 1);
}

void ShowNumber(console::Console& con, std::string_view text, const NumberPlace& p) {
  const int field = con.colours.field;
  FastPrint(con.pf, std::string(static_cast<std::size_t>(p.lastCol - p.firstCol + 1), ' '), p.row, p.firstCol,
            mvinit::kListColour);
  FastPrint(con.pf, std::string(static_cast<std::size_t>(p.width), ' '), p.row, p.col, field);
  const int room = p.lastCol - p.firstCol + 1;
  const std::string digits = common::FitNumber(Digits(text), static_cast<std::size_t>(room));
  const int length = static_cast<int>(digits.size());
  int start = p.digitsEnd != 0 ? p.digitsEnd - length + 1 : p.col;
  if (start + length - 1 > p.lastCol) start = p.lastCol - length + 1;
  FastPrint(con.pf, digits, p.row, std::max(start, p.firstCol), field);
}

void ShowStats(console::Console& con) {
  const mvfile::SystemStats& st = con.stats;
  const struct {
    const std::string& text;
    NumberPlace place;
  } counters[] = {{st.sysCounter1, {9, 32, 11, 41, 32, 48}}, {st.sysCounter4, {10, 34, 9, 41, 32, 48}},
                  {st.sysCounter3, {11, 34, 9, 41, 32, 48}}, {st.sysCounter2, {12, 34, 9, 41, 32, 48}},
                  {st.sysCounter5, {17, 29, 7, 35, 29, 46}}, {st.sysCounter8, {18, 29, 7, 35, 29, 46}},
                  {st.sysCounter7, {19, 29, 7, 35, 29, 46}}, {st.sysCounter6, {20, 29, 7, 35, 29, 46}}};
  for (const auto& c : counters) ShowNumber(con, c.text, c.place);
  FastPrint(con.pf, st.sysDate, 16, 27, con.colours.field);
  FastPrint(con.pf, st.sysTime, 16, 41, con.colours.field);
}

struct Place {
  int row, col;
};
// Where the detail view shows each flag; flag 6 is not shown.
constexpr Place kFlagPlaces[mvfile::kNodeFlagCount + 1] = {
    {0, 0},   {16, 20}, {17, 20}, {18, 20}, {19, 20}, {20, 20}, {0, 0},   {16, 48}, {17, 48}, {18, 48},
    {19, 48}, {16, 72}, {17, 72}, {18, 72}, {19, 72}, {20, 48}, {20, 72}, {21, 20}, {21, 48}, {21, 72}};

void ShowDetail(console::Console& con) {
  platform::Platform& pf = con.pf;
  const int n = con.state.currentNode;
  if (n < 1 || n > NodeCount(con)) return;
  const mvfile::NodeEntry& e = con.nodes[n];
  const int a = con.colours.field;
  const struct {
    const std::string& text;
    int row, col;
  } fields[] = {{e.statusText, 6, 34},    {e.chatText, 6, 57},   {e.activityText, 7, 34},
                {e.extraText, 7, 57},     {e.callerName, 9, 14}, {e.callerExtra, 9, 49},
                {e.secLevel, 10, 19},     {e.time1, 10, 43},     {e.date1, 10, 52},
                {e.speedText, 10, 67},    {e.time3, 11, 43},     {e.date3, 11, 52},
                {e.activityDesc, 13, 16}, {e.time2, 14, 17},     {e.date2, 14, 28}};
  FastPrint(pf, Pad(std::to_string(n), 3), 6, 9, a);
  FastPrint(pf, e.stale ? "(not current)" : "             ", 6, 12, mvinit::kListColour);
  for (const auto& f : fields) FastPrint(pf, f.text, f.row, f.col, a);
  ShowNumber(con, e.number1, {11, 23, 4, 0, 23, 32});
  ShowNumber(con, e.number2, {22, 20, 11, 27, 20, 38});
  for (int flag = 1; flag <= mvfile::kNodeFlagCount; ++flag) {
    const Place& p = kFlagPlaces[flag];
    if (p.row) FastPrint(pf, e.flag[static_cast<std::size_t>(flag)] ? "True " : "False", p.row, p.col, a);
  }
}

}  // namespace

void ShowView(console::Console& con) {
  // A help screen covers the view, and live values printed now would land on top of it.
  if (con.state.helpShown) return;
  DrawKeyBar(con);
  switch (con.state.viewMode) {
    case console::kViewNodeList:
      ShowNodeList(con);
      break;
    case console::kViewStats:
      ShowStats(con);
      break;
    case console::kViewDetail:
      ShowDetail(con);
      break;
    case console::kViewChat:
      DrawChatView(con);
      break;
    default:
      break;
  }
}

void StopSaver(console::Console& con) {
  // Has to come first: it puts the old screen back, which would otherwise cover the fresh texts
  // and values drawn below.
  Saver(con, false);
  con.state.SaverActive = false;
  // What came back is the screen of the saver's start: the frame's status texts and the
  // view may have changed since.
  if (con.state.viewMode != console::kViewConfig) ShowFrameTexts(con);
  ShowView(con);
}

void UnmarkRow(console::Console& con) {
  if (con.state.viewMode == console::kViewDetail) return;
  const int row = con.state.cursorRow + kListFirstRow - 1;
  common::PaintBox(con.pf, row, 2, row, RowEnd(con), mvinit::kListColour);
}

void FixCursor(Cursor& c, int n, int rows) {
  c.cursorRow = std::min(std::clamp(c.cursorRow, 1, rows), std::max(n, 1));
  if (c.currentNode < 1) c.currentNode += n;
  if (c.currentNode > n && n > rows) c.currentNode -= n;
  // A list that shrank (a reload with a smaller MAXNODE) keeps the cursor on a real node.
  c.currentNode = std::clamp(c.currentNode, 1, std::max(n, 1));
  c.firstNode =
      c.cursorRow <= c.currentNode ? c.currentNode - c.cursorRow + 1 : c.currentNode - c.cursorRow + 1 + n;
  c.firstNode = std::max(c.firstNode, 1);
}

Cursor MoveCursor(Cursor c, std::uint8_t scan, int n, int rows) {
  const bool shortList = n <= rows;
  switch (scan) {
    case platform::scan::kHome:
      c.cursorRow = 1;
      c.currentNode = 1;
      break;
    case platform::scan::kEnd:
      c.cursorRow = rows;
      c.currentNode = n;
      break;
    case platform::scan::kUp:
      --c.cursorRow;
      --c.currentNode;
      if (shortList && c.currentNode < 1) c.cursorRow = c.currentNode = n;
      break;
    case platform::scan::kDown:
      ++c.cursorRow;
      ++c.currentNode;
      if (shortList && c.currentNode > n) c.cursorRow = c.currentNode = 1;
      break;
    case platform::scan::kPgUp:
      c.cursorRow = 1;
      c.currentNode = shortList ? 1 : c.currentNode - (rows - 1);
      break;
    case platform::scan::kPgDn:
      c.cursorRow = rows;
      c.currentNode = shortList ? n : c.currentNode + (rows - 1);
      break;
    default:
      break;
  }
  return c;
}

static bool IsListKey(std::uint8_t scan) {
  static constexpr std::uint8_t kListKeys[] = {platform::scan::kHome, platform::scan::kEnd,
                                               platform::scan::kUp,   platform::scan::kDown,
                                               platform::scan::kPgUp, platform::scan::kPgDn};
  return std::find(std::begin(kListKeys), std::end(kListKeys), scan) != std::end(kListKeys);
}

console::Redraw CursorKey(console::Console& con, std::uint8_t scan) {
  console::ConsoleState& s = con.state;
  if (s.viewMode == console::kViewChat) return ChatScroll(con, con.chat.window, scan);
  const bool list = s.viewMode == console::kViewNodeList || s.viewMode == console::kViewDetail;
  if (!list || !IsListKey(scan)) return console::Redraw::kNothing;
  UnmarkRow(con);
  const int rows = s.listFrame.listRows;
  Cursor c = MoveCursor({s.cursorRow, s.currentNode, s.firstNode}, scan, NodeCount(con), rows);
  FixCursor(c, NodeCount(con), rows);
  const int leftRow = s.cursorRow;
  const bool samePage = s.viewMode == console::kViewNodeList && c.firstNode == s.firstNode;
  s.cursorRow = c.cursorRow;
  s.currentNode = c.currentNode;
  s.firstNode = c.firstNode;
  if (!samePage) return console::Redraw::kView;
  // Within the page only the two rows' marks change: the rest of the view stays as shown.
  ShowListPlace(con, leftRow);
  ShowListPlace(con, s.cursorRow);
  MarkCursorRow(con);
  return console::Redraw::kNothing;
}

}  // namespace mvdisp
