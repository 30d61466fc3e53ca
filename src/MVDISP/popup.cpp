// The screen store, framed windows and the command menu.
#include "MVDISP/popup.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "MVCURSOR/regions.h"
#include "common/picklist.h"
#include "common/screen.h"
#include "console/console.h"

namespace mvdisp {
namespace {

using console::Console;

constexpr int kEnterCode = 13;
constexpr int kEscapeCode = 27;
constexpr std::size_t kMenuMaxWidth = 75;  // the widest box that stays inside columns 1-80

// Where a menu of n items of width w stands.
struct MenuBox {
  int n = 0, rows = 0, width = 0, left = 0, right = 0;
  int SeparatorRow() const { return rows + 9; }
  int PromptRow() const { return rows + 10; }
  int BottomRow() const { return rows + 11; }
  int ItemCol() const { return left + 2; }
};

// The box is as wide as its widest line, the title and the prompt included (a short list
// such as "No Caller's Chat Status" would leave them running over the frame), and no wider
// than the screen holds.
// Centred over the frame: a wider one moves it right by half its extra columns.
MenuBox MakeMenuBox(std::span<const std::string> items, std::string_view title, std::string_view prompt,
                    const console::Frame& frame) {
  const int shift = (frame.width - platform::kScreenCols) / 2;
  MenuBox b;
  b.n = static_cast<int>(items.size());
  b.rows = std::min(b.n, kMenuMaxRows);
  b.width =
      static_cast<int>(std::min({std::max({items[0].size(), title.size(), prompt.size()}), kMenuMaxWidth}));
  b.left = 39 - b.width / 2 + shift;
  b.right = b.width / 2 + 43 + shift;
  return b;
}

void DrawMenuBox(Console& con, const MenuBox& b, std::string_view title, std::string_view prompt, int attr) {
  mvcursor::MousePointer(con, false);
  DrawWindow(con.pf, kMenuTopRow, b.left, b.BottomRow(), b.right, common::kBoxSingle, attr);
  common::FastPrint(con.pf, title, kMenuTopRow, b.left + 2, attr);
  const std::string separator =
      "\xC3" + std::string(static_cast<std::size_t>(2 * (b.width / 2) + 3), '\xC4') + "\xB4";
  common::FastPrint(con.pf, separator, b.SeparatorRow(), b.left, attr);
  common::FastPrint(con.pf, prompt, b.PromptRow(), b.left + 1, attr);
  mvcursor::MousePointer(con, true);
}

enum class MenuEnd { kOpen, kEnter, kEscape };

struct MenuPosition {
  int cur = 1;  // highlighted item
  int top = 1;  // first item shown
};

// A left click off the items pages the list when it lands on the title or separator line
// within the items' columns.
void PageByClick(const MenuBox& b, const common::PickResult& r, MenuPosition& pos) {
  if (b.n <= kMenuMaxRows || r.col < b.ItemCol() || r.col > b.left + b.width) return;
  if (r.row == b.SeparatorRow()) {
    if (pos.top + kMenuMaxRows <= b.n)
      pos.cur = pos.top = pos.top + kMenuMaxRows;
    else
      pos.cur = b.n;  // past the end the last page stays
  } else if (r.row == kMenuTopRow) {
    pos.cur = pos.top = std::max(pos.top - kMenuMaxRows, 1);
  }
}

MenuEnd MouseCode(Console& con, const MenuBox& b, const common::PickResult& r, MenuPosition& pos) {
  double& last = con.state.lastMenuMouseTime;
  if (std::fabs(Now(con) - last) <= kMenuMouseGuard) return MenuEnd::kOpen;
  last = Now(con);
  switch (r.key) {
    case common::kPickClickElsewhere:
      PageByClick(b, r, pos);
      return MenuEnd::kOpen;
    case common::kPickDoubleClick:
      return MenuEnd::kEnter;
    case common::kPickRightButton:
    case common::kPickMiddleButton:
      return MenuEnd::kEscape;
    default:
      return MenuEnd::kOpen;
  }
}

// Every item at the box's width, so a page never shows the tail of a longer one.
std::vector<std::string> ItemsAtWidth(std::span<const std::string> items, int width) {
  std::vector<std::string> out;
  out.reserve(items.size());
  for (const std::string& item : items) {
    std::string s = item.substr(0, static_cast<std::size_t>(width));
    s.resize(static_cast<std::size_t>(width), ' ');
    out.push_back(std::move(s));
  }
  return out;
}

}  // namespace

void StoreScreen(Console& con, int restoreSlot, int saveSlot, ScreenRect& rect) {
  rect.row2 = std::min(rect.row2 + 1, con.pf.video.rows);
  rect.col2 = std::min(rect.col2 + 1, con.pf.video.cols);
  const int slot = saveSlot != 0 ? saveSlot : restoreSlot;
  if (slot < 1 || slot > kScreenSlots) return;
  console::SavedScreen& saved = con.state.screenSlots[static_cast<std::size_t>(slot - 1)];
  mvcursor::MousePointer(con, false);
  if (saveSlot != 0) {
    saved.cells.reserve(con.pf.video.cells.size());
    common::SaveBox(con.pf, rect.row1, rect.col1, rect.row2, rect.col2, saved.cells);
    saved.row1 = rect.row1;
    saved.col1 = rect.col1;
    saved.row2 = rect.row2;
    saved.col2 = rect.col2;
  } else {
    // The cells go back where they were saved: the caller's rectangle has grown once more
    // since, and a wider one would shift every row.
    common::RestoreBox(con.pf, saved.row1, saved.col1, saved.row2, saved.col2, saved.cells);
  }
  mvcursor::MousePointer(con, true);
}

void DrawWindow(platform::Platform& pf, int row1, int col1, int row2, int col2, int style, int attr) {
  common::ClearBox(pf, row1, col1, row2, col2, attr);
  common::DrawBox(pf, row1, col1, row2, col2, std::abs(style), attr);
  if (style < 1) return;
  // The last two rows hold the key bar and the hints.
  const int lastRow = pf.video.rows - 2, lastCol = pf.video.cols;
  if (row1 + 1 <= lastRow && row2 + 1 <= lastRow && col2 + 1 <= lastCol)
    common::PaintBox(pf, row1 + 1, col2 + 1, row2 + 1, col2 + 1, kShadowAttr);
  if (row2 + 1 <= lastRow && col1 + 1 <= lastCol)
    common::PaintBox(pf, row2 + 1, col1 + 1, row2 + 1, col2, kShadowAttr);
}

void PopupMenu(Console& con, std::span<const std::string> items, std::string_view title,
               std::string_view prompt, int& choice) {
  if (items.empty()) return;
  ScreenRect whole;
  StoreScreen(con, 0, kSlotMenu, whole);
  const MenuBox box = MakeMenuBox(items, title, prompt, con.state.frame);
  const int menuColour =
      con.state.viewMode == console::kViewNodeList ? con.colours.field : con.colours.window;
  DrawMenuBox(con, box, title, prompt, menuColour);

  const std::vector<std::string> shown = ItemsAtWidth(items, box.width);
  common::PickLayout layout;
  layout.count = box.n;
  layout.attrNormal = menuColour;
  layout.attrHigh = con.colours.highlight;
  layout.rowsPerCol = box.rows;
  layout.row = kMenuTopRow + 1;
  layout.col = box.ItemCol();
  MenuPosition pos;
  MenuEnd end = MenuEnd::kOpen;
  while (end == MenuEnd::kOpen) {
    const common::PickResult r = common::PickList(con.pf, shown, pos.cur, pos.top, layout);
    if (r.key >= common::kPickClickElsewhere)
      end = MouseCode(con, box, r, pos);
    else if (r.key == kEnterCode)
      end = MenuEnd::kEnter;
    else if (r.key == kEscapeCode)
      end = MenuEnd::kEscape;
  }

  StoreScreen(con, kSlotMenu, 0, whole);
  choice = end == MenuEnd::kEnter ? pos.cur : 0;
  con.state.LastActivityTime = Now(con);
  console::RefreshSoon(con);
}

}  // namespace mvdisp
