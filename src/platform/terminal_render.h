// Turns video memory into the bytes that update a terminal: it keeps a copy of what the
// terminal shows and sends only the cells that changed, with the fewest cursor moves and
// colour changes it can.
#pragma once

#include <array>
#include <string>

#include "platform/mouse.h"
#include "platform/video.h"

namespace platform {

struct TerminalCaps {
  bool colour = true;         // 8 colours or more; without, attributes become bold/underline/reverse
  bool brightColours = true;  // SGR 90-97 for the bright foregrounds; else bold
  bool blink = true;          // the terminal blinks SGR 5 itself; else a timer redraws
};

inline constexpr double kBlinkInterval = 0.5;  // seconds per phase of the timer blink

class ScreenRenderer {
 public:
  explicit ScreenRenderer(TerminalCaps caps = {}) : caps_(caps) {}

  const TerminalCaps& caps() const { return caps_; }
  // The terminal's size; a change repaints everything. Below 80x25 only a message shows.
  void SetSize(int cols, int rows);
  bool TooSmall() const { return cols_ < kScreenCols || rows_ < kScreenRows; }
  // The terminal's content is unknown (after another program had it): repaint everything.
  void Invalidate() {
    full_ = true;
    messageShown_ = false;
  }
  // The phase of the timer blink: blinking cells show blank while hidden.
  void SetBlinkHidden(bool hidden) { blinkHidden_ = hidden; }
  // True when the last frame had blinking cells that only the timer can blink.
  bool NeedsBlinkTimer() const { return !caps_.blink && hasBlinking_; }

  // The bytes that make the terminal show video memory with the mouse pointer on it.
  std::string Draw(const VideoMemory& video, const MouseState& mouse);

 private:
  struct Sgr {
    int fg = -1, bg = -1;  // ANSI colour numbers; -1 the terminal's default
    bool bold = false, blink = false, underline = false, reverse = false;
    bool operator==(const Sgr&) const = default;
  };
  Sgr SgrOf(std::uint8_t attr) const;
  void SetAttr(std::uint8_t attr, std::string& out);
  void MoveTo(int row, int col, const std::array<Cell, kScreenRows * kScreenCols>& want, std::string& out);
  std::string TooSmallMessage() const;

  TerminalCaps caps_;
  int cols_ = kScreenCols, rows_ = kScreenRows;
  bool full_ = true;
  bool messageShown_ = false;
  bool blinkHidden_ = false;
  bool hasBlinking_ = false;
  std::array<Cell, kScreenRows * kScreenCols> shown_{};  // what the terminal shows (after masks, blink)
  int curRow_ = 0, curCol_ = 0;                          // 0: unknown
  bool sgrKnown_ = false;
  std::uint8_t sgrAttr_ = 0;
  Sgr sgr_;
  int cursorShown_ = -1;  // -1 unknown
};

}  // namespace platform
