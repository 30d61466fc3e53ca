// The mouse as the DOS mouse driver presents it: a text cell (1-based), button bits
// (1 left, 2 right, 4 middle), a pointer that is shown or hidden, limits, and the text
// pointer shape (screen and cursor masks applied to the cell under the pointer).
#pragma once

#include <cstdint>

namespace platform {

inline constexpr int kLeftButton = 1;
inline constexpr int kRightButton = 2;
inline constexpr int kMiddleButton = 4;

struct MouseState {
  bool present = false;  // a pointing device can report (the terminal answers mouse reports)
  int col = 1;
  int row = 1;
  int buttons = 0;          // as last read by the program
  int pendingRelease = 0;   // released since the last read: kept down until read once
  int hideCount = 1;        // the driver's counter: the pointer shows at 0
  int minCol = 1, maxCol = 80, minRow = 1, maxRow = 25;
  std::uint16_t screenMask = 0x77FF;  // (cell & screenMask) ^ cursorMask, cell = attr << 8 | char
  std::uint16_t cursorMask = 0x7700;

  bool Visible() const { return present && hideCount <= 0; }
};

}  // namespace platform
