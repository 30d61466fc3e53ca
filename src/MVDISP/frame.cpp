/*
 * Sizes video memory to the terminal and draws the library's screens grown to fill it. FitScreen
 * has to run first, because WantedFrame reads the size it left in con.pf.video. ShowFrameScreen
 * loads a screen, gets its frame from WantedFrame and its plan from PlanFor, and has StretchScreen
 * build the larger copy. The frame it hands back describes what was drawn, so ListPlaces can place
 * the columns by it.
 */
#include "MVDISP/frame.h"

#include <algorithm>

#include "MVDISP/chat_window.h"
#include "common/screen.h"

namespace mvdisp {
namespace {

using console::Frame;
using console::kListFirstRow;
using console::kListRows;
using platform::Cell;

// The rows of the classic node list: its table from the border over its heads to the one
// under the list, and the band of node rows.
constexpr int kTableFirst = 3, kTableLast = kListFirstRow + kListRows;
constexpr int kChatBandLast = 20;
constexpr int kViewerBandLast = 23;

// HasShape asks this of a separator's column on every table row, border rows included; one
// character outside the set and the screen is not stretched at all.
bool IsVerticalLine(std::uint8_t ch) {
  static constexpr std::uint8_t kLines[] = {0xB3, 0xBA, 0xC1, 0xC2, 0xC5, 0xCA, 0xCB,
                                            0xCE, 0xCF, 0xD0, 0xD1, 0xD2, 0xD7, 0xD8};
  return std::ranges::find(kLines, ch) != std::end(kLines);
}

bool HasShape(const common::SlbScreen& s, const StretchPlan& p) {
  if (s.row != 1 || s.col != 1 || s.width != platform::kScreenCols || s.height != platform::kScreenRows)
    return false;
  const auto row = [&s](int r) { return s.cells.begin() + (r - 1) * s.width; };
  for (int r = p.bandFirst + 1; r <= p.bandLast; ++r)
    if (!std::equal(row(r), row(r) + s.width, row(p.bandFirst))) return false;
  for (const StretchPlan::Widening& w : p.widenings) {
    // A separator that gains nothing is left as it is, so it need not be a line. Column 1 is
    // refused because WidenRow copies the cell to the left.
    if (w.extra == 0) continue;
    for (int r = p.tableFirst; r <= p.tableLast; ++r)
      if (w.col < 2 || w.col > s.width || !IsVerticalLine(row(r)[w.col - 1].ch)) return false;
  }
  return true;
}

// One row of the screen, widened.
void WidenRow(const Cell* from, int width, bool table, const StretchPlan& p, std::vector<Cell>& out) {
  // Rows outside the table must gain the same total as the table rows, or the cells, stored as one
  // run, would slip sideways from there on.
  int extraAll = 0;
  for (const StretchPlan::Widening& w : p.widenings) extraAll += w.extra;
  for (int c = 1; c <= width; ++c) {
    // The copies go in ahead of the separator: with 6 extra at column 51, column 50 appears 7
    // times and then comes the line.
    if (table) {
      for (const StretchPlan::Widening& w : p.widenings)
        if (w.col == c && w.extra > 0) out.insert(out.end(), static_cast<std::size_t>(w.extra), from[c - 2]);
    } else if (c == width) {
      out.insert(out.end(), static_cast<std::size_t>(extraAll), from[c - 2]);
    }
    out.push_back(from[c - 1]);
  }
}

StretchPlan NodeListPlan(const Frame& f) {
  const auto& classic = kListPlaces;
  StretchPlan p{kListFirstRow, kListFirstRow + kListRows - 1, f.Extra(), kTableFirst, kTableLast, {}};
  // The separators stand just past the two columns, at 32 + 19 = 51 and 52 + 17 = 69.
  p.widenings = {{classic[kColName].col + classic[kColName].width, f.nameWidth - classic[kColName].width},
                 {classic[kColFrom].col + classic[kColFrom].width, f.fromWidth - classic[kColFrom].width}};
  return p;
}

std::optional<StretchPlan> PlanFor(std::string_view name, const Frame& f) {
  if (name == "MVMON") return NodeListPlan(f);
  // Rows count from 1, so a table from 0 to 0 matches none; this screen grows only in height.
  if (name == "CHAT") return StretchPlan{kChatFirstRow, kChatBandLast, f.Extra(), 0, 0, {}};
  if (name == "ACTIVITY") return StretchPlan{6, kViewerBandLast, f.Extra(), 0, 0, {}};
  return std::nullopt;
}

bool LoadScreen(console::Console& con, std::string_view name, common::SlbScreen& out) {
  for (const std::string& file : con.pf.AssetPaths("MVMON.SLB"))
    if (common::SlbLoadFile(con.pf, con.state.screenLibraries[file], file, name, out) == common::kSlbOk)
      return true;
  return false;
}

}  // namespace

std::optional<common::SlbScreen> StretchScreen(const common::SlbScreen& s, const StretchPlan& p) {
  if (!HasShape(s, p)) return std::nullopt;
  common::SlbScreen out{s.row, s.col, s.width, s.height + p.extraRows, {}};
  for (const StretchPlan::Widening& w : p.widenings) out.width += w.extra;
  out.cells.reserve(static_cast<std::size_t>(out.width) * static_cast<std::size_t>(out.height));
  for (int r = 1; r <= s.height; ++r) {
    const Cell* from = &s.cells[static_cast<std::size_t>(r - 1) * static_cast<std::size_t>(s.width)];
    const bool table = r >= p.tableFirst && r <= p.tableLast;
    // With 10 extra rows the band's last row is written 11 times and the rows below it move down
    // by 10.
    const int copies = r == p.bandLast ? 1 + p.extraRows : 1;
    for (int k = 0; k < copies; ++k) WidenRow(from, s.width, table, p, out.cells);
  }
  return out;
}

std::array<ColumnPlace, kListColumns> ListPlaces(const Frame& f) {
  std::array<ColumnPlace, kListColumns> places = kListPlaces;
  const int nameExtra = f.nameWidth - places[kColName].width;
  places[kColName].width = f.nameWidth;
  places[kColFrom].col += nameExtra;
  places[kColFrom].width = f.fromWidth;
  // The From width was overwritten just above, so the classic one is read from kListPlaces. With
  // name at 25 and From at 20, level moves to 70 + 6 + 3 = 79.
  places[kColLevel].col += nameExtra + f.fromWidth - kListPlaces[kColFrom].width;
  return places;
}

Frame WantedFrame(const console::Console& con, std::string_view name) {
  const platform::VideoMemory& v = con.pf.video;
  Frame f;
  if (name != "MVMON" && name != "CHAT" && name != "ACTIVITY") return f;
  f.rows = v.rows;
  if (name != "MVMON") return f;
  f.listRows = kListRows + f.Extra();
  const bool pane = v.cols >= kLogPaneFromCols || con.state.screenOptions.logBeside;
  const int widest =
      platform::kScreenCols + (kWholeNameWidth - f.nameWidth) + (kWholeFromWidth - f.fromWidth);
  // With a pane wanted, the list may take only what leaves the pane its 40 columns. If name and
  // From start at 19 and 17, 128 columns with logBeside give room for 88: 6 extra go to name, 2 to
  // From.
  const int room = pane ? std::min(widest, v.cols - kLogPaneMinWidth) : std::min(widest, v.cols);
  const int extra = std::max(room - platform::kScreenCols, 0);
  const int nameExtra = std::min(extra, kWholeNameWidth - f.nameWidth);
  f.nameWidth += nameExtra;
  f.fromWidth += extra - nameExtra;
  f.width += extra;
  // Tested again because extra stops at 0: at 100 columns with logBeside the list stays at 80,
  // only 20 are left, and no pane is set.
  if (pane && v.cols - f.width >= kLogPaneMinWidth) f.logPaneCol = f.width + 1;
  return f;
}

bool ShowFrameScreen(console::Console& con, std::string_view name, Frame& frame) {
  common::SlbScreen screen;
  if (!LoadScreen(con, name, screen)) return false;
  frame = WantedFrame(con, name);
  const std::optional<StretchPlan> plan = PlanFor(name, frame);
  std::optional<common::SlbScreen> stretched;
  if (plan && (plan->extraRows > 0 || frame.width > platform::kScreenCols))
    stretched = StretchScreen(screen, *plan);
  if (stretched) {
    screen = std::move(*stretched);
  } else {
    // The classic frame, with the log pane still beside it where there is room.
    const bool pane = frame.logPaneCol != 0;
    // Reset in full, or the columns would be placed for a wider screen than the one drawn. The
    // pane still fits, since it had room beside a frame at least this wide.
    frame = Frame{};
    if (pane) frame.logPaneCol = platform::kScreenCols + 1;
  }
  const platform::VideoMemory& v = con.pf.video;
  if (screen.width < v.cols || screen.height < v.rows) common::ClearBox(con.pf, 1, 1, v.rows, v.cols, 7);
  common::SlbDraw(con.pf.video, screen, 0, 0);
  return true;
}

bool FitScreen(console::Console& con) {
  int cols = 0, rows = 0;
  con.pf.terminal().Size(cols, rows);
  const console::ScreenOptions& o = con.state.screenOptions;
  // The lower bound wins over both limits: a 70-column terminal still gets 80.
  cols = std::clamp(std::min(cols, o.maxCols), platform::kScreenCols, platform::kMaxScreenCols);
  rows = std::clamp(std::min(rows, o.maxRows), platform::kScreenRows, platform::kMaxScreenRows);
  platform::VideoMemory& v = con.pf.video;
  if (cols == v.cols && rows == v.rows) return false;
  v.Resize(cols, rows);
  return true;
}

}  // namespace mvdisp
