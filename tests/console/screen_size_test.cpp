// The console on terminals larger than 80x25: the node list as tall as the terminal, its
// name and From columns whole, the rows below it, the key bar, the cursor, paging and the
// mouse regions moved with it, the log pane beside it on a wide one, a resize redrawn at
// once, and the classic screen kept where the library's frame cannot stretch or --size asks.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include "MVDISP/chat_window.h"
#include "MVDISP/frame.h"
#include "MVMON/options.h"
#include "support/screen_sources.h"
#include "support/test_bbs.h"

namespace {

using testing_support::Caller;
using testing_support::TestBbs;
using testing_support::TestConsole;
namespace sc = platform::scan;

const std::string kWholeName = "ABCDEFGHIJKLMNOPQRSTUVWXY";   // 25 characters
const std::string kWholeFrom = "SYSOP AT THE CONSOLE 12345";  // 25 after the cut below

struct Size {
  int cols, rows, listRows;
  bool logPane;
};
constexpr Size kSizes[] = {{120, 40, 31, false}, {200, 60, 51, true}};

// A board whose node 2 has a caller with both texts at their whole 25 characters.
struct Board : TestBbs {
  explicit Board(int nodes) : TestBbs(nodes) {
    mvfile::NodeRecord r = Caller(kWholeName);
    r.callerExtra = kWholeFrom.substr(0, 25);
    WriteNode(2, r);
  }
};

void Resize(TestConsole& tc, int cols, int rows) {
  tc.vm.terminal->cols = cols;
  tc.vm.terminal->rows = rows;
}

// A console over a board of that many nodes on a terminal of that size.
struct Rig {
  Rig(int nodes, const Size& s) : bbs(nodes), tc(bbs), t(*tc.vm.terminal), st(tc.con->state) {
    Resize(tc, s.cols, s.rows);
  }
  Board bbs;
  TestConsole tc;
  platform::VirtualTerminal& t;
  const console::ConsoleState& st;
};

std::string Row(const TestConsole& tc, int row, int col = 1) {
  return tc.Row(row, col, tc.vm.platform->video.cols - col + 1);
}

// The frame's rows at that size: the list, its bottom border, the hints and the key bar.
void ExpectFrame(const TestConsole& tc, const Size& s, const std::string& where) {
  const int bottom = 6 + s.listRows;
  EXPECT_EQ(tc.vm.platform->video.cols, s.cols) << where;
  EXPECT_EQ(tc.vm.platform->video.rows, s.rows) << where;
  EXPECT_EQ(tc.Row(6, 1, 5),
            "\xB3"
            "1  \xB3")
      << where;
  EXPECT_EQ(tc.Row(bottom - 1, 1, 5), "\xB3" + std::to_string(s.listRows) + " \xB3") << where;
  EXPECT_EQ(tc.Row(bottom, 1, 5), "\xC3\xC4\xC4\xC4\xC1") << where;  // the border under the list
  EXPECT_EQ(tc.Row(s.rows - 2, 1, 9), "\xC0\xC4[Enter]") << where;
  EXPECT_EQ(tc.Row(s.rows - 1, 1, 7), "1 Help!") << where;
  EXPECT_EQ(tc.Row(bottom, 36, 10), " \x1F more \x1F ") << where;  // more nodes than rows
  // The whole texts, the frame 14 columns wider, the level after them.
  EXPECT_EQ(tc.Row(7, 32, 25), kWholeName) << where;
  EXPECT_EQ(tc.Row(7, 58, 25), kWholeFrom.substr(0, 25)) << where;
  EXPECT_EQ(tc.Row(7, 84, 6), "NORMAL") << where;
  EXPECT_EQ(tc.Row(7, 94, 1), "\xB3") << where;
  EXPECT_EQ(tc.Row(1, 94, 1), "\xBF") << where;
}

TEST(LargerScreen, TheNodeListFillsTheTerminalWithWholeNamesAndTheKeyBarAtTheBottom) {
  for (const Size& s : kSizes) {
    Board bbs(60);
    TestConsole tc(bbs);
    Resize(tc, s.cols, s.rows);
    tc.Run();
    const std::string where = std::to_string(s.cols) + "x" + std::to_string(s.rows);
    ExpectFrame(tc, s, where);
    EXPECT_EQ(tc.Attr(6, 2), tc.con->colours.highlight) << where;
    EXPECT_EQ(tc.Attr(6, 93), tc.con->colours.highlight) << where;  // the bar reaches the border
  }
}

TEST(LargerScreen, CursorAndPagingFollowTheListsHeight) {
  for (const Size& s : kSizes) {
    Rig rig(120, s);
    const std::string where = std::to_string(s.rows) + " rows";
    rig.t.Extended(sc::kEnd);
    rig.tc.Run();
    EXPECT_EQ(rig.st.cursorRow, s.listRows) << where;
    EXPECT_EQ(rig.st.currentNode, 120) << where;
    EXPECT_EQ(rig.tc.Attr(5 + s.listRows, 2), rig.tc.con->colours.highlight) << where;
    rig.t.Extended(sc::kDown);  // past the last node the list goes round
    rig.tc.Run();
    EXPECT_EQ(rig.st.currentNode, 1) << where;
    EXPECT_EQ(rig.st.cursorRow, s.listRows) << where;
    EXPECT_EQ(rig.tc.Row(5 + s.listRows, 1, 5),
              "\xB3"
              "1  \xB3")
        << where;
    rig.t.Extended(sc::kHome);
    rig.t.Extended(sc::kPgDn);  // a page is one row less than the list
    rig.tc.Run();
    EXPECT_EQ(rig.st.currentNode, s.listRows) << where;
    EXPECT_EQ(rig.st.cursorRow, s.listRows) << where;
    rig.t.Extended(sc::kPgDn);
    rig.tc.Run();
    EXPECT_EQ(rig.st.currentNode, 2 * s.listRows - 1) << where;
    EXPECT_EQ(rig.st.firstNode, s.listRows) << where;
  }
}

TEST(LargerScreen, ClicksFindTheRowsTheHintsAndTheKeyBarWhereTheyAre) {
  for (const Size& s : kSizes) {
    Rig rig(60, s);
    const std::string where = std::to_string(s.rows) + " rows";
    rig.t.Click(90, 5 + s.listRows);  // the last list row, in the widened part
    rig.tc.Run();
    EXPECT_EQ(rig.st.currentNode, s.listRows) << where;
    rig.t.Pass(0.5);
    rig.t.Click(35, s.rows - 2);  // the Down hint on the frame's bottom row
    rig.tc.Run();
    EXPECT_EQ(rig.st.currentNode, s.listRows + 1) << where;
    rig.t.Pass(0.5);
    rig.t.Click(40, 6 + s.listRows);  // the border under the list: Down
    rig.tc.Run();
    EXPECT_EQ(rig.st.currentNode, s.listRows + 2) << where;
    rig.t.Pass(0.5);
    rig.t.Click(12, s.rows - 1);  // F2's label
    rig.tc.Run();
    EXPECT_EQ(rig.st.viewMode, console::kViewStats) << where;
    EXPECT_EQ(rig.tc.Row(24, 1, 7), "1 Help!") << where;  // the statistics keep their 80x25 frame
    rig.t.Pass(0.5);
    rig.t.Click(76, 24);  // its F10 region on row 24 is live, and F10 asks nothing
    rig.tc.Run();
    EXPECT_TRUE(rig.st.quitRequested) << where;
  }
}

bool PaneShows(const TestConsole& tc, const Size& s, const std::string& line) {
  for (int row = 2; row < s.rows - 2; ++row)
    if (tc.Row(row, 96, static_cast<int>(line.size())) == line) return true;
  return false;
}

TEST(LargerScreen, TheMonitorLogShowsBesideTheListFrom160Columns) {
  for (const Size& s : kSizes) {
    Board bbs(60);
    bbs.dir.Write("MVMON.LOG", "12-22-2026 11:00:00 an older line\r\n12-22-2026 11:30:00 SECOND LINE\r\n");
    TestConsole tc(bbs);
    Resize(tc, s.cols, s.rows);
    tc.Run();
    const std::string where = std::to_string(s.cols) + " columns";
    if (!s.logPane) {
      EXPECT_EQ(Row(tc, 1, 95), std::string(static_cast<std::size_t>(s.cols - 94), ' ')) << where;
      continue;
    }
    EXPECT_EQ(tc.Row(1, 95, 13), "\xDA\xC4 MVMON.LOG ") << where;
    EXPECT_EQ(tc.Row(2, 96, 33), "12-22-2026 11:00:00 an older line") << where;
    EXPECT_EQ(tc.Row(3, 96, 31), "12-22-2026 11:30:00 SECOND LINE") << where;
    EXPECT_TRUE(PaneShows(tc, s, "12-22-2026 12:00:00 MVMON Started")) << where;  // its own line
    EXPECT_EQ(tc.Row(s.rows - 2, s.cols, 1), "\xD9") << where;
    // A line the log gets later shows at the next redraw.
    std::ofstream(bbs.dir.File("MVMON.LOG"), std::ios::app) << "12-22-2026 12:00:05 A NEW LINE\r\n";
    tc.vm.terminal->Keys(" ");
    tc.Run();
    EXPECT_TRUE(PaneShows(tc, s, "12-22-2026 12:00:05 A NEW LINE")) << where;
  }
}

TEST(LargerScreen, AResizeRedrawsAtTheNewSizeAtOnce) {
  Board bbs(60);
  TestConsole tc(bbs);
  platform::VirtualTerminal& t = *tc.vm.terminal;
  tc.Run();
  EXPECT_EQ(tc.Row(24, 1, 7), "1 Help!");
  t.Resize(200, 60);
  tc.Run();
  ExpectFrame(tc, kSizes[1], "grown");
  t.Resize(120, 40);
  tc.Run();
  ExpectFrame(tc, kSizes[0], "shrunk");
  t.Resize(80, 25);
  tc.Run();
  EXPECT_EQ(tc.vm.platform->video.cols, 80);
  EXPECT_EQ(tc.Row(22, 1, 5), "\xC3\xC4\xC4\xC4\xC1");
  EXPECT_EQ(tc.Row(7, 32, 19), kWholeName.substr(0, 19));
  EXPECT_LE(tc.con->state.cursorRow, 16);
}

// The chat window and its paging: as many more lines as the terminal has rows.
TEST(LargerScreen, TheChatWindowShowsMoreLines) {
  Board bbs(4);
  std::string chat;
  for (int i = 1; i <= 60; ++i) {
    std::string rec(78, ' ');
    const std::string text = "chat line " + std::to_string(i);
    rec[0] = 1;
    rec[1] = 4;
    rec.replace(2, 4, "JOHN");
    rec[17] = static_cast<char>(text.size());
    rec.replace(18, text.size(), text);
    chat += rec;
  }
  bbs.dir.Write("CHAT.GRP", chat);
  TestConsole tc(bbs);
  Resize(tc, 120, 40);
  platform::VirtualTerminal& t = *tc.vm.terminal;
  t.Extended(sc::F(4));
  for (int i = 0; i < 3; ++i) t.Extended(sc::kDown);  // watch the group chat
  t.Keys("\r");
  tc.Run();
  ASSERT_EQ(tc.con->state.viewMode, console::kViewChat);
  EXPECT_EQ(tc.Row(35, 2, 32), "  1 JOHN            chat line 60");  // 30 lines: 31-60
  EXPECT_EQ(tc.Row(6, 2, 32), "  1 JOHN            chat line 31");
  EXPECT_EQ(tc.Row(40, 1, 7), "1 Help!");
  t.Extended(sc::kPgUp);
  tc.Run();
  EXPECT_EQ(tc.Row(6, 2, 32), "  1 JOHN            chat line 2 ");
}

// The library built from its sources with one text of one screen replaced.
void WriteLibrary(const TestBbs& bbs, const std::string& screen, const std::string& from,
                  const std::string& to) {
  testing_support::BuildScreenLibrary(bbs.dir.File("MVMON.SLB"),
                                      [&](const std::string& name, std::string& text) {
                                        if (name != screen) return true;
                                        const auto at = text.find(from);
                                        EXPECT_NE(at, std::string::npos) << from;
                                        if (at != std::string::npos) text.replace(at, from.size(), to);
                                        return true;
                                      });
}

TEST(LargerScreen, AnEditedLibraryStillStretches) {
  Board bbs(60);
  WriteLibrary(bbs, "mvmon.scr", "Node List", "Home List");
  TestConsole tc(bbs);
  Resize(tc, 120, 40);
  tc.Run();
  EXPECT_EQ(tc.Row(2, 32, 9), "Home List");
  ExpectFrame(tc, kSizes[0], "edited");
}

TEST(LargerScreen, AFrameWithoutTheShapeKeepsTheClassicScreen) {
  // One node row unlike the others: no band to repeat.
  const std::string row =
      "\xE2\x94\x82   \xE2\x94\x82    \xE2\x94\x82    \xE2\x94\x82   \xE2\x94\x82     \xE2\x94\x82";
  Board bbs(60);
  WriteLibrary(bbs, "mvmon.scr", row + "     ", row + "  *  ");
  TestConsole tc(bbs);
  Resize(tc, 120, 40);
  tc.Run();
  EXPECT_EQ(tc.Row(22, 1, 5), "\xC3\xC4\xC4\xC4\xC1");
  EXPECT_EQ(tc.Row(24, 1, 7), "1 Help!");
  EXPECT_EQ(tc.Row(7, 32, 19), kWholeName.substr(0, 19));
  EXPECT_EQ(Row(tc, 30), std::string(120, ' '));
  tc.vm.terminal->Extended(sc::kEnd);
  tc.Run();
  EXPECT_EQ(tc.con->state.cursorRow, 16);
}

TEST(LargerScreen, SizeOptionKeepsTheClassicScreenOnALargeTerminal) {
  Board bbs(60);
  TestConsole tc(bbs);
  ASSERT_EQ(mvmon::ScreenOptionsFrom(
                common::ParseArguments(mvmon::kOptions, std::vector<std::string>{"--size", "80x25"},
                                       common::DashWords::kRefuse),
                tc.con->state.screenOptions),
            "");
  Resize(tc, 200, 60);
  tc.Run();
  EXPECT_EQ(tc.vm.platform->video.cols, 80);
  EXPECT_EQ(tc.vm.platform->video.rows, 25);
  EXPECT_EQ(tc.Row(24, 1, 7), "1 Help!");
}

TEST(ScreenOptions, SizeTakesColumnsByRowsOfAtLeastTheClassicScreen) {
  const struct {
    const char* value;
    bool ok;
    int cols, rows;
  } cases[] = {{"80x25", true, 80, 25},
               {"132X50", true, 132, 50},
               {"79x25", false, 0, 0},
               {"80x24", false, 0, 0},
               {"80x25x", false, 0, 0},
               {"big", false, 0, 0},
               {"9999x9999", true, platform::kMaxScreenCols, platform::kMaxScreenRows}};
  for (const auto& c : cases) {
    console::ScreenOptions o;
    const std::string error = mvmon::ScreenOptionsFrom(
        common::ParseArguments(mvmon::kOptions, std::vector<std::string>{"--size", c.value},
                               common::DashWords::kRefuse),
        o);
    EXPECT_EQ(error.empty(), c.ok) << c.value;
    if (c.ok) {
      EXPECT_EQ(o.maxCols, c.cols) << c.value;
      EXPECT_EQ(o.maxRows, c.rows) << c.value;
    }
  }
}

}  // namespace

namespace {

// The saver blanks the whole of a larger screen, its box anywhere on it, and gives back the
// screen as it was.
TEST(LargerScreen, TheSaverCoversTheWholeScreenAndGivesItBack) {
  Rig rig(60, kSizes[1]);
  rig.t.Pass(40);
  rig.tc.Run();
  ASSERT_TRUE(rig.st.SaverActive);
  const platform::VideoMemory& v = rig.tc.vm.platform->video;
  int boxCells = 0;
  for (int row = 1; row <= v.rows; ++row)
    for (int col = 1; col <= v.cols; ++col) {
      const platform::Cell& c = v.at(row, col);
      if (c.attr != mvinit::kListColour)
        ++boxCells;
      else
        EXPECT_EQ(c.ch, ' ') << row << "," << col;
    }
  EXPECT_GT(boxCells, 43 * 3);  // the box, its shadow, nothing else
  rig.t.Keys(" ");
  rig.tc.Run();
  ExpectFrame(rig.tc, kSizes[1], "after the saver");
}

}  // namespace
