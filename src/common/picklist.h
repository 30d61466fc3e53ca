// A list of items in columns with one highlighted, moved by the arrow keys and the mouse.
// It returns on the first key that is not an arrow and on the mouse codes below; the caller
// decides what that key means and may enter the list again.
#pragma once

#include <span>
#include <string>

#include "platform/platform.h"

namespace common {

// Mouse results of PickList.
inline constexpr int kPickClickElsewhere = 1000;  // left button outside every item
inline constexpr int kPickRightButton = 1001;
inline constexpr int kPickMiddleButton = 1002;
inline constexpr int kPickDoubleClick = 1003;     // second left click on the same item
// A second click within this many clock ticks is a double click.
inline constexpr unsigned kDoubleClickTicks = 8;

struct PickLayout {
  int count = 0;  // items shown: the first count of the list
  int attrNormal = 7;
  int attrHigh = 112;
  int rowsPerCol = 1;
  int cols = 1;
  int gap = 0;  // blanks between columns; the column pitch is the first item's length + gap
  int row = 1;  // top-left cell of the list
  int col = 1;
};

struct PickResult {
  int key = 0;  // character code, minus an extended key's scan code, or a mouse code
  int row = 1;  // the mouse cell when the list returned
  int col = 1;
};

// cur and top are 1-based item numbers (item n is items[n - 1]): the highlighted item and
// the first one shown. Both are kept valid and updated.
PickResult PickList(platform::Platform& pf, std::span<const std::string> items, int& cur, int& top,
                    const PickLayout& layout);

}  // namespace common
