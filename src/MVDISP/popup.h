// Pop-up windows and menus: the screen under a window saved in one of three slots, framed
// windows with a shadow, and the centred command menu every console menu uses.
#pragma once

#include <span>
#include <string>
#include <string_view>

namespace console {
struct Console;
}
namespace platform {
class Platform;
}

namespace mvdisp {

// Screen store slots.
inline constexpr int kSlotDialog = 1;  // dialogs and the screen saver
inline constexpr int kSlotMenu = 2;    // PopupMenu
inline constexpr int kSlotEditor = 3;  // configuration editor
inline constexpr int kScreenSlots = 3;

inline constexpr int kShadowAttr = 8;
inline constexpr int kMenuTopRow = 8;
inline constexpr int kMenuMaxRows = 7;  // items shown at once
inline constexpr double kMenuMouseGuard = 0.5;

struct ScreenRect {
  int row1 = 1, col1 = 1, row2 = 25, col2 = 80;
};

// Saves the rectangle in saveSlot when that is not 0, else puts back what restoreSlot
// holds, where it was saved. row2 and col2 first grow by one (at most 25 and 80) so that a
// window's shadow is included; rect is changed accordingly. A slot number outside 1..3
// does nothing.
void StoreScreen(console::Console& con, int restoreSlot, int saveSlot, ScreenRect& rect);

// Blanks the rectangle in attr and frames it in style |style|; a style of 1 or more adds a
// shadow on the right and below where it stays within rows 1-23 and column 80.
void DrawWindow(platform::Platform& pf, int row1, int col1, int row2, int col2, int style, int attr);

// Shows items (item 1 is items[0]) in a centred box, as wide as the longest of item 1, the
// title and the prompt, with the title on the top line and the prompt under a separator,
// and sets choice to the item picked, or 0 when the sysop backed out. An empty list returns
// at once and leaves choice.
void PopupMenu(console::Console& con, std::span<const std::string> items, std::string_view title,
               std::string_view prompt, int& choice);

}  // namespace mvdisp
