// The pick list: draws the visible page, moves the highlight, and turns clicks into codes.
#include "common/picklist.h"

#include <algorithm>
#include <cstdint>

#include "common/input.h"
#include "common/screen.h"

namespace common {
namespace {

using platform::scan::kDown;
using platform::scan::kLeft;
using platform::scan::kRight;
using platform::scan::kUp;

// The page is filled column by column: rows items down, then the next column, pitch cells further
// right. Width is the first item's length and serves for every column.
struct Geometry {
  int count, rows, cols, pitch, width;
  int Page() const { return rows * cols; }
};

Geometry MakeGeometry(std::span<const std::string> items, const PickLayout& l) {
  Geometry g;
  // Keeps count within the list, since Draw indexes items by numbers up to count.
  g.count = std::clamp(l.count, 0, static_cast<int>(items.size()));
  // No more rows and columns than the screen could show.
  g.rows = std::clamp(l.rowsPerCol, 1, platform::kScreenRows);
  g.cols = std::clamp(l.cols, 1, platform::kScreenCols);
  g.width =
      items.empty() ? 0 : static_cast<int>(std::min<std::size_t>(items[0].size(), platform::kScreenCols));
  // A negative gap may pull columns together, but the pitch stays at least 1 because ItemAt
  // divides by it. Width 10 and gap 2 give a pitch of 12.
  g.pitch = std::max(g.width + std::clamp(l.gap, -g.width, platform::kScreenCols), 1);
  return g;
}

// Scrolls by whole columns until cur is on the page.
void Normalise(const Geometry& g, int& cur, int& top) {
  // Needs a count of at least 1, or the clamp bounds would be inverted; PickList handles the empty
  // list before calling. With 5 rows and 2 columns, cur 11 and top 1 move top to 6.
  cur = std::clamp(cur, 1, g.count);
  top = std::clamp(top, 1, g.count);
  while (cur < top) top = std::max(top - g.rows, 1);
  while (cur >= top + g.Page()) top += g.rows;
}

void Draw(platform::Platform& pf, std::span<const std::string> items, const Geometry& g, int cur, int top,
          const PickLayout& l) {
  const std::string blank(static_cast<std::size_t>(g.width), ' ');
  for (int slot = 0; slot < g.Page(); ++slot) {
    const int item = top + slot;
    const long row = l.row + slot % g.rows;
    const long col = l.col + static_cast<long>(slot / g.rows) * g.pitch;
    // Skips slots past the bottom or right edge; FastPrint cuts what falls off the other edges.
    if (row > pf.video.rows || col > pf.video.cols) continue;
    // Slots after the last item are painted blank, to wipe what a fuller page left there.
    const std::string& text = item <= g.count ? items[item - 1] : blank;
    FastPrint(pf, text, static_cast<int>(row), static_cast<int>(col),
              item == cur ? l.attrHigh : l.attrNormal);
  }
}

// The item under a screen cell, 0 when none.
int ItemAt(const Geometry& g, int top, const PickLayout& l, int row, int col) {
  // The reverse of Draw's placement. With the list at (1, 1), 5 rows, width 10, pitch 12 and top
  // 1, a click at row 3, column 14 gives dr 2 and dc 13, so column 1 and item 1 + 5 + 2 = 8.
  const long dr = static_cast<long>(row) - l.row;
  const long dc = static_cast<long>(col) - l.col;
  if (dr < 0 || dr >= g.rows || dc < 0) return 0;
  const long column = dc / g.pitch;
  // The blanks between two columns belong to no item.
  if (column >= g.cols || dc % g.pitch >= g.width) return 0;
  const long item = top + column * g.rows + dr;
  return item <= g.count ? static_cast<int>(item) : 0;
}

// Applies an arrow key; false for any other key.
bool Move(const Geometry& g, platform::Key key, int& cur) {
  // A key that carries a character is not an arrow, even if its scan code matches one.
  if (key.ascii != 0) return false;
  switch (key.scan) {
    case kUp:
      cur = std::max(cur - 1, 1);
      return true;
    case kDown:
      cur = std::min(cur + 1, g.count);
      return true;
    case kLeft:
      // Left and right move by a whole column and stop at the ends of the list: from item 3 with 5
      // rows, left goes to item 1.
      cur = std::max(cur - g.rows, 1);
      return true;
    case kRight:
      cur = std::min(cur + g.rows, g.count);
      return true;
    default:
      return false;
  }
}

// The longest single wait for input; the loop simply waits again.
constexpr double kIdleWait = 3600;

// Item 0 stands for no click yet; it can't match a real item, as those start at 1.
struct LastClick {
  int item = 0;
  std::uint32_t tick = 0;
};

// Works across one midnight: from 3 ticks before the restart to tick 2 gives 5.
std::uint32_t TicksBetween(std::uint32_t from, std::uint32_t to) {
  constexpr auto kTicksPerDay =
      static_cast<std::uint32_t>(platform::kSecondsPerDay * platform::kTicksPerSecond);
  return to >= from ? to - from : to + kTicksPerDay - from;  // the count restarts at midnight
}

}  // namespace

PickResult PickList(platform::Platform& pf, std::span<const std::string> items, int& cur, int& top,
                    const PickLayout& layout) {
  const Geometry g = MakeGeometry(items, layout);
  PickResult result;
  LastClick last;
  // With nothing to highlight, the first key of any kind is returned, arrows included, and the
  // mouse cell stays at (1, 1).
  if (g.count == 0) {
    cur = top = 0;
    result.key = KeyCode(ReadKey(pf));
    return result;
  }
  for (;;) {
    // Runs on every pass, because the caller, an arrow key or a click may have changed cur, and
    // Draw needs a valid top.
    Normalise(g, cur, top);
    Draw(pf, items, g, cur, top, layout);
    platform::Key key;
    if (pf.keys.Get(key)) {
      if (Move(g, key, cur)) continue;
      const platform::MouseReading m = MouseStatus(pf);
      result = {KeyCode(key), m.row, m.col};
      return result;
    }
    platform::MousePress press;
    // Clicks are looked at only once no key is waiting; with neither, the loop sleeps until input
    // comes and then redraws.
    if (!TakeClick(pf, press)) {
      pf.WaitInput(kIdleWait);
      continue;
    }
    result.row = press.row;
    result.col = press.col;
    if (press.button == platform::kRightButton) {
      result.key = kPickRightButton;
      return result;
    }
    if (press.button == platform::kMiddleButton) {
      result.key = kPickMiddleButton;
      return result;
    }
    const int item = ItemAt(g, top, layout, press.row, press.col);
    if (item == 0) {
      result.key = kPickClickElsewhere;
      return result;
    }
    // Set before the double-click test, so the caller finds the clicked item in cur when the list
    // returns.
    cur = item;
    if (item == last.item && TicksBetween(last.tick, press.ticks) <= kDoubleClickTicks) {
      result.key = kPickDoubleClick;
      return result;
    }
    // A click that was too late or on another item becomes the first of a possible new pair. The
    // record is local, so a pair can't span two calls of PickList.
    last = {item, press.ticks};
  }
}

}  // namespace common
