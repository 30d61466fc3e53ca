// Turns video memory into the bytes that update a terminal: it keeps a copy of what the
// terminal shows and sends only the cells that changed, with the fewest cursor moves and
// colour changes it can.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "platform/mouse.h"
#include "platform/video.h"

namespace platform {

// How the PC's characters reach the terminal: as UTF-8 glyphs, through the terminal's
// line-drawing set with ASCII for the rest, or as ASCII alone. One byte a cell in the
// last two, so the right border stays in column 80 whatever the locale.
enum class Charset { kUtf8, kLineDrawing, kAscii };

// The sequences that drive the terminal, from its terminfo entry. The defaults are the
// ANSI ones that every common terminal takes, and with them the renderer may combine
// attributes in one SGR and use short cursor moves.
struct TerminalSequences {
  bool ansiCursor = true;               // cup is CSI row;col H
  bool ansiColour = true;               // setaf/setab are SGR 30-37 (90-97) and 40-47
  std::vector<std::string> cup;         // when not ansiCursor: one per cell of 80x25, row by row
  std::array<std::string, 16> setaf{};  // when not ansiColour
  std::array<std::string, 8> setab{};
  std::string sgr0 = "\x1b[0m", bold = "\x1b[1m", blink = "\x1b[5m", underline = "\x1b[4m",
              reverse = "\x1b[7m";
  std::string clear = "\x1b[H\x1b[2J";
  std::string showCursor = "\x1b[?25h", hideCursor = "\x1b[?25l";
  std::string enterScreen = "\x1b[?1049h", leaveScreen = "\x1b[?1049l";  // smcup, rmcup
  std::string noWrap = "\x1b[?7l", wrap = "\x1b[?7h";                    // rmam, smam
  std::string acsOn, acsOff;                                             // smacs, rmacs
  std::array<char, 128> acs{};  // acsc: the terminal's character for each VT100 one, 0 none
};

struct TerminalCaps {
  bool colour = true;         // 8 colours or more; without, attributes become bold/underline/reverse
  bool brightColours = true;  // SGR 90-97 for the bright foregrounds; else bold
  bool blink = true;          // the terminal blinks SGR 5 itself; else a timer redraws
  Charset charset = Charset::kUtf8;
  TerminalSequences seq;
};

inline constexpr double kBlinkInterval = 0.5;  // seconds per phase of the timer blink

class ScreenRenderer {
 public:
  explicit ScreenRenderer(TerminalCaps caps = {});

  const TerminalCaps& caps() const { return caps_; }
  // The terminal's size; a change repaints everything. Below 80x25 only a message shows; a
  // terminal smaller than video memory shows its top-left part until the program fits it.
  void SetSize(int cols, int rows);
  int Cols() const { return cols_; }
  int Rows() const { return rows_; }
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

  // The bytes that make the terminal show video memory with the mouse pointer on it; valid
  // until the next call.
  const std::string& Draw(const VideoMemory& video, const MouseState& mouse);

 private:
  struct Sgr {
    int fg = -1, bg = -1;  // ANSI colour numbers; -1 the terminal's default
    bool bold = false, blink = false, underline = false, reverse = false;
    bool operator==(const Sgr&) const = default;
  };
  Sgr MakeSgr(std::uint8_t attr) const;
  const Sgr& SgrOf(std::uint8_t attr) const { return sgrOf_[attr]; }
  bool LooksSame(const Cell& shown, const Cell& want) const;
  void SetAttr(std::uint8_t attr, std::string& out);
  void MoveTo(int row, int col, const std::vector<Cell>& want, std::string& out);
  std::string TooSmallMessage() const;
  void Glyph(std::uint8_t ch, std::string& out);
  void LineDrawing(bool on, std::string& out);
  void CursorTo(int row, int col, std::string& out) const;
  void SetAttrFromTable(const Sgr& want, std::string& out);

  TerminalCaps caps_;
  // Per attribute, from the caps: its SGR, and what a blank in it shows (its background, or
  // kDrawsOnBlank when underline or reverse draw on it).
  static constexpr int kDrawsOnBlank = -2;
  std::array<Sgr, 256> sgrOf_{};
  std::array<int, 256> blankLook_{};
  std::string out_;  // the last frame's bytes, its buffer kept from frame to frame
  int cols_ = kScreenCols, rows_ = kScreenRows;
  bool full_ = true;
  bool messageShown_ = false;
  bool blinkHidden_ = false;
  bool hasBlinking_ = false;
  std::vector<Cell> shown_;            // what the terminal shows (after masks, blink)
  std::vector<Cell> wanted_;           // the frame with the pointer or the blink applied
  int videoCols_ = 0, videoRows_ = 0;  // the size of video memory last drawn
  int curRow_ = 0, curCol_ = 0;        // 0: unknown
  bool sgrKnown_ = false;
  std::uint8_t sgrAttr_ = 0;
  Sgr sgr_;
  int cursorShown_ = -1;  // -1 unknown
  int lineDrawing_ = -1;  // the line-drawing set is on (1), off (0), unknown (-1)
};

}  // namespace platform
