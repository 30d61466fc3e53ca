// Screen primitives: frame styles, clipping at the edges, attribute 255, save and restore.
#include "common/screen.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "platform/virtual.h"

namespace common {
namespace {

using platform::Cell;

// Each test gets its own virtual machine. pf refers into vm, so vm must stay declared first. Rows
// and columns count from 1, and Fill writes the cells directly so that the background does not
// depend on the primitives under test.
struct Screen : ::testing::Test {
  platform::VirtualMachine vm = platform::MakeVirtualMachine("/tmp");
  platform::Platform& pf = *vm.platform;
  const Cell& at(int r, int c) { return pf.video.at(r, c); }
  void Fill(std::uint8_t ch, std::uint8_t attr) { std::ranges::fill(pf.video.cells, Cell{ch, attr}); }
};

TEST_F(Screen, BoxStylesDrawTheirFrameOnly) {
  struct Case {
    int style;
    std::array<std::uint8_t, 6> chars;  // corners TL TR BL BR, across, down
  } cases[] = {
      {1, {0xDA, 0xBF, 0xC0, 0xD9, 0xC4, 0xB3}}, {2, {0xC9, 0xBB, 0xC8, 0xBC, 0xCD, 0xBA}},
      {3, {0xD5, 0xB8, 0xD4, 0xBE, 0xCD, 0xB3}}, {4, {0xD6, 0xB7, 0xD3, 0xBD, 0xC4, 0xBA}},
      {'*', {'*', '*', '*', '*', '*', '*'}},
  };
  // Styles 1 to 4 pick a line-drawing set, while '*' is itself the character for the whole frame.
  // The dots with attribute 7 make a stray write inside or outside show up.
  for (const Case& k : cases) {
    SCOPED_TRACE(k.style);
    Fill('.', 7);
    DrawBox(pf, 3, 10, 6, 20, k.style, 31);
    EXPECT_EQ(at(3, 10).ch, k.chars[0]);
    EXPECT_EQ(at(3, 20).ch, k.chars[1]);
    EXPECT_EQ(at(6, 10).ch, k.chars[2]);
    EXPECT_EQ(at(6, 20).ch, k.chars[3]);
    EXPECT_EQ(at(3, 15).ch, k.chars[4]);
    EXPECT_EQ(at(6, 11).ch, k.chars[4]);
    EXPECT_EQ(at(4, 10).ch, k.chars[5]);
    EXPECT_EQ(at(5, 20).ch, k.chars[5]);
    EXPECT_EQ(at(3, 10).attr, 31);
    EXPECT_EQ(at(4, 11), (Cell{'.', 7}));  // inside untouched
    EXPECT_EQ(at(3, 21), (Cell{'.', 7}));  // outside untouched
  }
}

TEST_F(Screen, NothingIsWrittenPastTheEdges) {
  Fill('.', 7);
  // Ten characters from column 75 would reach column 84; only columns 75 to 80 exist, so the text
  // ends at F.
  FastPrint(pf, "ABCDEFGHIJ", 25, 75, 112);
  EXPECT_EQ(platform::RowText(pf.video, 25, 71), "....ABCDEF");
  EXPECT_EQ(at(1, 1).ch, '.');  // no wrap onto another row
  // a, b and c fall on columns -2, -1 and 0, so d is the first one on the screen.
  FastPrint(pf, "abcdef", 1, -2, 7);
  EXPECT_EQ(platform::RowText(pf.video, 1, 1, 4), "def.");
  FastPrint(pf, "zzz", 0, 5, 7);
  FastPrint(pf, "zzz", 26, 5, 7);
  FastPrint(pf, "zzz", 3, 81, 7);
  // At this column, adding the text's length would overflow an int, so the clipping must not
  // depend on that sum.
  FastPrint(pf, "zzz", 3, 2147483647, 7);
  DrawBox(pf, 20, 70, 40, 100, 2, 31);
  EXPECT_EQ(at(20, 70).ch, 0xC9);
  EXPECT_EQ(at(20, 80).ch, 0xCD);
  EXPECT_EQ(at(25, 70).ch, 0xBA);
  // Even the corner nearest the screen is at row 0, column 0, so nothing is drawn.
  DrawBox(pf, -5, -5, 0, 0, 1, 31);
  DrawBox(pf, -2147483647, -2147483647, 2147483647, 2147483647, 1, 31);  // wholly around the screen
  DrawBox(pf, 2147483647, 2147483647, 2147483647, 2147483647, 1, 31);
  ClearBox(pf, 24, 79, 99, 99, 0);
  PaintBox(pf, -10, -10, 1, 1, 64);
  EXPECT_EQ(at(25, 80), (Cell{' ', 0}));
  EXPECT_EQ(at(1, 1).attr, 64);
  // The clear covers four cells, but the two on row 25 already count as E and F; the painted cell
  // at 1,1 already counts as d. The total is 27.
  int changed = 0;
  for (int r = 1; r <= 25; ++r)
    for (int c = 1; c <= 80; ++c) changed += at(r, c) != Cell{'.', 7};
  // ABCDEF, def, the box's top row and left side on the screen, the new half of the clear
  EXPECT_EQ(changed, 6 + 3 + (11 + 5) + 2);
}

TEST_F(Screen, Attribute255KeepsTheScreensAttributes) {
  Fill('.', 0x4E);
  FastPrint(pf, "Hi", 2, 2, kKeepAttr);
  DrawBox(pf, 5, 5, 7, 7, 1, kKeepAttr);
  ClearBox(pf, 10, 10, 10, 12, kKeepAttr);
  // Painting with the kept attribute leaves the whole row as it was.
  PaintBox(pf, 12, 1, 12, 80, kKeepAttr);
  EXPECT_EQ(at(2, 2), (Cell{'H', 0x4E}));
  EXPECT_EQ(at(5, 5), (Cell{0xDA, 0x4E}));
  EXPECT_EQ(at(10, 11), (Cell{' ', 0x4E}));
  EXPECT_EQ(at(12, 40), (Cell{'.', 0x4E}));
}

TEST_F(Screen, SaveAndRestoreCopyTheRectangle) {
  FastPrint(pf, "window text", 10, 20, 30);
  ScreenBuffer saved;
  SaveBox(pf, 9, 19, 11, 31, saved);
  // Both ends are included: rows 9 to 11 by columns 19 to 31.
  EXPECT_EQ(saved.size(), 3u * 13u);
  ClearBox(pf, 1, 1, 25, 80, 0);
  RestoreBox(pf, 9, 19, 11, 31, saved);
  EXPECT_EQ(platform::RowText(pf.video, 10, 20, 11), "window text");
  EXPECT_EQ(at(10, 20).attr, 30);
  EXPECT_EQ(at(10, 18), (Cell{' ', 0}));
  // A rectangle hanging off the screen keeps what is on it; a short buffer restores its part.
  FastPrint(pf, "edge", 25, 77, 5);
  // Only rows 24 and 25 and columns 77 to 80 are stored, replacing the 39 cells saved before. The
  // restore passes the same rectangle, so its clipping matches the layout of the buffer.
  SaveBox(pf, 24, 77, 30, 90, saved);
  EXPECT_EQ(saved.size(), 2u * 4u);
  ClearBox(pf, 24, 77, 25, 80, 0);
  RestoreBox(pf, 24, 77, 30, 90, saved);
  EXPECT_EQ(platform::RowText(pf.video, 25, 77, 4), "edge");
  // One cell for a rectangle of 2000: the restore stops when the buffer runs out, and 1,2 stays
  // cleared.
  RestoreBox(pf, 1, 1, 25, 80, ScreenBuffer{{'X', 1}});
  EXPECT_EQ(at(1, 1), (Cell{'X', 1}));
  EXPECT_EQ(at(1, 2), (Cell{' ', 0}));
}

TEST_F(Screen, PrintLineMovesOnAndScrollsAtTheBottom) {
  Fill('.', 0x1F);
  ClearScreen(pf);
  EXPECT_EQ(at(25, 80), (Cell{' ', 7}));
  PrintLine(pf, "first", 15);
  EXPECT_EQ(pf.video.cursorRow, 2);
  // Printing on the last row scrolls the text up to row 24, keeps its column 3, and leaves the
  // cursor at the start of a blank row 25.
  Locate(pf, 25, 3);
  PrintLine(pf, "bottom");
  EXPECT_EQ(platform::RowText(pf.video, 24, 3, 6), "bottom");
  EXPECT_EQ(platform::RowText(pf.video, 25, 1, 80), std::string(80, ' '));
  EXPECT_EQ(platform::RowText(pf.video, 1, 1, 5), "     ");  // "first" scrolled off
  EXPECT_EQ(pf.video.cursorRow, 25);
  EXPECT_EQ(pf.video.cursorCol, 1);
  Locate(pf, 99, -4);
  EXPECT_EQ(pf.video.cursorRow, 25);
  EXPECT_EQ(pf.video.cursorCol, 1);
}

TEST_F(Screen, ReadScreenAndVideoType) {
  FastPrint(pf, "MVMON", 1, 78, 7);
  // Only MVM fits in columns 78 to 80; the part past the edge reads as blanks, so the result keeps
  // the length asked for, up to one row of 80.
  EXPECT_EQ(ReadScreen(pf, 1, 78, 5), "MVM  ");
  EXPECT_EQ(ReadScreen(pf, 30, 1, 3), "   ");
  EXPECT_EQ(ReadScreen(pf, 1, 1, 1000).size(), 80u);
  EXPECT_EQ(VideoType(pf), kColourAdapter);
  EXPECT_TRUE(IsColourAdapter(VideoType(pf)));
  // The adapter type follows the terminal's current setting, so a change after start-up is seen.
  vm.terminal->colour = false;
  EXPECT_FALSE(IsColourAdapter(VideoType(pf)));
}

}  // namespace
}  // namespace common
