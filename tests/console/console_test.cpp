// The console run headless: a BBS directory, scripted keys and clicks, a set clock; the
// screen cells and the file bytes are what is checked.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <vector>

#include "MVDISP/views.h"
#include "MVFILE/node_record.h"
#include "MVMON/chat_callers.h"
#include "MVMON/periodic.h"
#include "common/format.h"
#include "console/monitor_log.h"
#include "support/run_program.h"
#include "support/test_bbs.h"

namespace {

using testing_support::Caller;
using testing_support::TestBbs;
using testing_support::TestConsole;
namespace sc = platform::scan;

int Count(const std::string& text, const std::string& what) {
  int n = 0;
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

TEST(ConsoleStartup, NodeListShowsEveryFieldWithItsColours) {
  TestBbs bbs(3);
  mvfile::NodeRecord alice = Caller("@ALICE@ SMITH", 0);
  alice.chatCode = 3;
  alice.chatWith = 2;
  bbs.WriteNode(1, alice);
  mvfile::NodeRecord down;
  bbs.WriteNode(3, down);
  TestConsole tc(bbs);
  EXPECT_EQ(tc.Run(), -1);
  const struct {
    int row, col;
    std::string text;
  } cells[] = {{6, 2, "1  "},
               {6, 6, "LOGG"},
               {6, 11, "INCH"},
               {6, 16, "2  "},
               {6, 20, "MSG  "},
               {6, 26, "Local"},
               {6, 32, "ALICE@ SMITH       "},
               {6, 52, "Springfield, IL  "},
               {6, 70, "NORMAL    "},
               {7, 6, " UP "},
               {7, 32, "Waiting For Calls.."},
               {8, 6, "DOWN"},
               {8, 32, std::string(19, ' ')}};
  for (const auto& c : cells)
    EXPECT_EQ(tc.Row(c.row, c.col, static_cast<int>(c.text.size())), c.text) << c.row;
  const int highlight = tc.con->colours.highlight;
  EXPECT_EQ(tc.Attr(6, 6), highlight);  // the cursor bar covers node 1's row
  EXPECT_EQ(tc.Attr(7, 6), 31);
  EXPECT_EQ(tc.Attr(8, 6), tc.con->colours.alert);
  EXPECT_EQ(tc.Attr(7, 11), 31);
  EXPECT_EQ(tc.Row(9, 2, 3), "   ");  // only three rows are written
  EXPECT_NE(bbs.Log().find(" MVMON Started\r\n"), std::string::npos);
}

TEST(ConsoleAlarms, NodeDueOffYesterdayBlinksHungAndLogsOnce) {
  TestBbs bbs(2);
  mvfile::NodeRecord late = Caller("BOB JONES");
  late.dueOffStamp.day -= 1;
  bbs.WriteNode(2, late);
  TestConsole tc(bbs);
  tc.vm.terminal->Pass(12);  // two more refreshes
  tc.Run();
  EXPECT_EQ(tc.Row(7, 6, 4), "HUNG");
  EXPECT_EQ(tc.Attr(7, 6), tc.con->colours.alert + 128);
  const std::string log = bbs.Log();
  EXPECT_EQ(Count(log, "Possible Hung Node # 2 Detected"), 1);
  EXPECT_EQ(Count(log, "  BOB JONES was due off system at 23:00 On 12-21-2026"), 1);
  ASSERT_FALSE(tc.vm.speaker->played.empty());
  EXPECT_EQ(tc.vm.speaker->played.front(), "MNL4C>L4C<L4CMB");
}

TEST(ConsoleTimers, MidnightFiresEveryTimerAtOnce) {
  TestBbs bbs(1);
  TestConsole tc(bbs);
  tc.vm.clock->Set({2026, 12, 22}, 86399.2);
  tc.vm.terminal->Keys(" ");  // a key just before midnight: the saver is far off
  tc.vm.terminal->Pass(1.0);
  tc.Run();
  EXPECT_EQ(tc.vm.clock->Today(), (platform::Date{2026, 12, 23}));
  EXPECT_TRUE(tc.con->state.SaverActive);
  EXPECT_LT(tc.con->state.LastRefreshTime, 2.0);  // refreshed after midnight too
  tc.vm.terminal->Extended(sc::kRight);           // wakes the screen and does nothing else
  tc.Run();
  EXPECT_EQ(tc.Row(2, 3, 10), "12-23-2026");
}

// "More than REFRESH seconds": exactly REFRESH after the last pass is not yet due, the next
// clock tick is.
TEST(ConsoleTimers, RefreshIsDueOnlyPastItsInterval) {
  TestBbs bbs(1, "REFRESH=5\r\nSAVER=600\r\n");
  TestConsole tc(bbs);
  tc.Run();
  const platform::Date day{2026, 12, 22};
  tc.vm.clock->Set(day, 43230.0);  // whole seconds, so that the difference is exactly 5
  mvmon::PeriodicTasks(*tc.con, mvmon::TasksCaller::kMainLoop);
  ASSERT_EQ(tc.con->state.LastRefreshTime, 43230.0);
  bbs.WriteNode(1, Caller("LATE COMER"));
  tc.vm.clock->Set(day, 43235.0);
  mvmon::PeriodicTasks(*tc.con, mvmon::TasksCaller::kMainLoop);
  EXPECT_EQ(tc.con->state.LastRefreshTime, 43230.0);
  EXPECT_EQ(tc.Row(6, 32, 10), "Waiting Fo");
  tc.vm.clock->Set(day, 43235.0 + 1 / 18.2);
  mvmon::PeriodicTasks(*tc.con, mvmon::TasksCaller::kMainLoop);
  EXPECT_EQ(tc.Row(6, 32, 10), "LATE COMER");
}

// The passes stay on the clock's tick, however late each wake-up is, and a key typed as a
// pass falls due is answered before it.
TEST(ConsoleTimers, PassesStayOnTheTickAndAKeyComesFirst) {
  TestBbs bbs(2, "REFRESH=1\r\nSAVER=600\r\n");
  TestConsole tc(bbs);
  console::Console& con = *tc.con;
  std::vector<double> starts;
  std::vector<int> nodeAtStart;
  con.upCalls.periodicTasks = [&] {
    if (con.state.refreshInProgress && (starts.empty() || Now(con) - starts.back() > 0.5)) {
      starts.push_back(Now(con));
      nodeAtStart.push_back(con.state.currentNode);
    }
    mvmon::PeriodicTasks(con, mvmon::TasksCaller::kRefresh);
  };
  tc.vm.terminal->stepSeconds = 0;
  ASSERT_EQ(tc.vm.clock->SecondsSinceMidnight(), 43200.0);
  tc.vm.terminal->Pass(121.001);
  tc.vm.terminal->Extended(sc::kDown);  // in the millisecond after the tick, before the pass
  tc.vm.terminal->Pass(1);
  tc.Run();
  ASSERT_GE(starts.size(), 100u);
  for (const double t : starts) EXPECT_LT(t - std::floor(t), 0.01) << t;
  ASSERT_EQ(nodeAtStart.size(), starts.size());
  // The pass of 12:02:01 waited for the key; the one before it had none to wait for.
  EXPECT_EQ(nodeAtStart[nodeAtStart.size() - 3], 1);
  EXPECT_EQ(nodeAtStart[nodeAtStart.size() - 2], 2);
}

// REFRESH=0: one pass after another, and the periodic work inside a pass (before a node
// in a new second) neither starts the refresh again nor redraws the list.
TEST(ConsoleTimers, NoRefreshStepInsideAPass) {
  TestBbs bbs(8, "REFRESH=0\r\nSAVER=600\r\n");
  TestConsole tc(bbs);
  tc.Run();
  console::Console& con = *tc.con;
  int passes = 0, calls = 0, redraws = 0;
  bool inPass = false;
  con.upCalls.periodicTasks = [&] {
    if (!con.state.refreshInProgress) return;
    if (!inPass) ++passes;
    inPass = true;
    ++calls;
    // A mark over node 1's number: a redraw of the list writes over it.
    con.pf.video.at(6, 2) = {'#', 7};
    tc.vm.clock->Advance(1);  // each record takes a second, so the work comes before each
    mvmon::PeriodicTasks(con, mvmon::TasksCaller::kRefresh);
    if (con.pf.video.at(6, 2).ch != '#') ++redraws;
  };
  for (int i = 0; i < 50; ++i) {
    inPass = false;
    tc.vm.clock->Set(tc.vm.clock->Today(), tc.vm.clock->SecondsSinceMidnight() + 0.06);
    mvmon::PeriodicTasks(con, mvmon::TasksCaller::kMainLoop);
  }
  EXPECT_EQ(passes, 50);
  EXPECT_EQ(calls, 50 * 8);  // one call per node of each pass
  EXPECT_EQ(redraws, 0);
}

TEST(ConsoleHelp, KeyLeavesHelpAndIsHandledClickOnlyLeaves) {
  TestBbs bbs(2);
  {
    TestConsole tc(bbs);
    tc.vm.terminal->Extended(sc::F(1));
    tc.vm.terminal->Extended(sc::F(2));
    tc.Run();
    EXPECT_FALSE(tc.con->state.helpShown);
    EXPECT_EQ(tc.con->state.viewMode, console::kViewStats);
  }
  {
    TestConsole tc(bbs);
    tc.vm.terminal->Extended(sc::F(1));
    tc.vm.terminal->Pass(0.5);
    tc.vm.terminal->Click(12, 24);  // over F2's label
    tc.Run();
    EXPECT_FALSE(tc.con->state.helpShown);
    EXPECT_EQ(tc.con->state.viewMode, console::kViewNodeList);
  }
}

// F1 on the help of a view with codes turns to a page naming every code its screen shows;
// the next key leaves help.
TEST(ConsoleHelp, F1AgainShowsTheCodesOfTheView) {
  TestBbs bbs(2);
  struct Case {
    const char* title;
    std::string_view keysFirst;
    std::vector<std::string (*)(int)> tables;
  };
  const Case cases[] = {
      {"Codes: Node List", "", {mvfile::StatusText, mvfile::ChatText, mvfile::ActivityText}},
      {"Codes: Node Detail",
       "\r",
       {mvfile::StatusText, mvfile::ChatText, mvfile::ActivityText, mvfile::ExtraText}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    TestConsole tc(bbs);
    tc.vm.terminal->Keys(c.keysFirst);
    tc.vm.terminal->Extended(sc::F(1));
    tc.vm.terminal->Extended(sc::F(1));
    tc.Run();
    std::string screen;
    for (int r = 1; r <= 25; ++r) screen += tc.Row(r) + "\n";
    EXPECT_NE(screen.find(c.title), std::string::npos) << screen;
    for (const auto table : c.tables)
      for (int code = 0;; ++code) {
        const std::string text = common::RTrim(table(code));
        if (text.size() < 2) break;  // past the table: the raw byte
        EXPECT_NE(screen.find(" " + text.substr(text.front() == ' ')), std::string::npos) << text;
      }
  }
  TestConsole tc(bbs);
  tc.vm.terminal->Extended(sc::F(1));
  tc.vm.terminal->Extended(sc::F(1));
  tc.vm.terminal->Keys("\x1b");
  tc.Run();
  EXPECT_FALSE(tc.con->state.helpShown);
  EXPECT_EQ(tc.con->state.viewMode, console::kViewNodeList);
  EXPECT_EQ(tc.Row(6, 2, 1), "1");
}

TEST(ConsoleSwitches, DownSwitchEndsOnceEveryNodeIsDown) {
  TestBbs bbs(2);
  bbs.WriteNode(1, {});
  bbs.WriteNode(2, {});
  TestConsole tc(bbs, "/D");
  tc.vm.terminal->Pass(1);
  EXPECT_EQ(tc.Run(), 0);
  EXPECT_TRUE(bbs.dir.Exists("MVMDN.1"));
  EXPECT_TRUE(bbs.dir.Exists("MVMDN.2"));
  EXPECT_TRUE(bbs.ReadNode(2).flags[9]);
  EXPECT_TRUE(bbs.ReadNode(2).flags[10]);
  EXPECT_EQ(tc.Row(6, 1, 80), std::string(80, ' '));  // the screen is cleared
}

// The bring-up of /U undoes the requests of /D in the same pass, but not the bring-down
// itself: later passes ask nothing again, and the console still ends once the nodes are down.
TEST(ConsoleSwitches, DownAndUpTogetherLeaveNoRequestAndStillEndWhenTheNodesAreDown) {
  TestBbs bbs(2);
  TestConsole tc(bbs, "/D /U");
  tc.vm.terminal->Pass(12);  // passes and refreshes with the nodes still up
  EXPECT_EQ(tc.Run(), -1);
  for (int node = 1; node <= 2; ++node) {
    EXPECT_FALSE(bbs.dir.Exists("MVMDN." + std::to_string(node)));
    EXPECT_FALSE(bbs.ReadNode(node).flags[9]);
    EXPECT_FALSE(bbs.ReadNode(node).flags[10]);
  }
  EXPECT_EQ(tc.con->state.SystemDownState, console::SystemDown::kRequested);
  EXPECT_EQ(tc.Row(1, 23, 14), "Bringing Down ");
  bbs.WriteNode(1, {});
  bbs.WriteNode(2, {});
  tc.vm.terminal->Pass(12);
  EXPECT_EQ(tc.Run(), 0);
  EXPECT_FALSE(bbs.dir.Exists("MVMDN.1"));
}

// A node shown with its last values says so beside its number, apart from the next label.
TEST(ConsoleKeys, DetailOfANodeNotCurrentSaysSoBesideTheNumber) {
  TestBbs bbs(2);
  TestConsole tc(bbs);
  tc.vm.terminal->Pass(0.5);
  tc.Run();
  tc.con->nodes[1].stale = true;  // as a pass that found the record locked leaves it
  tc.vm.terminal->Keys("\r");
  tc.Run();
  EXPECT_EQ(tc.Row(6, 9, 18), "1  (not current) S");
}

TEST(ConsoleKeys, EnterShowsDetailWithoutRefreshSpaceRefreshes) {
  TestBbs bbs(2);
  TestConsole tc(bbs);
  tc.vm.terminal->Pass(0.5);
  tc.Run();
  bbs.WriteNode(1, Caller("CAROL KING"));
  tc.vm.terminal->Keys("\r");
  tc.Run();
  EXPECT_EQ(tc.con->state.viewMode, console::kViewDetail);
  EXPECT_EQ(tc.Row(6, 34, 4), " UP ");
  EXPECT_EQ(tc.Row(16, 20, 5), "False");
  tc.vm.terminal->Keys(" ");
  tc.Run();
  EXPECT_EQ(tc.Row(6, 34, 4), "LOGG");
  EXPECT_EQ(tc.Row(9, 14, 10), "CAROL KING");
}

TEST(ConsoleCursor, WrapsAroundShortAndLongLists) {
  struct Case {
    int nodes;
    std::vector<std::uint8_t> keys;
    int cursorRow, currentNode, firstNode;
  } cases[] = {
      {3, {sc::kDown, sc::kDown, sc::kDown}, 1, 1, 1}, {3, {sc::kUp}, 3, 3, 1},
      {20, {sc::kEnd, sc::kDown}, 16, 1, 6},           {20, {sc::kUp}, 1, 20, 20},
      {20, {sc::kPgDn, sc::kPgDn}, 16, 11, 16},
  };
  for (const Case& c : cases) {
    mvdisp::Cursor cur;
    for (std::uint8_t k : c.keys) {
      cur = mvdisp::MoveCursor(cur, k, c.nodes);
      mvdisp::FixCursor(cur, c.nodes);
    }
    EXPECT_EQ(cur.cursorRow, c.cursorRow) << c.nodes;
    EXPECT_EQ(cur.currentNode, c.currentNode) << c.nodes;
    EXPECT_EQ(cur.firstNode, c.firstNode) << c.nodes;
  }
}

TEST(ConsoleCursor, LongListShowsNodeOneBelowTheLast) {
  TestBbs bbs(20);
  TestConsole tc(bbs);
  tc.vm.terminal->Extended(sc::kEnd);
  tc.vm.terminal->Extended(sc::kDown);
  tc.Run();
  EXPECT_EQ(tc.Row(6, 2, 3), "6  ");
  EXPECT_EQ(tc.Row(20, 2, 3), "20 ");
  EXPECT_EQ(tc.Row(21, 2, 3), "1  ");
  EXPECT_EQ(tc.Attr(21, 2), tc.con->colours.highlight);
}

// A cursor key draws only what it changes; the screen must be the one the whole view would
// draw, a row shown with its last values (grey) and a scrolled page included.
TEST(ConsoleCursor, KeysLeaveTheScreenAsTheWholeViewDrawsIt) {
  const struct {
    int nodes;
    std::vector<std::uint8_t> keys;
  } cases[] = {
      {8, {sc::kDown, sc::kDown, sc::kUp, sc::kUp, sc::kUp, sc::kEnd, sc::kHome, sc::kPgDn, sc::kPgUp}},
      {20, {sc::kDown, sc::kEnd, sc::kDown, sc::kUp, sc::kPgUp, sc::kUp, sc::kHome, sc::kDown}},
  };
  for (const auto& c : cases) {
    TestBbs bbs(c.nodes);
    bbs.WriteNode(2, Caller("CAROL KING"));
    TestConsole tc(bbs);
    tc.vm.terminal->Pass(0.5);
    tc.Run();
    for (int node : {1, 3}) tc.con->nodes[node].stale = true;  // as a pass that found them locked
    mvdisp::ShowView(*tc.con);
    for (std::size_t k = 0; k < c.keys.size(); ++k) {
      tc.vm.terminal->Extended(c.keys[k]);
      tc.Run();
      const auto shown = tc.vm.platform->video.cells;
      mvdisp::ShowView(*tc.con);
      EXPECT_TRUE(shown == tc.vm.platform->video.cells) << c.nodes << " nodes, key " << k;
    }
  }
}

TEST(ConsoleLogs, F9OpensTheActivityLogOfTheNodeAtItsEnd) {
  TestBbs bbs(8);
  std::string log;
  for (int i = 1; i <= 200; ++i) log += "Line " + std::to_string(i) + " of node seven\r\n";
  bbs.dir.Write("ACTIVITY.007", log);
  TestConsole tc(bbs);
  for (int i = 0; i < 6; ++i) tc.vm.terminal->Extended(sc::kDown);
  tc.vm.terminal->Extended(sc::F(9));
  tc.Run();  // the script ends inside the viewer
  EXPECT_EQ(tc.Row(5, 4, 25), "Viewing Log for node: 007");
  EXPECT_EQ(tc.Row(23, 2, 24), "Line 200 of node seven  ");
}

}  // namespace

namespace {

TEST(ConsoleLog, CreationLineOnlyBeforeTheFirstEntry) {
  TestBbs bbs(1);
  TestConsole tc(bbs);
  console::WriteLogLine(*tc.con, "first");
  console::WriteLogLine(*tc.con, "second");
  EXPECT_EQ(bbs.Log(),
            "MVMON log created at 12:00:00 on 12-22-2026\r\n12-22-2026 12:00:00 first\r\n"
            "12-22-2026 12:00:00 second\r\n");
}

TEST(ConsoleLogs, NodeLogComesFromTheLogDirectoryThroughItsDrive) {
  TestBbs bbs(2);
  bbs.dir.Write("MVDRIVES.CFG", "");
  std::filesystem::create_directories(bbs.dir.File("logs"));
  bbs.dir.Write("logs/ACTIVITY.002", "only line of node two\r\n");
  bbs.dir.Write("logs/MAKEMORV.DAT", bbs.dir.Read("MAKEMORV.DAT"));
  bbs.dir.Write("MVMON.CFG", bbs.dir.Read("MVMON.CFG") + "MVLOGDIR=L:\\LOGS\\\r\n");
  platform::DriveMap drives;
  drives.roots['L'] = bbs.dir.path();
  {
    TestConsole tc(bbs, "", drives);
    tc.vm.terminal->Extended(sc::kDown);
    tc.vm.terminal->Extended(sc::F(9));
    tc.Run();  // ends inside the viewer
    EXPECT_EQ(tc.Row(6, 2, 21), "only line of node two");
  }
  TestConsole tc(bbs, "", drives);
  tc.vm.terminal->Extended(sc::kDown);
  tc.vm.terminal->Extended(sc::F(9));
  tc.vm.terminal->Keys("\x1b");
  tc.Run();
  EXPECT_EQ(tc.vm.platform->files().CurrentDir() + "/", tc.vm.platform->homeDir);
  EXPECT_EQ(tc.Row(6, 2, 3), "1  ");  // back on the node list
}

TEST(ConsoleKeyBar, AltShowsTheAltSetAndReleaseBringsBackTheLabels) {
  TestBbs bbs(2);
  TestConsole tc(bbs);
  tc.vm.terminal->Alt(true);
  tc.Run();
  EXPECT_EQ(tc.Row(24, 1, 80),
            "1 Jump  2       3       4 Confg 5       6       7       8       9 MVLog 10      ");
  tc.vm.terminal->Alt(false);
  tc.Run();
  EXPECT_EQ(tc.Row(24, 1, 16), "1 Help! 2 Stats ");
  EXPECT_EQ(tc.Attr(24, 1), tc.con->colours.value);
  EXPECT_EQ(tc.Attr(24, 3), tc.con->colours.field);
}

TEST(ConsoleScreens, StartUpScreenShowsTheVersionForTwoSecondsOrUntilAKey) {
  TestBbs bbs(2);
  {
    TestConsole tc(bbs);
    tc.con->state.splashShown = false;
    tc.vm.terminal->Pass(1.5);  // the script ends while the start-up screen shows
    tc.Run();
    EXPECT_EQ(tc.Row(11, 43, 4), "2.16");
    EXPECT_EQ(tc.Attr(11, 43), 31);
    EXPECT_FALSE(tc.con->state.splashShown);
  }
  {
    TestConsole tc(bbs);
    tc.con->state.splashShown = false;
    tc.vm.terminal->Pass(2.5);
    tc.Run();
    EXPECT_TRUE(tc.con->state.splashShown);
  }
  {
    TestConsole tc(bbs);
    tc.con->state.splashShown = false;
    tc.vm.terminal->Extended(sc::F(2));  // ends the start-up screen and nothing else
    const double start = tc.vm.clock->SecondsSinceMidnight();
    tc.Run();
    EXPECT_TRUE(tc.con->state.splashShown);
    EXPECT_LT(tc.vm.clock->SecondsSinceMidnight() - start, 1.0);
    EXPECT_EQ(tc.con->state.viewMode, console::kViewNodeList);
  }
}

TEST(ConsoleScreens, BringDownShowsOnTheFrameAndOverTheF6Label) {
  TestBbs bbs(2);
  TestConsole tc(bbs, "/D");
  tc.Run();
  EXPECT_EQ(tc.Row(1, 23, 14), "Bringing Down ");
  tc.vm.terminal->Keys(" ");
  tc.Run();
  EXPECT_EQ(tc.Row(24, 43, 4), " Up ");
  EXPECT_EQ(tc.Row(1, 3, 19), std::string(19, '\xC4'));  // no next event: the frame line
}

TEST(ConsoleMouse, RowClicksSelectAndRightClickOpensTheDetail) {
  TestBbs bbs(5);
  {
    TestConsole tc(bbs);
    tc.vm.terminal->Click(40, 14);  // list row 9: there are only 5 nodes
    tc.vm.terminal->Pass(0.5);
    tc.vm.terminal->Click(40, 8, platform::kRightButton);  // row 3
    tc.Run();
    EXPECT_EQ(tc.con->state.currentNode, 3);
    EXPECT_EQ(tc.con->state.viewMode, console::kViewDetail);
  }
  {
    TestConsole tc(bbs);
    tc.vm.terminal->Click(35, 23);  // the Down hint
    tc.vm.terminal->Pass(0.1);
    tc.vm.terminal->Click(35, 23);  // within 0.25 s: the same click
    tc.Run();
    EXPECT_EQ(tc.con->state.currentNode, 2);
  }
}

}  // namespace

namespace {

TEST(ConsoleMouse, RightClickOnAnEnterRegionOfTheDetailIsOneEnter) {
  TestBbs bbs(3);
  TestConsole tc(bbs);
  tc.vm.terminal->Keys("\r");                            // the detail of node 1
  tc.vm.terminal->Click(23, 5, platform::kRightButton);  // [Quit]
  tc.Run();
  EXPECT_EQ(tc.con->state.viewMode, console::kViewNodeList);
  EXPECT_TRUE(tc.vm.platform->keys.Empty());
}

TEST(ConsoleKeys, ReloadAfterTheEditorKeepsTheNodesPendingRequests) {
  TestBbs bbs(3);
  bbs.WriteNode(2, Caller("DORA MILLS"));
  bbs.dir.Write("MVMDN.2", "");
  TestConsole tc(bbs);
  tc.Run();
  tc.con->nodes[2].DownRequest = mvfile::kDownAfterLogoff;
  tc.con->nodes[2].vipMark = -1;  // the VIP alarm of the caller on line was raised
  tc.vm.terminal->Extended(sc::kAltF4);
  tc.vm.terminal->Pass(1);             // the editor is open before the test types
  tc.vm.terminal->Extended(sc::F(3));  // leaves it without writing
  tc.Run();
  for (int row = 1; row <= 25; ++row)  // F3 was the editor's, not the node list's alarm menu
    EXPECT_EQ(tc.Row(row).find("Alarm Menu"), std::string::npos);
  EXPECT_EQ(tc.con->nodes.MaxNode(), 3);
  EXPECT_EQ(tc.con->nodes[2].vipMark, -1);
  EXPECT_EQ(tc.con->nodes[2].DownRequest, mvfile::kDownAfterLogoff);
  EXPECT_TRUE(bbs.ReadNode(2).flags[9]);  // the request is still asserted
  EXPECT_EQ(tc.con->state.viewMode, console::kViewNodeList);
}

// A key's action leaves its redraw to the main loop, which does it once: one refresh pass
// after the action, not one by the action and another by its caller.
TEST(ConsoleKeys, AnActionIsRedrawnWithOneRefresh) {
  const struct {
    const char* name;
    void (*keys)(platform::VirtualTerminal&);
  } cases[] = {
      {"node batch file", [](platform::VirtualTerminal& t) { t.Extended(sc::kAltF1); }},
      {"alarm menu's list",
       [](platform::VirtualTerminal& t) {
         t.Extended(sc::F(3));
         for (int i = 1; i < 7; ++i) t.Extended(sc::kDown);  // View Security Alarm List
         t.Keys("\r\x1b");
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TestBbs bbs(1, "NODEBATPREF=NODE\r\nREFRESH=600\r\n");
    bbs.dir.Write("NODE1.BAT", "");
    TestConsole tc(bbs);
    tc.Run();
    int passes = 0;  // the refresh calls up once a pass
    tc.con->upCalls.periodicTasks = [&] {
      ++passes;
      mvmon::PeriodicTasks(*tc.con, mvmon::TasksCaller::kRefresh);
    };
    c.keys(*tc.vm.terminal);
    tc.Run();
    EXPECT_EQ(passes, 1);
    EXPECT_EQ(tc.Row(6, 6, 4), " UP ");  // the list is back
  }
}

TEST(ConsoleKeyBar, HoldingAltStopsTheSaver) {
  TestBbs bbs(2);
  TestConsole tc(bbs);
  tc.vm.terminal->Pass(40);  // SAVER is 30 seconds
  tc.Run();
  ASSERT_TRUE(tc.con->state.SaverActive);
  tc.vm.terminal->Alt(true);
  tc.Run();
  EXPECT_FALSE(tc.con->state.SaverActive);
  EXPECT_EQ(tc.Row(24, 1, 7), "1 Jump ");
}

}  // namespace

namespace {

// MAXNODE left at 254 over a BBS of three nodes: the records past the end read as blanks
// and the start-up flag work on them costs nothing.
TEST(ConsoleStartup, MaxnodeAboveTheFileStartsAtOnce) {
  TestBbs bbs(3);
  bbs.dir.Write("MVMON.CFG", "MVDIR=" + bbs.dir.path() + "\r\nMVLOGDIR=" + bbs.dir.path() + "\r\n");
  TestConsole tc(bbs);
  const double start = tc.vm.clock->SecondsSinceMidnight();
  tc.Run();
  EXPECT_EQ(tc.con->nodes.MaxNode(), 254);
  EXPECT_LT(tc.vm.clock->SecondsSinceMidnight() - start, 1.0);
  EXPECT_EQ(tc.Row(2, 60, 7), "       ");
  EXPECT_EQ(bbs.Log().find("FAILED"), std::string::npos);
  EXPECT_EQ(tc.Row(8, 2, 3), "3  ");
  EXPECT_EQ(bbs.dir.Read("NODEINFO.DAT").size(), 4u * mvfile::kNodeRecordLength);
}

}  // namespace

namespace {

TEST(ConsoleChat, CallersAvailableForChatListsTheNodesWithACaller) {
  TestBbs bbs(12);
  mvfile::NodeRecord paged = Caller("ERIN WALSH WITH A VERY LONG NAME");
  paged.chatCode = 2;
  bbs.WriteNode(2, paged);
  bbs.WriteNode(11, Caller("FRED"));
  TestConsole tc(bbs);
  tc.Run();
  EXPECT_EQ(mvmon::ChatCallerEntries(*tc.con),
            (std::vector<std::string>{"002 ERIN WALSH WITH A V PAGD ", "011 FRED                AVAL "}));
  tc.con->state.viewMode = console::kViewChat;
  tc.vm.terminal->Extended(sc::F(3));
  tc.Run();  // ends with the menu on the screen
  bool title = false;
  for (int row = 1; row <= 25; ++row)
    title |= tc.Row(row).find("Callers Available for chat") != std::string::npos;
  EXPECT_TRUE(title);

  TestBbs empty(2);
  TestConsole none(empty);
  none.Run();
  EXPECT_EQ(mvmon::ChatCallerEntries(*none.con), std::vector<std::string>{"No Caller's Chat Status"});
}

}  // namespace

namespace {

// The frame around the values: the detail's date leaves room for the speed's label, the
// node list's "more" mark shows only while nodes lie below the list, and the statistics help
// names no key that does nothing there.
TEST(ConsoleFrames, LabelsFitTheirValuesAndPromiseOnlyWhatWorks) {
  for (const int nodes : {3, 16, 17}) {
    TestBbs bbs(nodes);
    bbs.WriteNode(1, Caller("CAROL KING"));
    TestConsole tc(bbs);
    tc.vm.terminal->Pass(0.5);
    tc.Run();
    EXPECT_EQ(tc.Row(22, 36, 10), nodes > 16 ? " \x1F more \x1F " : std::string(10, '\xC4')) << nodes;
    tc.vm.terminal->Keys("\r");
    tc.Run();
    EXPECT_EQ(tc.Row(10, 62, 5), " Bps:");
    EXPECT_EQ(tc.Row(10, 67, 5), "14400");
  }
  TestBbs bbs(2);
  TestConsole tc(bbs);
  tc.vm.terminal->Extended(sc::F(2));
  tc.vm.terminal->Extended(sc::F(1));
  tc.Run();
  ASSERT_TRUE(tc.con->state.helpShown);
  for (int row = 1; row <= 25; ++row) EXPECT_EQ(tc.Row(row).find("F9"), std::string::npos) << tc.Row(row);
}

// One console per BBS: real consoles over one BBS directory, each with its own handles, so
// the claim on NODEINFO.DAT is refused between them as between two processes.
constexpr const char* kRefused = "MVMON: another console already runs on this BBS (";

// A second console ends at once with 1 and touches nothing: it clears no page flag and does
// not start. From another folder it is refused the same way; --force starts it,
// and once the first ends the forced one holds the BBS.
TEST(BbsClaim, ASecondConsoleIsRefusedUnlessForced) {
  TestBbs bbs(2);
  TestConsole first(bbs);
  EXPECT_EQ(first.Run(), -1);
  mvfile::NodeRecord paging = Caller("PAT PAGER");
  paging.flags[mvfile::kFlagPagingSysop] = true;
  bbs.WriteNode(1, paging);

  TestConsole second(bbs);
  EXPECT_EQ(second.Run(), 1);
  EXPECT_EQ(second.con->settings.exitMessage.rfind(kRefused, 0), 0u) << second.con->settings.exitMessage;
  EXPECT_NE(second.con->settings.exitMessage.find("; --force starts this one beside it"), std::string::npos);
  EXPECT_TRUE(bbs.ReadNode(1).flags[mvfile::kFlagPagingSysop]);
  EXPECT_EQ(Count(bbs.Log(), "MVMON Started"), 1) << bbs.Log();

  testing_support::TempDir elsewhere;
  elsewhere.Write("MVMON.CFG", "MVDIR=" + bbs.dir.path() + "/\r\nMVLOGDIR=" + bbs.dir.path() + "/\r\n");
  TestConsole another(elsewhere, testing_support::Time::kScripted);
  EXPECT_EQ(another.Run(), 1);

  TestConsole forced(bbs);
  forced.con->bbsClaim.force = true;
  EXPECT_EQ(forced.Run(), -1);
  EXPECT_EQ(Count(bbs.Log(), "Started with --force beside another console on the BBS of "), 1) << bbs.Log();

  first.vm.terminal->Extended(sc::kF10);
  EXPECT_EQ(first.Run(), 0);
  forced.vm.terminal->Pass(6);  // a refresh
  forced.Run();
  EXPECT_EQ(Count(bbs.Log(), "is claimed by this console now: a second console on this BBS is refused"), 1)
      << bbs.Log();
  TestConsole after(bbs);
  EXPECT_EQ(after.Run(), 1);
}

// A NODEINFO.DAT replaced while the console runs (restored from a backup, rewritten by a
// tool) is claimed again at the next refresh.
TEST(BbsClaim, TheClaimFollowsAReplacedNodeFile) {
  TestBbs bbs(2);
  TestConsole first(bbs);
  first.Run();
  std::filesystem::copy_file(bbs.dir.File("NODEINFO.DAT"), bbs.dir.File("NODEINFO.NEW"));
  std::filesystem::rename(bbs.dir.File("NODEINFO.NEW"), bbs.dir.File("NODEINFO.DAT"));
  first.vm.terminal->Pass(6);
  first.Run();
  TestConsole second(bbs);
  EXPECT_EQ(second.Run(), 1);
  EXPECT_EQ(Count(bbs.Log(), "could not be claimed"), 0) << bbs.Log();
}

// The headless readers are no consoles: they run beside one and never keep one out.
TEST(BbsClaim, TheHeadlessReadersNeitherClaimNorAreRefused) {
  TestBbs bbs(2);
  TestConsole console(bbs);
  console.Run();
  const testing_support::RunResult status = testing_support::RunMvmon(bbs.dir.path(), "--status");
  EXPECT_EQ(status.code, 0) << status.err;
  const testing_support::RunResult forced = testing_support::RunMvmon(bbs.dir.path(), "--status --force");
  EXPECT_EQ(forced.code, 2);
  EXPECT_EQ(forced.err, "MVMON: --force works with the console only (MVMON --help lists the options)\n");
}

}  // namespace
