// The screen renderer: video memory to escape sequences, sending only what changed.
#include "platform/terminal_render.h"

#include <algorithm>
#include <cstring>
#include <sstream>
#include <utility>

#include "platform/cp437.h"
#include "platform/cp437_ascii.h"

namespace platform {
namespace {

// The PC numbers its colours blue-first (1 blue, 4 red), ANSI red-first.
constexpr int kAnsiColour[8] = {0, 4, 2, 6, 1, 5, 3, 7};
constexpr int kBlinkBit = 0x80;

void Number(std::string& out, int n) {
  char digits[12];
  int i = sizeof digits;
  unsigned v = n < 0 ? 0u - static_cast<unsigned>(n) : static_cast<unsigned>(n);
  do digits[--i] = static_cast<char>('0' + v % 10);
  while ((v /= 10) != 0);
  if (n < 0) digits[--i] = '-';
  out.append(digits + i, sizeof digits - static_cast<std::size_t>(i));
}

bool IsBlank(std::uint8_t ch) {
  return ch == 0x20 || ch == 0x00 || ch == 0xFF;
}

}  // namespace

void ScreenRenderer::SetSize(int cols, int rows) {
  if (cols == cols_ && rows == rows_) return;
  cols_ = cols;
  rows_ = rows;
  full_ = true;
  messageShown_ = false;
}

ScreenRenderer::ScreenRenderer(TerminalCaps caps) : caps_(std::move(caps)) {
  for (int attr = 0; attr < 256; ++attr) {
    const Sgr s = MakeSgr(static_cast<std::uint8_t>(attr));
    sgrOf_[static_cast<std::size_t>(attr)] = s;
    blankLook_[static_cast<std::size_t>(attr)] = s.underline || s.reverse ? kDrawsOnBlank : s.bg;
  }
}

ScreenRenderer::Sgr ScreenRenderer::MakeSgr(std::uint8_t attr) const {
  Sgr s;
  const int fg = attr & 7, bg = (attr >> 4) & 7;
  const bool bright = (attr & 8) != 0;
  s.blink = caps_.blink && (attr & kBlinkBit);
  if (!caps_.colour) {
    // As a monochrome adapter shows it: a background is reverse video, blue underline.
    s.bold = bright;
    s.reverse = bg != 0;
    s.underline = !s.reverse && fg == 1;
    return s;
  }
  s.fg = (bright && caps_.brightColours ? 90 : 30) + kAnsiColour[fg];
  s.bg = 40 + kAnsiColour[bg];
  s.bold = bright && !caps_.brightColours;
  return s;
}

void ScreenRenderer::Glyph(std::uint8_t ch, std::string& out) {
  if (caps_.charset == Charset::kUtf8) {
    if (ch >= 0x20 && ch < 0x7F)  // the code page's ASCII part
      out += static_cast<char>(ch);
    else
      out += Cp437ToUtf8(ch);
    return;
  }
  if (caps_.charset == Charset::kLineDrawing) {
    const char vt = Cp437ToAcs(ch);
    const char mapped = vt ? caps_.seq.acs[static_cast<unsigned char>(vt) & 0x7F] : 0;
    if (mapped) {
      LineDrawing(true, out);
      out += mapped;
      return;
    }
    LineDrawing(false, out);
  }
  out += Cp437ToAscii(ch);
}

void ScreenRenderer::LineDrawing(bool on, std::string& out) {
  if (lineDrawing_ == (on ? 1 : 0)) return;
  out += on ? caps_.seq.acsOn : caps_.seq.acsOff;
  lineDrawing_ = on ? 1 : 0;
}

void ScreenRenderer::CursorTo(int row, int col, std::string& out) const {
  if (!caps_.seq.ansiCursor && row >= 1 && row <= kScreenRows && col >= 1 && col <= kScreenCols &&
      caps_.seq.cup.size() == std::size_t{kScreenRows} * kScreenCols) {
    out += caps_.seq.cup[(row - 1) * kScreenCols + col - 1];
    return;
  }
  out += "\x1b[";
  if (row != 1 || col != 1) Number(out, row);
  if (col != 1) {
    out += ';';
    Number(out, col);
  }
  out += 'H';
}

// A terminal whose colours are not the ANSI ones: every change starts from sgr0.
void ScreenRenderer::SetAttrFromTable(const Sgr& want, std::string& out) {
  const TerminalSequences& q = caps_.seq;
  out += q.sgr0;
  lineDrawing_ = -1;  // sgr0 may leave the line-drawing set too
  if (want.fg >= 0) out += q.setaf[want.fg >= 90 ? want.fg - 90 + 8 : want.fg - 30];
  if (want.bg >= 0) out += q.setab[want.bg - 40];
  if (want.bold) out += q.bold;
  if (want.underline) out += q.underline;
  if (want.blink) out += q.blink;
  if (want.reverse) out += q.reverse;
}

void ScreenRenderer::SetAttr(std::uint8_t attr, std::string& out) {
  if (sgrKnown_ && attr == sgrAttr_) return;
  const Sgr& want = SgrOf(attr);
  if (sgrKnown_ && want == sgr_) {
    sgrAttr_ = attr;
    return;
  }
  if (!caps_.seq.ansiColour) {
    SetAttrFromTable(want, out);
    sgr_ = want;
    sgrAttr_ = attr;
    sgrKnown_ = true;
    return;
  }
  out += "\x1b[";
  bool first = true;
  auto add = [&](int n) {
    if (!first) out += ';';
    first = false;
    Number(out, n);
  };
  Sgr from = sgr_;
  // Bold, blink, underline and reverse can only be switched off all together.
  const bool reset = !sgrKnown_ || (from.bold && !want.bold) || (from.blink && !want.blink) ||
                     (from.underline && !want.underline) || (from.reverse && !want.reverse) ||
                     (want.fg < 0 && from.fg >= 0) || (want.bg < 0 && from.bg >= 0);
  if (reset) {
    add(0);
    from = Sgr{};
  }
  if (want.fg >= 0 && want.fg != from.fg) add(want.fg);
  if (want.bg >= 0 && want.bg != from.bg) add(want.bg);
  if (want.bold && !from.bold) add(1);
  if (want.underline && !from.underline) add(4);
  if (want.blink && !from.blink) add(5);
  if (want.reverse && !from.reverse) add(7);
  out += 'm';
  sgr_ = want;
  sgrAttr_ = attr;
  sgrKnown_ = true;
}

void ScreenRenderer::MoveTo(int row, int col, const std::vector<Cell>& want, std::string& out) {
  if (row == curRow_ && col == curCol_) return;
  if (row == curRow_ && curCol_ > 0 && col > curCol_ && caps_.seq.ansiCursor) {
    // A short gap of unchanged cells in the current colours is cheaper to write again.
    const int gap = col - curCol_;
    bool cheap = gap <= 3 && sgrKnown_ && lineDrawing_ != 1;
    for (int c = curCol_; cheap && c < col; ++c) {
      const Cell& cell = want[static_cast<std::size_t>((row - 1) * videoCols_ + c - 1)];
      cheap = cell.attr == sgrAttr_ && cell.ch >= 0x20 && cell.ch < 0x7F;
    }
    if (cheap) {
      for (int c = curCol_; c < col; ++c)
        out += static_cast<char>(want[static_cast<std::size_t>((row - 1) * videoCols_ + c - 1)].ch);
    } else {
      out += "\x1b[";
      if (gap > 1) Number(out, gap);
      out += 'C';
    }
  } else {
    CursorTo(row, col, out);
  }
  curRow_ = row;
  curCol_ = col;
}

// A blank shows only its background, unless underline or reverse draw on it.
bool ScreenRenderer::LooksSame(const Cell& shown, const Cell& want) const {
  if (shown == want) return true;
  if (!IsBlank(shown.ch) || !IsBlank(want.ch)) return false;
  const int look = blankLook_[shown.attr];
  return look != kDrawsOnBlank && look == blankLook_[want.attr];
}

std::string ScreenRenderer::TooSmallMessage() const {
  std::ostringstream text;
  text << "This console needs a terminal of at least " << kScreenCols << " columns and " << kScreenRows
       << " rows; this one has " << cols_ << " columns and " << rows_
       << " rows. Please make the window larger.";
  // Wrapped at blanks to the terminal's width.
  std::string out = caps_.seq.sgr0 + caps_.seq.clear;
  std::istringstream words(text.str());
  std::string word, line;
  int row = 1;
  const int width = cols_ > 0 ? cols_ : 1;
  auto flush = [&] {
    if (row <= rows_ || rows_ <= 0) {
      CursorTo(row, 1, out);
      out += line.substr(0, width);
    }
    ++row;
    line.clear();
  };
  while (words >> word) {
    if (!line.empty() && static_cast<int>(line.size() + 1 + word.size()) > width) flush();
    if (!line.empty()) line += ' ';
    line += word;
  }
  if (!line.empty()) flush();
  return out;
}

const std::string& ScreenRenderer::Draw(const VideoMemory& video, const MouseState& mouse) {
  std::string& out = out_;
  out.clear();
  if (TooSmall()) {
    if (!messageShown_) {
      out = TooSmallMessage();
      messageShown_ = true;
      sgrKnown_ = false;
      curRow_ = curCol_ = 0;
      cursorShown_ = -1;
      lineDrawing_ = -1;
    }
    full_ = true;  // the screen comes back whole once the window is large enough
    return out;
  }
  if (video.cols != videoCols_ || video.rows != videoRows_) {
    videoCols_ = video.cols;
    videoRows_ = video.rows;
    shown_.assign(video.cells.size(), Cell{});
    full_ = true;
  }
  // What each cell is to show: the mouse pointer applied, hidden in the blink's off phase;
  // video memory itself when neither applies.
  const bool pointer = mouse.Visible() && video.Inside(mouse.row, mouse.col);
  if (pointer || !caps_.blink) wanted_ = video.cells;
  const std::vector<Cell>& want = pointer || !caps_.blink ? wanted_ : video.cells;
  if (pointer) {
    Cell& c = wanted_[static_cast<std::size_t>((mouse.row - 1) * video.cols + mouse.col - 1)];
    const std::uint16_t word =
        static_cast<std::uint16_t>(((c.attr << 8 | c.ch) & mouse.screenMask) ^ mouse.cursorMask);
    c = {static_cast<std::uint8_t>(word & 0xFF), static_cast<std::uint8_t>(word >> 8)};
  }
  hasBlinking_ = false;
  // Only a terminal that cannot blink needs to know of blinking cells.
  if (!caps_.blink) {
    for (Cell& c : wanted_) {
      if (!(c.attr & kBlinkBit)) continue;
      hasBlinking_ = true;
      if (blinkHidden_) c.ch = ' ';
    }
  }
  if (full_) {
    out += caps_.seq.sgr0 + caps_.seq.clear;
    sgrKnown_ = false;
    curRow_ = curCol_ = 1;
    cursorShown_ = -1;
    lineDrawing_ = -1;
  }
  // A terminal made smaller than the screen shows its top-left part until the program fits
  // the screen to it again.
  const int rows = std::min(video.rows, rows_), cols = std::min(video.cols, cols_);
  const std::size_t rowBytes = static_cast<std::size_t>(cols) * sizeof(Cell);
  for (int row = 1; row <= rows; ++row) {
    // Most frames change a cell or two: a row shown exactly as wanted is passed over whole.
    const std::size_t first = static_cast<std::size_t>(row - 1) * static_cast<std::size_t>(video.cols);
    if (!full_ && std::memcmp(&shown_[first], &want[first], rowBytes) == 0) continue;
    for (int col = 1; col <= cols; ++col) {
      const std::size_t i = first + static_cast<std::size_t>(col - 1);
      const Cell w = want[i];
      if (!full_ && (shown_[i] == w || LooksSame(shown_[i], w))) continue;
      // The checks of the calls below made here first: in a run of changed cells in one
      // colour they find nothing to do.
      if (row != curRow_ || col != curCol_) MoveTo(row, col, want, out);
      if (!sgrKnown_ || w.attr != sgrAttr_) SetAttr(w.attr, out);
      if (caps_.charset == Charset::kUtf8 && w.ch >= 0x20 && w.ch < 0x7F)
        out += static_cast<char>(w.ch);
      else
        Glyph(w.ch, out);
      shown_[i] = w;
      // Past the last column terminals disagree on where the cursor is.
      if (++curCol_ > cols) curRow_ = curCol_ = 0;
    }
  }
  full_ = false;
  // Never left in the line-drawing set between frames: a signal or a program may come next.
  if (lineDrawing_ == 1) LineDrawing(false, out);
  const int visible = video.cursorVisible && video.Inside(video.cursorRow, video.cursorCol) &&
                              video.cursorRow <= rows && video.cursorCol <= cols
                          ? 1
                          : 0;
  if (visible) MoveTo(video.cursorRow, video.cursorCol, want, out);
  if (visible != cursorShown_) out += visible ? caps_.seq.showCursor : caps_.seq.hideCursor;
  cursorShown_ = visible;
  return out;
}

}  // namespace platform
