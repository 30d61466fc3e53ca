// The renderer's output: what a change costs, how attributes and glyphs are sent.
#include <gtest/gtest.h>

#include <string>

#include "platform/cp437.h"
#include "platform/cp437_ascii.h"
#include "platform/terminal_render.h"

namespace platform {
namespace {

struct Screen {
  ScreenRenderer renderer;
  VideoMemory video;
  MouseState mouse;
  explicit Screen(TerminalCaps caps = {}) : renderer(caps) { renderer.Draw(video, mouse); }
  std::string Draw() { return renderer.Draw(video, mouse); }
  void Put(int row, int col, std::uint8_t ch, std::uint8_t attr = 7) { video.at(row, col) = {ch, attr}; }
};

// The text between escape sequences, to check that no raw control byte is ever sent.
std::string WithoutSequences(const std::string& out) {
  std::string text;
  for (std::size_t i = 0; i < out.size(); ++i) {
    if (out[i] == '\x1b' && i + 1 < out.size() && out[i + 1] == '[') {
      i += 2;
      while (i < out.size() && !(out[i] >= 0x40 && out[i] <= 0x7E)) ++i;
      continue;
    }
    text += out[i];
  }
  return text;
}

TEST(Cp437, GlyphsOfControlCodesAndHighHalf) {
  EXPECT_EQ(Cp437ToUnicode(0x00), U' ');
  EXPECT_EQ(Cp437ToUnicode(0x01), U'\u263A');
  EXPECT_EQ(Cp437ToUnicode(0x1B), U'\u2190');
  EXPECT_EQ(Cp437ToUnicode(0x1F), U'\u25BC');
  EXPECT_EQ(Cp437ToUnicode(0x7F), U'\u2302');
  EXPECT_EQ(Cp437ToUnicode(0x80), U'\u00C7');
  EXPECT_EQ(Cp437ToUnicode(0xB0), U'\u2591');
  EXPECT_EQ(Cp437ToUnicode(0xC9), U'\u2554');
  EXPECT_EQ(Cp437ToUnicode(0xE1), U'\u00DF');
  EXPECT_EQ(Cp437ToUnicode(0xFE), U'\u25A0');
  EXPECT_EQ(Cp437ToUtf8(0x1B), "\xe2\x86\x90");
  // Every code has its own glyph, except that 0x00 shows as the blank of 0x20.
  for (int a = 0; a < 256; ++a) {
    for (int b = a + 1; b < 256; ++b) {
      if (!(a == 0 && b == 0x20)) {
        EXPECT_NE(Cp437ToUnicode(a), Cp437ToUnicode(b)) << a << " " << b;
      }
    }
  }
  // Typed characters come back as their code.
  for (int c = 0x80; c < 256; ++c) EXPECT_EQ(UnicodeToCp437(Cp437ToUnicode(c)), c);
  EXPECT_EQ(UnicodeToCp437(U'\u20AC'), -1);
}

TEST(Renderer, FirstFrameIsFullAndHasNoControlBytes) {
  ScreenRenderer r;
  VideoMemory video;
  for (int i = 0; i < 256; ++i) video.cells[i] = {static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(i)};
  const std::string out = r.Draw(video, MouseState{});
  EXPECT_EQ(out.rfind("\x1b[0m\x1b[H\x1b[2J", 0), 0u);
  const std::string text = WithoutSequences(out);
  for (char c : text) EXPECT_FALSE(static_cast<unsigned char>(c) < 0x20 || c == 0x7F) << int(c);
  EXPECT_NE(text.find("\xe2\x86\x90"), std::string::npos);  // 0x1B as its arrow
  EXPECT_EQ(r.Draw(video, MouseState{}), "");               // nothing changed, nothing sent
}

TEST(Renderer, OneCellChangeSendsOneMoveAndTheGlyph) {
  Screen s;
  s.Put(5, 10, 'X');
  EXPECT_EQ(s.Draw(), "\x1b[5;10HX");
  s.Put(5, 10, 0x1B);
  EXPECT_EQ(s.Draw(), "\x1b[5;10H\xe2\x86\x90");
}

// Column 80 after the first frame too, the bottom right corner included (which only the
// first frame or a test writes): a move there and the glyph, nothing that scrolls.
TEST(Renderer, LastColumnIsSentInPlace) {
  Screen s;
  s.Put(5, 80, 'X');
  s.Put(25, 80, 0x1B);
  EXPECT_EQ(s.Draw(), "\x1b[5;80HX\x1b[25;80H\xe2\x86\x90");
  s.Put(1, 1, 'A');  // where the cursor is after column 80 is not known: a full move
  EXPECT_EQ(s.Draw(), "\x1b[HA");
}

TEST(Renderer, CursorMovesAreShort) {
  Screen s;
  s.Put(5, 10, 'X');
  s.Put(5, 12, 'Y');  // one unchanged cell between: written again, cheaper than a move
  s.Put(5, 40, 'Z');  // far along the row: a forward move
  s.Put(6, 1, 'W');
  EXPECT_EQ(s.Draw(), "\x1b[5;10HX Y\x1b[27CZ\x1b[6HW");
}

TEST(Renderer, BlankWithTheSameBackgroundIsNotSentAgain) {
  Screen s;
  s.Put(3, 5, ' ', 0x1E);
  s.Put(3, 6, 'A', 0x1E);
  EXPECT_EQ(s.Draw(), "\x1b[3;5H\x1b[93;44m A");
  // Only the foreground of the blank changes: nothing shows, nothing is sent.
  s.Put(3, 5, ' ', 0x1C);
  s.Put(3, 7, 0x00, 0x0A);  // 0x00 shows as a blank too
  EXPECT_EQ(s.Draw(), "");
  s.Put(3, 5, ' ', 0x4C);  // a new background shows
  EXPECT_EQ(s.Draw(), "\x1b[3;5H\x1b[91;41m ");
  s.Put(3, 5, 'B', 0x4C);  // and a glyph on the blank is sent
  EXPECT_EQ(s.Draw(), "\x1b[3;5HB");
  // On a monochrome terminal blue is an underline, which a blank shows.
  Screen mono({false, false, true, Charset::kUtf8, {}});
  mono.Put(1, 1, ' ', 0x01);
  EXPECT_EQ(mono.Draw(), "\x1b[H\x1b[4m ");
  mono.Put(1, 1, ' ', 0x02);
  EXPECT_EQ(mono.Draw(), "\x1b[H\x1b[0m ");
}

TEST(Renderer, AttributesBecomeColours) {
  struct Case {
    std::uint8_t attr;
    const char* sgr;
  };
  // DOS blue (1) is ANSI 4, cyan (3) ANSI 6, red (4) ANSI 1, brown (6) ANSI 3; bright is 90-97.
  const Case cases[] = {{0x1F, "\x1b[97;44m"}, {0x14, "\x1b[31;44m"}, {0x01, "\x1b[34m"},
                        {0x03, "\x1b[36m"},    {0x06, "\x1b[33m"},    {0x70, "\x1b[30;47m"}};
  for (const Case& c : cases) {
    Screen s;
    s.Put(1, 2, 'A', c.attr);
    EXPECT_EQ(s.Draw(), std::string("\x1b[1;2H") + c.sgr + "A") << int(c.attr);
  }
  Screen s;  // SGR only where the attribute changes
  s.Put(2, 1, 'A', 0x1F);
  s.Put(2, 2, 'B', 0x1F);
  s.Put(2, 3, 'C', 0x07);
  EXPECT_EQ(s.Draw(), "\x1b[2H\x1b[97;44mAB\x1b[37;40mC");
}

TEST(Renderer, EightColourAndMonochromeTerminals) {
  Screen eight({true, false, true, Charset::kUtf8, {}});
  eight.Put(1, 1, 'A', 0x0E);
  eight.Put(1, 2, 'B', 0x06);
  EXPECT_EQ(eight.Draw(), "\x1b[H\x1b[33;1mA\x1b[0;33;40mB");
  Screen mono({false, false, true, Charset::kUtf8, {}});
  mono.Put(1, 1, 'A', 0x70);
  mono.Put(1, 2, 'B', 0x0F);
  mono.Put(1, 3, 'C', 0x01);
  EXPECT_EQ(mono.Draw(), "\x1b[H\x1b[7mA\x1b[0;1mB\x1b[0;4mC");
}

TEST(Renderer, BlinkByTerminalOrByTimer) {
  Screen own;  // the terminal blinks: SGR 5, no timer
  own.Put(3, 3, 'B', 0x9F);
  EXPECT_EQ(own.Draw(), "\x1b[3;3H\x1b[97;44;5mB");
  EXPECT_FALSE(own.renderer.NeedsBlinkTimer());

  Screen timed({true, true, false, Charset::kUtf8, {}});
  timed.Put(3, 3, 'B', 0x9F);
  timed.Put(3, 4, 'N', 0x1F);
  EXPECT_EQ(timed.Draw(), "\x1b[3;3H\x1b[97;44mBN");
  EXPECT_TRUE(timed.renderer.NeedsBlinkTimer());
  timed.renderer.SetBlinkHidden(true);  // only the blinking cell is redrawn, as a blank
  EXPECT_EQ(timed.Draw(), "\x1b[3;3H ");
  timed.renderer.SetBlinkHidden(false);
  EXPECT_EQ(timed.Draw(), "\x1b[3;3HB");
  timed.Put(3, 3, 'B', 0x1F);
  timed.Draw();
  EXPECT_FALSE(timed.renderer.NeedsBlinkTimer());
}

TEST(Renderer, MousePointerAppliesTheMasks) {
  Screen s;
  s.Put(2, 3, 'A', 0x07);
  s.Draw();
  s.mouse.present = true;
  s.mouse.hideCount = 0;
  s.mouse.col = 3;
  s.mouse.row = 2;
  EXPECT_EQ(s.Draw(), "");  // no report yet: the pointer's place is unknown, none is drawn
  s.mouse.reported = true;
  EXPECT_EQ(s.Draw(), "\x1b[2;3H\x1b[30;47mA");  // (0x0741 & 0x77FF) ^ 0x7700 = 0x7041
  s.mouse.col = 4;
  EXPECT_EQ(s.Draw(), "\x1b[2;3H\x1b[37;40mA\x1b[30;47m ");
  s.mouse.hideCount = 1;
  EXPECT_EQ(s.Draw(), "\x1b[2;4H\x1b[37;40m ");
}

TEST(Renderer, HardwareCursor) {
  Screen s;
  s.video.cursorVisible = true;
  s.video.cursorRow = 3;
  s.video.cursorCol = 4;
  EXPECT_EQ(s.Draw(), "\x1b[3;4H\x1b[?25h");
  EXPECT_EQ(s.Draw(), "");
  s.Put(1, 1, 'A');
  EXPECT_EQ(s.Draw(), "\x1b[HA\x1b[3;4H");
  s.video.cursorVisible = false;
  EXPECT_EQ(s.Draw(), "\x1b[?25l");
}

TEST(Renderer, SmallTerminalShowsAMessageUntilResized) {
  Screen s;
  s.renderer.SetSize(60, 20);
  const std::string msg = s.Draw();
  EXPECT_NE(msg.find("80 columns"), std::string::npos);
  EXPECT_NE(msg.find("60 columns"), std::string::npos);
  s.Put(1, 1, 'A');
  EXPECT_EQ(s.Draw(), "");  // shown once; nothing of the screen gets through
  s.renderer.SetSize(100, 40);
  const std::string full = s.Draw();
  EXPECT_EQ(full.rfind("\x1b[0m\x1b[H\x1b[2J", 0), 0u);
  EXPECT_GT(full.size(), 2000u);
}

TEST(Renderer, InvalidateRepaintsEverything) {
  Screen s;
  s.renderer.Invalidate();
  EXPECT_GT(s.Draw().size(), 2000u);
}

}  // namespace
}  // namespace platform

namespace platform {
namespace {

TerminalCaps LineDrawingCaps() {
  TerminalCaps caps;
  caps.charset = Charset::kLineDrawing;
  caps.seq.acsOn = "\x1b(0";
  caps.seq.acsOff = "\x1b(B";
  for (char c : std::string("lqkxmjtuvwn")) caps.seq.acs[static_cast<unsigned char>(c)] = c;
  return caps;
}

// Outside UTF-8 every cell is one byte, the boxes in the terminal's line-drawing set.
TEST(Renderer, LineDrawingSetForBoxesAsciiForTheRest) {
  Screen s(LineDrawingCaps());
  s.Put(1, 1, 0xDA);  // ┌
  s.Put(1, 2, 0xCD);  // ═ takes the single line
  s.Put(1, 3, 'A');
  s.Put(1, 4, 0x82);  // é
  s.Put(1, 5, 0xB2);  // ▓: not in this terminal's set
  EXPECT_EQ(s.Draw(), "\x1b[H\x1b(0lq\x1b(BAe#");
  s.Put(2, 80, 0xBA);  // ║ in the last column; the set is left at the end of the frame
  EXPECT_EQ(s.Draw(), "\x1b[2;80H\x1b(0x\x1b(B");
}

TEST(Renderer, AsciiStandInsKeepEveryRowEightyColumns) {
  TerminalCaps caps;
  caps.charset = Charset::kAscii;
  Screen s(caps);
  for (int col = 1; col <= 80; ++col) s.Put(3, col, static_cast<std::uint8_t>(0x80 + col));
  const std::string out = s.Draw();
  const std::string text = WithoutSequences(out);
  EXPECT_EQ(text.size(), 80u);
  for (char c : text) EXPECT_TRUE(c >= 0x20 && c < 0x7F) << int(static_cast<unsigned char>(c));
  EXPECT_EQ(Cp437ToAscii(0xC4), '-');
  EXPECT_EQ(Cp437ToAscii(0xB3), '|');
  EXPECT_EQ(Cp437ToAscii(0xC9), '+');
  EXPECT_EQ(Cp437ToAscii(0x00), ' ');
}

// A terminal whose sequences are not ANSI gets its own, from the caps.
TEST(Renderer, NonAnsiSequencesComeFromTheCaps) {
  TerminalCaps caps;
  caps.seq.ansiCursor = false;
  caps.seq.ansiColour = false;
  for (int row = 1; row <= kScreenRows; ++row)
    for (int col = 1; col <= kScreenCols; ++col)
      caps.seq.cup.push_back("<" + std::to_string(row) + "," + std::to_string(col) + ">");
  for (int i = 0; i < 16; ++i) caps.seq.setaf[i] = "<f" + std::to_string(i) + ">";
  for (int i = 0; i < 8; ++i) caps.seq.setab[i] = "<b" + std::to_string(i) + ">";
  caps.seq.sgr0 = "<0>";
  Screen s(caps);
  s.Put(2, 5, 'A', 0x1F);  // bright white on blue
  s.Put(2, 7, 'B', 0x1F);
  EXPECT_EQ(s.Draw(), "<2,5><0><f15><b4>A<2,7>B");
}

}  // namespace
}  // namespace platform
