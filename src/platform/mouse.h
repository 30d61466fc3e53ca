// The mouse as the DOS mouse driver presents it: a text cell (1-based), button bits
// (1 left, 2 right, 4 middle), a pointer that is shown or hidden, limits, and the text
// pointer shape (screen and cursor masks applied to the cell under the pointer).
#pragma once

#include <cstdint>
#include <deque>

namespace platform {

inline constexpr int kLeftButton = 1;
inline constexpr int kRightButton = 2;
inline constexpr int kMiddleButton = 4;

// A button pressed: one per press, however soon it was let go, taken by one reader.
struct MousePress {
  int button = 0;  // one of the button bits
  int col = 1, row = 1;
  std::uint32_t ticks = 0;  // the clock's ticks when it arrived
};

struct MouseState {
  static constexpr std::size_t kPressLimit = 16;  // presses nobody takes: the oldest go

  bool present = false;   // a pointing device can report (the terminal answers mouse reports)
  bool reported = false;  // a report has come: until then the pointer's place is unknown
  int col = 1;
  int row = 1;
  int buttons = 0;  // held now
  std::deque<MousePress> presses;
  int hideCount = 1;  // the driver's counter: the pointer shows at 0
  int minCol = 1, maxCol = 80, minRow = 1, maxRow = 25;
  std::uint16_t screenMask = 0x77FF;  // (cell & screenMask) ^ cursorMask, cell = attr << 8 | char
  std::uint16_t cursorMask = 0x7700;

  bool Visible() const { return present && reported && hideCount <= 0; }
};

}  // namespace platform
