// The pick list: arrow movement and scrolling by columns, returned keys and the mouse codes.
#include "common/picklist.h"

#include <gtest/gtest.h>

#include "common/input.h"
#include "platform/virtual.h"

namespace common {
namespace {

namespace scan = platform::scan;

// Zero-padding below 10 gives every text the same 7 characters for n up to 99, so the column
// checks below can rely on a fixed item width.
std::vector<std::string> Items(int n) {
  std::vector<std::string> items;
  for (int i = 1; i <= n; ++i) items.push_back("Item " + std::string(i < 10 ? "0" : "") + std::to_string(i));
  return items;
}

// Each test gets its own virtual machine and list. The usual pattern is to queue keys, clicks and
// pauses on the terminal first, then call Run, which works through them until something makes the
// list return.
struct Pick : ::testing::Test {
  platform::VirtualMachine vm = platform::MakeVirtualMachine("/tmp");
  platform::Platform& pf = *vm.platform;
  std::vector<std::string> items = Items(10);
  PickLayout menu{10, 116, 112, 7, 1, 0, 9, 30};  // a pop-up menu: one column of 7 rows
  // Both are read and written by PickList: a test sets the starting item and the first item shown,
  // then checks where they ended. They keep their values from one Run to the next within a test,
  // so a second run starts where the first stopped unless they are set again.
  int cur = 1, top = 1;

  PickResult Run(const PickLayout& layout) { return PickList(pf, items, cur, top, layout); }
  void Arrows(std::initializer_list<std::uint8_t> codes) {
    for (std::uint8_t c : codes) vm.terminal->Extended(c);
  }
};

// Scrolling moves top by whole columns of 7. Seven Downs from item 1 reach item 8, just past the
// page 1-7, so top goes from 1 to 8. Moves past either end clamp instead of wrapping.
TEST_F(Pick, ArrowsMoveAndTheViewScrollsByColumns) {
  struct Case {
    const char* name;
    int cur, top;
    std::vector<std::uint8_t> keys;
    int wantCur, wantTop;
  } cases[] = {
      {"down past the page",
       1,
       1,
       {scan::kDown, scan::kDown, scan::kDown, scan::kDown, scan::kDown, scan::kDown, scan::kDown},
       8,
       8},
      {"right jumps a column", 1, 1, {scan::kRight}, 8, 8},
      {"right clamps to the last", 8, 8, {scan::kRight}, 10, 8},
      {"left clamps to the first", 3, 1, {scan::kLeft}, 1, 1},
      {"up scrolls back a column", 8, 8, {scan::kUp}, 7, 1},
      {"down stops at the end", 10, 8, {scan::kDown, scan::kDown}, 10, 8},
      {"up stops at the top", 1, 1, {scan::kUp}, 1, 1},
      {"first item shown may be any", 5, 5, {scan::kDown}, 6, 5},
      {"bad cur and top are put right", 99, -3, {}, 10, 8},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    cur = c.cur;
    top = c.top;
    for (std::uint8_t k : c.keys) vm.terminal->Extended(k);
    // Esc ends the list, so cur and top can be checked after the arrows, and also in the case that
    // has no arrows at all.
    vm.terminal->Keys("\x1b");
    EXPECT_EQ(Run(menu).key, 27);
    EXPECT_EQ(cur, c.wantCur);
    EXPECT_EQ(top, c.wantTop);
  }
}

TEST_F(Pick, DrawsThePageAndBlanksPastTheEnd) {
  // Right moves from item 1 to item 8, so the page holds only items 8-10 on rows 9-11, and rows
  // 12-15 must be blanked in the normal attribute 116. The current item alone carries 112.
  Arrows({scan::kRight});
  vm.terminal->Keys("\r");
  EXPECT_EQ(Run(menu).key, 13);
  EXPECT_EQ(platform::RowText(pf.video, 9, 30, 7), "Item 08");
  EXPECT_EQ(pf.video.at(9, 30).attr, 112);
  EXPECT_EQ(platform::RowText(pf.video, 11, 30, 7), "Item 10");
  EXPECT_EQ(pf.video.at(11, 30).attr, 116);
  EXPECT_EQ(platform::RowText(pf.video, 12, 30, 7), "       ");  // item 7 is gone
  EXPECT_EQ(pf.video.at(12, 30).attr, 116);

  // Three columns of 3 rows, pitch 7 + 2: item 5 is in column 2, row 2.
  cur = top = 1;
  vm.terminal->Keys("q");
  // The columns start at 1, 10 and 19 and the rows are 2-4. Items run down each column first, so
  // item 9 is at the foot of the third column.
  const PickLayout grid{10, 7, 112, 3, 3, 2, 2, 1};
  EXPECT_EQ(Run(grid).key, 'q');
  EXPECT_EQ(platform::RowText(pf.video, 3, 10, 7), "Item 05");
  EXPECT_EQ(platform::RowText(pf.video, 4, 19, 7), "Item 09");

  // Right from the last column scrolls the grid by one column, not a page.
  cur = 9;
  // From item 9, one column of 3 would give 12, which clamps to 10. That lies past the page 1-9,
  // so top moves by 3 to 4, and item 10 becomes the first row of the third column. The cell below
  // it, which held item 8, must be blank.
  Arrows({scan::kRight});
  vm.terminal->Keys("q");
  Run(grid);
  EXPECT_EQ(cur, 10);
  EXPECT_EQ(top, 4);
  EXPECT_EQ(platform::RowText(pf.video, 2, 1, 7), "Item 04");
  EXPECT_EQ(platform::RowText(pf.video, 2, 19, 7), "Item 10");
  EXPECT_EQ(pf.video.at(2, 19).attr, 112);
  EXPECT_EQ(platform::RowText(pf.video, 3, 19, 7), "       ");
}

// A key with a character returns that character; one without returns its negated scan code. This
// keeps Enter (13) apart from Alt-Enter (-28).
TEST_F(Pick, OtherKeysReturnTheirCode) {
  struct Case {
    platform::Key key;
    int code;
  } cases[] = {{{'a', 30}, 'a'},        {{13, 28}, 13},          {{0, scan::F(1)}, -59},
               {{0, scan::kHome}, -71}, {{0, scan::kPgDn}, -81}, {{0, scan::kEnter}, -28}};
  for (const Case& c : cases) {
    vm.terminal->Key(c.key);
    EXPECT_EQ(Run(menu).key, c.code);
  }
  // Home and PgDn are handed back to the caller like the rest and do not move the current item.
  EXPECT_EQ(cur, 1);
}

TEST_F(Pick, MouseCodes) {
  // Item 3 of the menu is on row 11; columns 30-36.
  struct Case {
    const char* name;
    int col, row, buttons;
    int key;
  } cases[] = {
      {"left elsewhere", 50, 11, platform::kLeftButton, kPickClickElsewhere},
      {"left on the row past the item", 37, 11, platform::kLeftButton, kPickClickElsewhere},
      {"right", 31, 11, platform::kRightButton, kPickRightButton},
      {"middle", 31, 11, platform::kMiddleButton, kPickMiddleButton},
  };
  // None of these clicks selects anything, so each one ends the list at once and reports its own
  // position. Column 37 is one past the 7 characters of the item, hence elsewhere although the row
  // matches.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    vm.terminal->Click(c.col, c.row, c.buttons);
    const PickResult r = Run(menu);
    EXPECT_EQ(r.key, c.key);
    EXPECT_EQ(r.col, c.col);
    EXPECT_EQ(r.row, c.row);
  }
  EXPECT_EQ(cur, 1);
}

// At about 18.2 ticks a second, 8 ticks are roughly 0.44 s. A plain click only moves cur and the
// list goes on, so one Run takes all four clicks.
TEST_F(Pick, ClickSelectsAndASecondWithin8TicksIsADoubleClick) {
  vm.terminal->Click(32, 11);  // item 3: selected
  vm.terminal->Pass(0.6);      // 10 ticks: too slow for a double click
  vm.terminal->Click(32, 11);
  vm.terminal->Pass(0.3);      // 5 ticks
  vm.terminal->Click(32, 12);  // another item: selects it, no double click
  vm.terminal->Pass(0.3);
  vm.terminal->Click(32, 12);
  const PickResult r = Run(menu);
  EXPECT_EQ(r.key, kPickDoubleClick);
  EXPECT_EQ(cur, 4);
  EXPECT_EQ(r.row, 12);
  // Nothing left in the script proves that the last click, not an earlier pair, was the double
  // click.
  EXPECT_FALSE(vm.terminal->StepsLeft());

  // Row 13 is the fifth row from row 9, so the click selects item 5, and Enter then returns with
  // that choice.
  cur = 1;
  vm.terminal->Click(32, 13);
  vm.terminal->Keys("\r");
  EXPECT_EQ(Run(menu).key, 13);
  EXPECT_EQ(cur, 5);
}

// Only a new press counts. If the held button or its release were read as one, Run would return a
// mouse code before it reached the x.
TEST_F(Pick, APressTakenByTheOpenerIsNotTheLists) {
  vm.terminal->Press(32, 11, platform::kRightButton);
  pf.WaitInput(1);
  platform::MousePress opener;
  ASSERT_TRUE(TakeClick(pf, opener));                      // the click that opened the list
  vm.terminal->MouseMove(33, 11, platform::kRightButton);  // still held, moved
  vm.terminal->Release(33, 11);
  vm.terminal->Keys("x");
  EXPECT_EQ(Run(menu).key, 'x');
}

// The second press follows the first by 0.16 s, about 3 ticks, and the release reported between
// them must not break the pair.
TEST_F(Pick, DoubleClickFromFourSeparateReports) {
  for (int i = 0; i < 2; ++i) {
    vm.terminal->Press(32, 11);
    vm.terminal->Pass(0.08);
    vm.terminal->Release(32, 11);
    vm.terminal->Pass(0.08);
  }
  const PickResult r = Run(menu);
  EXPECT_EQ(r.key, kPickDoubleClick);
  EXPECT_EQ(cur, 3);
}

TEST_F(Pick, AnEmptyListReturnsTheFirstKey) {
  Arrows({scan::kDown});
  PickLayout none = menu;
  // The layout's count decides that the list is empty, although items still holds ten texts. Down
  // then has nothing to move to and is returned as a key, and cur drops from 1 to 0.
  none.count = 0;
  EXPECT_EQ(Run(none).key, -scan::kDown);
  EXPECT_EQ(cur, 0);
}

}  // namespace
}  // namespace common
