// The screen store, framed windows and the command menu, driven with scripted keys and
// clicks on the virtual machine.
#include "MVDISP/popup.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/format.h"
#include "common/input.h"
#include "common/screen.h"
#include "support/test_bbs.h"

namespace {

using testing_support::TestBbs;
using testing_support::TestConsole;
namespace sc = platform::scan;

// Padding to 10 gives every item one width, which fixes the box columns the tests below rely on.
std::vector<std::string> NumberedItems(int n) {
  std::vector<std::string> items;
  for (int i = 1; i <= n; ++i) items.push_back(common::Pad("Item " + std::to_string(i), 10));
  return items;
}

// A console that has not started: the menu runs straight on the virtual machine.
struct MenuRig {
  // Members are initialised in this order: tc needs bbs, and term and con refer into tc, so the
  // order must not change.
  TestBbs bbs{1};
  TestConsole tc{bbs};
  platform::VirtualTerminal& term = *tc.vm.terminal;
  console::Console& con = *tc.con;

  MenuRig() {
    // Start-up is skipped, so the mouse has to be reset and marked present here or the scripted
    // clicks would have no mouse to act on.
    common::MouseReset(*tc.vm.platform);
    con.state.mousePresent = true;
  }
  // The choice, or -1 when the script ended with the menu still open.
  int Run(const std::vector<std::string>& items, const std::string& title = "Title",
          const std::string& prompt = "Prompt") {
    // Backing out gives 0, so -1 is free to mean that the menu was still waiting when the keys ran
    // out. The exception leaves the menu on the screen, which is what the drawing tests look at.
    int choice = -1;
    try {
      mvdisp::PopupMenu(con, items, title, prompt, choice);
    } catch (const platform::ScriptEnded&) {
      return -1;
    }
    return choice;
  }
  std::string Row(int row, int col, int length) const { return tc.Row(row, col, length); }
  int Attr(int row, int col) const { return tc.Attr(row, col); }
  platform::Cell At(int row, int col) const { return tc.vm.platform->video.at(row, col); }
};

// Items of width 10: the box spans columns 34 to 48, items start at column 36.
constexpr int kLeft = 34, kRight = 48, kItemCol = 36;

TEST(PopupMenu, BoxOfTenItemsShowsSevenRowsTitleSeparatorPromptAndShadow) {
  MenuRig rig;
  // A known attribute of 7 everywhere makes any cell the box or its shadow touches stand out.
  common::ClearBox(*rig.tc.vm.platform, 1, 1, 25, 80, 7);
  ASSERT_EQ(rig.Run(NumberedItems(10)), -1);
  const int menu = rig.con.colours.field;  // over the node list
  EXPECT_EQ(rig.At(8, kLeft).ch, 0xDA);
  EXPECT_EQ(rig.At(8, kRight).ch, 0xBF);
  EXPECT_EQ(rig.Row(8, kLeft + 2, 5), "Title");
  // Seven of the ten items fill rows 9 to 15, which puts the separator on row 16, the prompt on 17
  // and the bottom edge on 18.
  for (int i = 1; i <= 7; ++i)
    EXPECT_EQ(rig.Row(8 + i, kItemCol, 10), common::Pad("Item " + std::to_string(i), 10));
  EXPECT_EQ(rig.Row(16, kLeft, 15), "\xC3" + std::string(13, '\xC4') + "\xB4");
  EXPECT_EQ(rig.Row(17, kLeft + 1, 6), "Prompt");
  EXPECT_EQ(rig.At(18, kLeft).ch, 0xC0);
  EXPECT_EQ(rig.Attr(9, kItemCol), rig.con.colours.highlight);
  EXPECT_EQ(rig.Attr(10, kItemCol), menu);
  EXPECT_EQ(rig.Attr(17, kLeft + 1), menu);
  // The shadow starts one row below the top and one column right of the left edge. Column 49 is
  // dark from row 9 and row 19 from column 35, while the two end cells checked last keep attribute
  // 7.
  EXPECT_EQ(rig.Attr(9, kRight + 1), mvdisp::kShadowAttr);
  EXPECT_EQ(rig.Attr(19, kRight + 1), mvdisp::kShadowAttr);
  EXPECT_EQ(rig.Attr(19, kLeft + 1), mvdisp::kShadowAttr);
  EXPECT_EQ(rig.Attr(19, kLeft), 7);
  EXPECT_EQ(rig.Attr(8, kRight + 1), 7);
}

TEST(PopupMenu, DownPastTheSeventhItemShowsTheNextPage) {
  MenuRig rig;
  for (int i = 0; i < 7; ++i) rig.term.Extended(sc::kDown);
  ASSERT_EQ(rig.Run(NumberedItems(10)), -1);
  EXPECT_EQ(rig.Row(9, kItemCol, 10), "Item 8    ");
  EXPECT_EQ(rig.Row(11, kItemCol, 10), "Item 10   ");
  // The second page has just three items, so the row that held item 4 must be blanked and not left
  // from the first page.
  EXPECT_EQ(rig.Row(12, kItemCol, 10), std::string(10, ' '));
  EXPECT_EQ(rig.Attr(9, kItemCol), rig.con.colours.highlight);
  EXPECT_EQ(rig.Attr(10, kItemCol), rig.con.colours.field);
}

TEST(PopupMenu, IgnoredKeysLeaveThePageAsItIs) {
  MenuRig rig;
  rig.term.Extended(sc::kDown);
  rig.term.Extended(sc::kDown);
  rig.term.Extended(sc::kHome);
  rig.term.Keys("a");
  ASSERT_EQ(rig.Run(NumberedItems(10)), -1);
  EXPECT_EQ(rig.Row(9, kItemCol, 10), "Item 1    ");
  // Two Downs put the bar on item 3, row 11; Home and the letter must not move it or redraw
  // another page.
  EXPECT_EQ(rig.Attr(11, kItemCol), rig.con.colours.highlight);
}

// One step of a menu script.
struct Step {
  enum Kind { kKey, kExtended, kClick, kPass } kind;
  double a = 0;
  int b = 0, buttons = platform::kLeftButton;
};

TEST(PopupMenu, KeysAndClicksChooseOrBackOut) {
  const int sep = 16, title = 8;
  using S = Step;
  // Paging moves by seven and is held at the ends: from item 1 to 8, then 8 + 7 is cut to 10. Page
  // clicks need more than half a second between them, so the 0.6 pause counts and 0.3 does not. A
  // right or middle click on an item gives 0, not that item.
  struct Case {
    const char* name;
    std::vector<Step> script;
    int choice;
  } cases[] = {
      {"enter takes the first item", {{S::kKey, '\r'}}, 1},
      {"right jumps a page", {{S::kExtended, sc::kRight}, {S::kKey, '\r'}}, 8},
      {"down stops at the end",
       {{S::kExtended, sc::kEnd},
        {S::kExtended, sc::kPgDn},
        {S::kExtended, sc::kLeft},
        {S::kExtended, sc::kRight},
        {S::kExtended, sc::kRight},
        {S::kExtended, sc::kDown},
        {S::kKey, '\r'}},
       10},
      {"up stops at the top", {{S::kExtended, sc::kUp}, {S::kExtended, sc::kPgUp}, {S::kKey, '\r'}}, 1},
      {"escape", {{S::kExtended, sc::kDown}, {S::kKey, 27}}, 0},
      {"right button", {{S::kExtended, sc::kDown}, {S::kClick, kItemCol, 10, platform::kRightButton}}, 0},
      {"middle button", {{S::kClick, kItemCol, 10, platform::kMiddleButton}}, 0},
      {"double click", {{S::kClick, kItemCol + 3, 11}, {S::kClick, kItemCol + 3, 11}}, 3},
      {"click on separator pages down", {{S::kClick, 40, sep}, {S::kKey, '\r'}}, 8},
      {"and on the title up",
       {{S::kClick, 40, sep}, {S::kPass, 0.6}, {S::kClick, kLeft + 10, title}, {S::kKey, '\r'}},
       1},
      {"past the end the last page stays",
       {{S::kClick, 40, sep}, {S::kPass, 0.6}, {S::kClick, 40, sep}, {S::kKey, '\r'}},
       10},
      {"a second click within half a second is dropped",
       {{S::kClick, 40, sep}, {S::kPass, 0.3}, {S::kClick, 40, sep}, {S::kKey, '\r'}},
       8},
      {"clicks beside the items do not page", {{S::kClick, kLeft + 1, sep}, {S::kKey, '\r'}}, 1},
  };
  for (const Case& c : cases) {
    // Each case gets its own rig, so neither the last click time nor the bar position carries
    // over.
    MenuRig rig;
    for (const Step& s : c.script) {
      if (s.kind == S::kKey) rig.term.Key({static_cast<std::uint8_t>(s.a), 0});
      if (s.kind == S::kExtended) rig.term.Extended(static_cast<std::uint8_t>(s.a));
      if (s.kind == S::kClick) rig.term.Click(static_cast<int>(s.a), s.b, s.buttons);
      if (s.kind == S::kPass) rig.term.Pass(s.a);
    }
    EXPECT_EQ(rig.Run(NumberedItems(10)), c.choice) << c.name;
  }
}

TEST(PopupMenu, ClosingRestoresTheScreenAndAsksForARefresh) {
  MenuRig rig;
  platform::Platform& pf = *rig.tc.vm.platform;
  common::ClearBox(pf, 1, 1, 25, 80, 7);
  // Text in another colour lies where the box will be, so restoring blanks alone would not pass.
  common::FastPrint(pf, std::string(80, 'x'), 12, 1, 30);
  const platform::VideoMemory before = pf.video;
  // A nonzero time is planted so that the reset to 0, which makes the next refresh due, can be
  // seen.
  rig.con.state.LastRefreshTime = 100;
  rig.con.state.viewMode = console::kViewStats;
  rig.term.Extended(sc::kDown);
  rig.term.Keys("\r");
  EXPECT_EQ(rig.Run(NumberedItems(3)), 2);
  EXPECT_TRUE(pf.video.cells == before.cells);
  EXPECT_EQ(rig.con.state.LastRefreshTime, 0);
  EXPECT_NEAR(rig.con.state.LastActivityTime, pf.clock().SecondsSinceMidnight(), 1e-9);

  // Away from the node list the menu takes the window colour.
  rig.term.Extended(sc::kDown);
  // The Down moves the bar off item 1, so row 9 shows the plain item colour instead of the
  // highlight.
  EXPECT_EQ(rig.Run(NumberedItems(3)), -1);
  EXPECT_EQ(rig.Attr(9, kItemCol), rig.con.colours.window);
  EXPECT_EQ(rig.Attr(12, kLeft + 1), rig.con.colours.window);  // three rows: the prompt on row 13
}

// PopupMenu is called without the rig's catch: if it waited for a key on an empty list, the
// exhausted script would throw and fail the test. The caller's choice of 5 must survive.
TEST(PopupMenu, EmptyListDrawsNothingAndKeepsTheChoice) {
  MenuRig rig;
  const platform::VideoMemory before = rig.tc.vm.platform->video;
  int choice = 5;
  mvdisp::PopupMenu(rig.con, {}, "Title", "Prompt", choice);
  EXPECT_EQ(choice, 5);
  EXPECT_TRUE(rig.tc.vm.platform->video.cells == before.cells);
}

TEST(PopupMenu, ShorterItemsArePaddedToTheFirstItemsWidth) {
  MenuRig rig;
  std::vector<std::string> items = NumberedItems(9);
  // Row 10 showed item 2 before paging. Without padding, the shorter text would cover four
  // characters and leave "Nine 2" on the screen.
  items[8] = "Nine";
  for (int i = 0; i < 7; ++i) rig.term.Extended(sc::kDown);  // items 8 and 9 over where 1 and 2 were
  rig.term.Extended(sc::kDown);
  ASSERT_EQ(rig.Run(items), -1);
  EXPECT_EQ(rig.Row(10, kItemCol, 10), "Nine      ");
}

TEST(PopupMenu, BoxIsAsWideAsItsWidestLine) {
  // The frame needs the item or title width plus 4, or the prompt width plus 3, whichever is
  // larger. The 22-character title gives 26 (28 to 54), and the 21-character prompt gives 24 (29
  // to 53). Each box is centred on column 41, and the widest is held to columns 2 to 80.
  const struct {
    std::size_t itemWidth;
    std::string title, prompt;
    int left, right;
  } cases[] = {
      {10, "Title", "Prompt", 34, 48},
      {5, "Chat using Which name?", "Select Name", 28, 54},
      {15, "", "Select Security Level", 29, 53},
      {23, "Callers Available for chat", "Node| User Name         |Stat", 25, 57},
      {90, "Wide", "Wide", 2, 80},  // no wider than the screen
  };
  for (const auto& c : cases) {
    MenuRig rig;
    // Two items take rows 9 and 10, so the separator is on row 11 and the prompt on row 12.
    ASSERT_EQ(rig.Run({common::Pad("Item", c.itemWidth), "Two"}, c.title, c.prompt), -1);
    const int width = c.right - c.left;
    EXPECT_EQ(rig.At(8, c.left).ch, 0xDA) << c.title;
    EXPECT_EQ(rig.At(8, c.right).ch, 0xBF) << c.title;
    EXPECT_EQ(rig.Row(8, c.left + 2, static_cast<int>(c.title.size())), c.title);
    EXPECT_EQ(rig.Row(12, c.left, width + 1),
              "\xB3" + common::Pad(c.prompt, static_cast<std::size_t>(width - 1)) + "\xB3")
        << c.title;
    EXPECT_EQ(rig.Attr(9, c.left + 2), rig.con.colours.highlight) << c.title;
    EXPECT_EQ(rig.Attr(9, c.right - 3), rig.con.colours.highlight) << c.title;  // the bar spans the box
  }
}

// The rectangle is changed in place: row2 and col2 grow by one but stop at 25 and 80, and the top
// left corner stays. {3, 70, 24, 80} gains a row but no column.
TEST(StoreScreen, RectangleGrowsByTheShadowWithinTheScreen) {
  struct Case {
    mvdisp::ScreenRect in, out;
  } cases[] = {
      {{5, 5, 10, 10}, {5, 5, 11, 11}},
      {{1, 1, 25, 80}, {1, 1, 25, 80}},
      {{3, 70, 24, 80}, {3, 70, 25, 80}},
  };
  for (const Case& c : cases) {
    MenuRig rig;
    mvdisp::ScreenRect r = c.in;
    mvdisp::StoreScreen(rig.con, 0, mvdisp::kSlotDialog, r);
    EXPECT_EQ(r.row2, c.out.row2);
    EXPECT_EQ(r.col2, c.out.col2);
    EXPECT_EQ(r.row1, c.out.row1);
    EXPECT_EQ(r.col1, c.out.col1);
  }
}

TEST(StoreScreen, EachSlotRestoresWhatItSavedShadowIncluded) {
  MenuRig rig;
  platform::Platform& pf = *rig.tc.vm.platform;
  common::ClearBox(pf, 1, 1, 25, 80, 7);
  common::FastPrint(pf, "ABCDEFGH", 11, 3, 30);  // row 11 is the grown row of a box ending on row 10
  // Saving grows this to row 11 and column 10, so the slot takes in all eight letters, while
  // column 11 lies outside it.
  mvdisp::ScreenRect a{5, 3, 10, 9};
  mvdisp::StoreScreen(rig.con, 0, mvdisp::kSlotDialog, a);
  common::FastPrint(pf, "12345678", 11, 3, 31);
  mvdisp::ScreenRect b{5, 3, 10, 9};
  mvdisp::StoreScreen(rig.con, 0, mvdisp::kSlotMenu, b);
  common::FastPrint(pf, "zzzzzzzzz", 11, 3, 7);

  // Here the slot is the source and 0, the screen, the target. The already grown rectangle is
  // passed back; growing it again would overwrite the z in column 11.
  mvdisp::StoreScreen(rig.con, mvdisp::kSlotDialog, 0, a);
  EXPECT_EQ(rig.Row(11, 3, 9), "ABCDEFGHz");  // columns 3 to 10: the box and its shadow column
  EXPECT_EQ(rig.Attr(11, 10), 30);
  // The menu slot still has its own copy although the dialog slot was saved before it and restored
  // first.
  mvdisp::StoreScreen(rig.con, mvdisp::kSlotMenu, 0, b);
  EXPECT_EQ(rig.Row(11, 3, 9), "12345678z");

  mvdisp::ScreenRect bad{1, 1, 25, 80};
  // Neither 4 as a target nor 7 as a source may disturb the screen; the rectangle covers all of
  // it, so a stray copy would reach row 11.
  mvdisp::StoreScreen(rig.con, 0, 4, bad);
  mvdisp::StoreScreen(rig.con, 7, 0, bad);
  EXPECT_EQ(rig.Row(11, 3, 9), "12345678z");
}

TEST(DrawWindow, ShadowOnlyWhereItStaysAboveRow24AndInsideColumn80) {
  struct Case {
    // A shadow needs row2 + 1 to stay above row 24: a box ending on row 22 has one, a box ending
    // on 23 has none on either side. At column 80 just the right part is dropped, and the part
    // below remains.
    int row1, col1, row2, col2, style;
    bool right, below;
  } cases[] = {
      {8, 30, 12, 50, 1, true, true},    {8, 30, 12, 50, 2, true, true},
      {10, 10, 23, 20, 1, false, false},  // row 24 would take it
      {10, 10, 22, 20, 1, true, true},    // rows 11-23 on the right, row 23 below
      {5, 10, 12, 80, 1, false, true},    // column 81 does not exist
      {8, 30, 12, 50, -1, false, false},  // a negative style draws no shadow
  };
  for (const Case& c : cases) {
    MenuRig rig;
    platform::Platform& pf = *rig.tc.vm.platform;
    common::ClearBox(pf, 1, 1, 25, 80, 7);
    // A screen full of X shows both effects: the inside of the window must be blanked, while
    // shadowed cells change colour and keep their X.
    for (int r = 1; r <= 25; ++r) common::FastPrint(pf, std::string(80, 'X'), r, 1, 7);
    mvdisp::DrawWindow(pf, c.row1, c.col1, c.row2, c.col2, c.style, 116);
    const std::string where =
        std::to_string(c.row1) + "," + std::to_string(c.col1) + " style " + std::to_string(c.style);
    EXPECT_EQ(rig.Row(c.row1 + 1, c.col1 + 1, c.col2 - c.col1 - 1), std::string(c.col2 - c.col1 - 1, ' '))
        << where;
    EXPECT_EQ(rig.Attr(c.row1 + 1, c.col1 + 1), 116) << where;
    const int shadowed = mvdisp::kShadowAttr;
    // Cells beyond column 80 or row 25 do not exist, so each side is looked at just when there is
    // room for it.
    if (c.col2 < 80) {
      EXPECT_EQ(rig.Attr(c.row1 + 1, c.col2 + 1) == shadowed, c.right) << where;
      EXPECT_EQ(rig.Attr(c.row2 + 1, c.col2 + 1) == shadowed, c.right) << where;
      EXPECT_EQ(rig.Attr(c.row1, c.col2 + 1), 7) << where;
      EXPECT_EQ(rig.At(c.row1 + 1, c.col2 + 1).ch, 'X') << where;  // the shadow keeps the character
    }
    if (c.row2 < 25) {
      // The lower shadow runs from one column right of the left edge to under the right edge,
      // which leaves the cell below the left corner at 7.
      EXPECT_EQ(rig.Attr(c.row2 + 1, c.col1 + 1) == shadowed, c.below) << where;
      EXPECT_EQ(rig.Attr(c.row2 + 1, c.col2) == shadowed, c.below) << where;
      EXPECT_EQ(rig.Attr(c.row2 + 1, c.col1), 7) << where;
    }
  }
}

}  // namespace
