// The node-control menus run in the headless console: F6, F3 and F4 with scripted keys,
// checked against the node records, the down-request files and the screen.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "MVDISP/popup.h"
#include "MVMON/node_control.h"
#include "MVMON/system_menu.h"
#include "common/dates.h"
#include "common/format.h"
#include "common/input.h"
#include "support/test_bbs.h"

namespace {

using testing_support::Caller;
using testing_support::TestBbs;
using testing_support::TestConsole;
namespace sc = platform::scan;

// Queues n Down keys and nothing else, so n of 0 sends no key. Callers pass item - 1 because a
// menu opens with its first item highlighted: item 4 takes three Downs.
void Downs(platform::VirtualTerminal& term, int n) {
  for (int i = 0; i < n; ++i) term.Extended(sc::kDown);
}

// Opens the System Control Menu and picks an item.
void SystemMenu(platform::VirtualTerminal& term, int item) {
  // These keys are only queued here. The menu opens and the item runs when the test next calls
  // tc.Run(), so a test can add the answer to a question before that.
  term.Extended(sc::F(6));
  Downs(term, item - 1);
  term.Keys("\r");
}

// From the node list: the flag menu (for all nodes from the statistics screen, for
// currentNode from the detail) and one of its items.
void FlagMenu(platform::VirtualTerminal& term, bool allNodes, int item) {
  // The screen under the menu decides its scope: F3 over the statistics acts on all nodes, F3 over
  // the detail on one. Both branches assume the node list is showing, so a test already on the
  // statistics must send F3 itself.
  if (allNodes)
    term.Extended(sc::F(2));
  else
    term.Keys("\r");
  term.Extended(sc::F(3));
  Downs(term, item - 1);
  term.Keys("\r");
}

// An up node with one flag on and the others at their defaults. The flag number is the array index
// itself, with no shift by one.
mvfile::NodeRecord WithFlag(int flag) {
  mvfile::NodeRecord r;
  r.statusCode = mvfile::kStatusUp;
  r.flags[static_cast<std::size_t>(flag)] = true;
  return r;
}

// The eight items take rows 9 to 16, with the prompt on row 17 right below them.
TEST(SystemControlMenu, ShowsItsEightItemsOverTheNodeList) {
  TestBbs bbs(2);
  TestConsole tc(bbs);
  tc.vm.terminal->Extended(sc::F(6));
  tc.Run();  // the script ends with the menu open
  EXPECT_EQ(tc.Row(8, 18, 19), "System Control Menu");
  // Padding to 46 columns checks the whole width of the item, so list text showing through after
  // the label would fail.
  EXPECT_EQ(tc.Row(9, 18, 46), common::Pad("Down This node when user logs off", 46));
  EXPECT_EQ(tc.Row(15, 18, 46), common::Pad("Bring This Node Back up", 46));
  EXPECT_EQ(tc.Row(17, 17, 13), "Select Action");
  EXPECT_EQ(tc.Attr(10, 18), tc.con->colours.field);
  // Row 9 is highlighted and row 10 is not, so the first item is selected on opening. SystemMenu
  // and FlagMenu count their Downs from there.
  EXPECT_EQ(tc.Attr(9, 18), tc.con->colours.highlight);
}

// Item 2 logs off now and leaves an empty file; item 3 reboots and leaves one byte. Running them
// in both orders shows that the second choice replaces the file: it must shrink from 1 to 0 as
// well as grow from 0 to 1.
TEST(SystemControlMenu, LastDownChoiceOnANodeWins) {
  struct Case {
    int nodes, ups;  // Up from node 1 wraps to the last node
    int first, second;
    const char* file;
    std::size_t lengthAfterFirst, lengthAfterSecond;
    int downRequest;
  } cases[] = {
      {3, 0, 2, 3, "MVMDN.1", 0, 1, mvfile::kDownAndReboot},
      {3, 0, 3, 2, "MVMDN.1", 1, 0, mvfile::kLogoffNow},
      {12, 1, 2, 3, "MVMDN.12", 0, 1, mvfile::kDownAndReboot},
  };
  for (const Case& c : cases) {
    TestBbs bbs(c.nodes);
    TestConsole tc(bbs);
    // With 12 nodes and one Up the cursor wraps from node 1 to node 12, which also tries a
    // two-digit file extension.
    for (int i = 0; i < c.ups; ++i) tc.vm.terminal->Extended(sc::kUp);
    SystemMenu(*tc.vm.terminal, c.first);
    // The first choice has to run by itself, or its file length could not be checked before the
    // second choice overwrites it.
    tc.Run();
    const int node = c.ups ? c.nodes : 1;
    ASSERT_TRUE(bbs.dir.Exists(c.file)) << c.file;
    EXPECT_EQ(bbs.dir.Read(c.file).size(), c.lengthAfterFirst) << c.file;
    EXPECT_TRUE(bbs.ReadNode(node).flags[9]);
    EXPECT_TRUE(bbs.ReadNode(node).flags[10]);
    SystemMenu(*tc.vm.terminal, c.second);
    tc.Run();
    const std::string bytes = bbs.dir.Read(c.file);
    EXPECT_EQ(bytes.size(), c.lengthAfterSecond) << c.file;
    if (!bytes.empty()) {
      EXPECT_EQ(bytes, " ");
    }
    EXPECT_EQ(tc.con->nodes[node].DownRequest, c.downRequest);
    // Looks at one node that is not the target: node 2 when the target is 1, otherwise node 1.
    EXPECT_FALSE(bbs.ReadNode(node == 1 ? 2 : 1).flags[9]);  // the other nodes are left alone
  }
}

// Item 1 waits for the caller to leave, so it sets flag 9 but not the logoff flag 10. Item 7 must
// then undo all three traces: the file, the flag and the request held in memory. The cursor stays
// on node 2 between the two menus.
TEST(SystemControlMenu, DownAfterLogoffThenBackUp) {
  TestBbs bbs(2);
  TestConsole tc(bbs);
  tc.vm.terminal->Extended(sc::kDown);
  SystemMenu(*tc.vm.terminal, 1);
  tc.Run();
  EXPECT_TRUE(bbs.dir.Exists("MVMDN.2"));
  EXPECT_TRUE(bbs.ReadNode(2).flags[9]);
  EXPECT_FALSE(bbs.ReadNode(2).flags[10]);
  EXPECT_EQ(tc.con->nodes[2].DownRequest, mvfile::kDownAfterLogoff);
  SystemMenu(*tc.vm.terminal, 7);
  tc.Run();
  EXPECT_FALSE(bbs.dir.Exists("MVMDN.2"));
  EXPECT_FALSE(bbs.ReadNode(2).flags[9]);
  EXPECT_EQ(tc.con->nodes[2].DownRequest, mvfile::kNoRequest);
}

// While the system goes down as callers log off, F6 brings it back up: " Up " stands over
// F6's label wherever the key bar has one, and nowhere else.
TEST(SystemControlMenu, UpStandsOverTheF6LabelWhereTheKeyBarShowsIt) {
  TestBbs bbs(3);
  TestConsole tc(bbs);
  tc.vm.terminal->Keys("\r");  // the node detail, whose row 24 holds the navigation hints
  tc.Run();
  // Kept for comparison: on the detail the key bar is on row 25, so a label written to row 24 as
  // on the node list would overwrite these hints.
  const std::string hints = tc.Row(24);
  SystemMenu(*tc.vm.terminal, 4);
  tc.vm.terminal->Keys("Y");
  tc.Run();
  ASSERT_EQ(tc.con->state.SystemDownState, console::SystemDown::kRequested);
  EXPECT_EQ(tc.Row(24), hints);
  EXPECT_EQ(tc.Row(25, 41, 7), "6  Up  ");
  tc.vm.terminal->Keys("\r");  // back to the node list
  tc.Run();
  EXPECT_EQ(tc.Row(24, 41, 7), "6  Up  ");
  tc.vm.terminal->Extended(sc::F(2));  // the statistics: F6 has no label there
  tc.Run();
  EXPECT_EQ(tc.Row(24, 41, 7), "6      ");
}

// Item 4 lets callers finish, so flag 10 stays off; items 5 and 6 set it, and 6 also writes the
// one-byte reboot file. For a refused item the file length and banner are not looked at, and the
// checks expect no file, flag or request on the three nodes.
TEST(SystemControlMenu, WholeSystemItemsAskFirst) {
  struct Case {
    int item;
    const char* answer;
    bool done;
    std::size_t fileLength;
    int downRequest;
    bool logoff;
    const char* banner;
  } cases[] = {
      {4, "Y", true, 0, mvfile::kDownAfterLogoff, false, "Bringing Down "},
      {5, "y", true, 0, mvfile::kLogoffNow, true, "Bringing Down "},
      {6, "Y", true, 1, mvfile::kDownAndReboot, true, "System Reboot "},
      {5, "N", false, 0, 0, false, ""},
      {6, "\x1b", false, 0, 0, false, ""},
  };
  for (const Case& c : cases) {
    TestBbs bbs(3);
    TestConsole tc(bbs);
    SystemMenu(*tc.vm.terminal, c.item);
    tc.vm.terminal->Keys(c.answer);
    tc.Run();
    const std::string where = "item " + std::to_string(c.item) + " answer " + c.answer;
    EXPECT_NE(tc.Row(9, 34, 14), "Are you Sure ?") << where;  // the screen is back
    for (int n = 1; n <= 3; ++n) {
      const std::string file = "MVMDN." + std::to_string(n);
      // ASSERT leaves the test on a mismatch, so the read below is never tried on a file that
      // should exist but does not.
      ASSERT_EQ(bbs.dir.Exists(file), c.done) << where;
      if (c.done) {
        EXPECT_EQ(bbs.dir.Read(file).size(), c.fileLength) << where;
      }
      EXPECT_EQ(bbs.ReadNode(n).flags[9], c.done) << where;
      EXPECT_EQ(bbs.ReadNode(n).flags[10], c.logoff) << where;
      EXPECT_EQ(tc.con->nodes[n].DownRequest, c.downRequest) << where;
    }
    EXPECT_EQ(tc.con->state.SystemDownState,
              c.done ? console::SystemDown::kRequested : console::SystemDown::kNormal)
        << where;
    if (c.done) {
      // Exactly 14 columns are compared, which is why two of the banners end in a space.
      EXPECT_EQ(tc.Row(1, 23, 14), c.banner) << where;
    }
  }
}

// Every node is down already: the refresh after the item finds the system down, and row 1
// says so at once, not "Bringing Down" until the next whole redraw.
TEST(SystemControlMenu, RowOneSaysSystemIsDownWhenEveryNodeIsDownAlready) {
  for (int item : {4, 5}) {
    TestBbs bbs(3);
    mvfile::NodeRecord down;
    down.statusCode = mvfile::kStatusDown;
    // The nodes must be down on disk before the console runs, so that the refresh after the item
    // goes straight to kAllDown instead of staying at kRequested.
    for (int n = 1; n <= 3; ++n) bbs.WriteNode(n, down);
    TestConsole tc(bbs);
    SystemMenu(*tc.vm.terminal, item);
    tc.vm.terminal->Keys("Y");
    tc.Run();
    ASSERT_EQ(tc.con->state.SystemDownState, console::SystemDown::kAllDown) << item;
    EXPECT_EQ(tc.Row(1, 23, 14), "System is Down") << item;
  }
}

TEST(ConfirmBox, AsksWithTheVipTuneInAWindow) {
  TestBbs bbs(3);
  TestConsole tc(bbs);
  SystemMenu(*tc.vm.terminal, 5);
  tc.Run();  // the script ends in the box
  EXPECT_EQ(tc.Row(9, 34, 14), "Are you Sure ?");
  // Yes stands in columns 35 to 37 and No in 45 and 46; the click test for YesNoInput relies on
  // these places.
  EXPECT_EQ(tc.Row(11, 35, 12), "Yes       No");
  EXPECT_EQ(tc.Attr(11, 35), tc.con->colours.highlight);
  EXPECT_EQ(tc.Attr(10, 31), tc.con->colours.window);
  // The corners are read as raw character codes, 0xDA top left and 0xD9 bottom right in the PC
  // character set. They put the frame at rows 8 to 12 and columns 30 to 50, so the shadow cell at
  // 13, 51 lies just outside it.
  EXPECT_EQ(tc.vm.platform->video.at(8, 30).ch, 0xDA);
  EXPECT_EQ(tc.vm.platform->video.at(12, 50).ch, 0xD9);
  EXPECT_EQ(tc.Attr(13, 51), mvdisp::kShadowAttr);
  // Stops the test here if nothing was played, since back() on an empty vector is undefined.
  ASSERT_FALSE(tc.vm.speaker->played.empty());
  EXPECT_EQ(tc.vm.speaker->played.back(), tc.con->tunes.vip);
}

// Item 7 acts on the current node and item 8 on all. Both nodes start with the same automatic
// logoff, so node 2 tells the two apart: it keeps its request after 7 and loses it after 8.
TEST(SystemControlMenu, BringingUpClearsAnAutomaticLogoff) {
  for (int item : {7, 8}) {
    TestBbs bbs(2, "BADCALLER=EVIL EDDIE\r\n");
    bbs.WriteNode(1, Caller("EVIL EDDIE"));
    bbs.WriteNode(2, Caller("EVIL EDDIE"));
    TestConsole tc(bbs);
    tc.Run();  // the first refresh logs both callers off
    ASSERT_EQ(tc.con->nodes[1].DownRequest, mvfile::kBadCallerLoggedOff);
    ASSERT_TRUE(bbs.ReadNode(1).flags[10]);
    // Called directly, without menu keys or a confirmation, so no further tc.Run() comes between
    // the call and the checks.
    mvmon::RunSystemControlItem(*tc.con, item);
    EXPECT_EQ(tc.con->nodes[1].DownRequest, mvfile::kNoRequest) << item;
    EXPECT_FALSE(bbs.ReadNode(1).flags[10]) << item;
    EXPECT_EQ(tc.con->nodes[2].DownRequest, item == 8 ? mvfile::kNoRequest : mvfile::kBadCallerLoggedOff);
  }
}

// Both the file and the console's own copy are checked, because a cancelled question must leave
// the two as they were. The rows start from both flag states, so storing a fixed value on Escape
// would be caught.
TEST(NodeFlagMenu, AllNodesStoreTheAnswerOrNothing) {
  struct Case {
    const char* name;
    bool before;
    std::string answer;  // empty: the time-out
    bool after;
  } cases[] = {
      {"N stores 0", true, "N", false},
      {"n stores 0", true, "n", false},
      {"Y stores 1", false, "Y", true},
      {"other keys are ignored", false, "xq\rY", true},
      {"Escape stores nothing", true, "\x1b", true},
      {"Escape stores nothing either way", false, "\x1b", false},
      {"the time-out stores nothing", true, "", true},
  };
  for (const Case& c : cases) {
    TestBbs bbs(3);
    for (int n = 1; n <= 3; ++n) bbs.WriteNode(n, c.before ? WithFlag(4) : mvfile::NodeRecord{});
    TestConsole tc(bbs);
    FlagMenu(*tc.vm.terminal, true, 4);  // Toggle Bell Enable
    if (c.answer.empty())
      tc.vm.terminal->Pass(5.5);
    else
      tc.vm.terminal->Keys(c.answer);
    // If the box were still open it would take this Escape and the view would stay on the
    // statistics, so the viewMode check at the end also proves that the question closed.
    tc.vm.terminal->Keys("\x1b");  // back to the node list, once the box has gone
    tc.Run();
    for (int n = 1; n <= 3; ++n) {
      EXPECT_EQ(bbs.ReadNode(n).flags[4], c.after) << c.name << " node " << n;
      // The console's copy holds -1 for on, hence the comparison with 0 instead of with true.
      EXPECT_EQ(tc.con->nodes[n].flag[4] != 0, c.after) << c.name << " node " << n;
    }
    EXPECT_EQ(tc.con->state.viewMode, console::kViewNodeList) << c.name;
  }
}

// Uses the all-nodes path, because that one asks for a value; picking a flag item for a single
// node just toggles it.
TEST(FlagQuestion, AsksInTheSameBox) {
  TestBbs bbs(1);
  TestConsole tc(bbs);
  FlagMenu(*tc.vm.terminal, true, 1);
  tc.Run();  // the script ends in the box
  EXPECT_EQ(tc.Row(9, 34, 13), "Turn Flag on?");
  EXPECT_EQ(tc.Row(10, 34, 14), "*no turns off*");
  EXPECT_EQ(tc.Row(11, 35, 12), "Yes       No");
  ASSERT_FALSE(tc.vm.speaker->played.empty());
  EXPECT_EQ(tc.vm.speaker->played.back(), tc.con->tunes.vip);
}

// Flag 9 and the MVMDN files must change together: Y makes a file for each node and sets the flag,
// N removes both.
TEST(NodeFlagMenu, NextDownForAllNodesCreatesOrDeletesTheFiles) {
  TestBbs bbs(2);
  TestConsole tc(bbs);
  FlagMenu(*tc.vm.terminal, true, 8);
  tc.vm.terminal->Keys("Y");
  tc.Run();
  EXPECT_TRUE(bbs.dir.Exists("MVMDN.1"));
  EXPECT_TRUE(bbs.dir.Exists("MVMDN.2"));
  EXPECT_TRUE(bbs.ReadNode(2).flags[9]);
  // FlagMenu is not used the second time because the statistics are already showing. Seven Downs
  // reach item 8 again, then Enter picks it and N answers.
  tc.vm.terminal->Extended(sc::F(3));
  Downs(*tc.vm.terminal, 7);
  tc.vm.terminal->Keys("\rN");
  tc.Run();
  EXPECT_FALSE(bbs.dir.Exists("MVMDN.1"));
  EXPECT_FALSE(bbs.dir.Exists("MVMDN.2"));
  EXPECT_FALSE(bbs.ReadNode(2).flags[9]);
}

// An item's number is not always its flag's number: item 6 is flag 7, item 10 is flag 15 and item
// 11 is flag 11. A change to the menu's order has to be matched in this table.
TEST(NodeFlagMenu, OneNodeTogglesItsFlag) {
  struct Case {
    int item, flag;
    bool before;
  } cases[] = {
      // Every item's own flag (they skip 6, 13 and 14 and put 15 before 11), from on and off.
      {1, 1, true},    {2, 2, false},   {3, 3, true},    {4, 4, false},   {5, 5, true},
      {6, 7, false},   {7, 8, true},    {8, 9, true},  // Next Down on: the down-request file goes
      {8, 9, false},                                   // off: an empty one is made
      {9, 10, true},   {10, 15, false}, {11, 11, true},  {12, 12, false}, {13, 16, true},
      {14, 17, false}, {15, 18, true},  {16, 19, false},
  };
  for (const Case& c : cases) {
    TestBbs bbs(2);
    bbs.WriteNode(2, c.before ? WithFlag(c.flag) : mvfile::NodeRecord{});
    // A node with flag 9 on also has its file, so the starting state is consistent and the toggle
    // has something to delete.
    if (c.flag == 9 && c.before) bbs.dir.Write("MVMDN.2", "");
    TestConsole tc(bbs);
    tc.vm.terminal->Extended(sc::kDown);
    FlagMenu(*tc.vm.terminal, false, c.item);
    tc.Run();
    const std::string where = "flag " + std::to_string(c.flag);
    const mvfile::NodeRecord after = bbs.ReadNode(2);
    // Walks all the flags, not just the chosen one. For {10, 15, false} flag 15 alone must be on
    // afterwards; for {1, 1, true} none may be.
    for (int f = 1; f <= mvfile::kNodeFlagCount; ++f)
      EXPECT_EQ(after.flags[static_cast<std::size_t>(f)], f == c.flag ? !c.before : false)
          << where << " " << f;
    EXPECT_FALSE(bbs.ReadNode(1).flags[static_cast<std::size_t>(c.flag)]) << where;
    if (c.flag == 9) {
      EXPECT_EQ(bbs.dir.Exists("MVMDN.2"), !c.before) << where;
      if (!c.before) {
        EXPECT_EQ(bbs.dir.Read("MVMDN.2").size(), 0u);
      }
    }
    EXPECT_EQ(tc.con->state.viewMode, console::kViewDetail);
    EXPECT_NE(tc.Row(9, 30, 22), "Toggle Paged Displayed") << where;  // the menu is gone
  }
}

// Item 17 comes after the sixteen flag items and, unlike them, asks even for a single node, hence
// the Y in both rounds.
TEST(NodeFlagMenu, ResetTotalCallsForOneNodeOrAll) {
  for (bool all : {false, true}) {
    TestBbs bbs(3);
    std::vector<mvfile::RecordBytes> before;
    for (int n = 1; n <= 3; ++n) {
      mvfile::NodeRecord r;
      r.statusCode = mvfile::kStatusUp;
      r.totalCalls = 70000 + n;
      r.detailNumber = 5;
      mvfile::RecordBytes bytes;
      // Fills the record with a pattern that differs by node before encoding. Bytes the encoder
      // does not write keep it, so a reset that rebuilt the record instead of patching it would
      // show up in the byte comparison.
      for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(i + n);
      mvfile::EncodeNodeRecord(r, bytes);
      // Record 1 is the system record, so node n is stored in record n + 1.
      bbs.WriteRecord(n + 1, bytes);
      before.push_back(bytes);
    }
    TestConsole tc(bbs);
    tc.vm.terminal->Extended(sc::kDown);
    FlagMenu(*tc.vm.terminal, all, 17);
    tc.vm.terminal->Keys("Y");
    tc.Run();
    for (int n = 1; n <= 3; ++n) {
      // Only the four bytes of the total calls change.
      mvfile::RecordBytes want = before[static_cast<std::size_t>(n - 1)];
      // The cursor is on node 2, so the single-node round expects a zero there only; nodes 1 and 3
      // keep 70001 and 70003.
      if (all || n == 2) mvfile::PutInt32(want, mvfile::node_offset::kTotalCalls, 0);
      EXPECT_EQ(bbs.RawRecord(n + 1), want) << "all " << all << " node " << n;
    }
  }
}

// The flag must be set by changing one bit in the file as it stands now. Writing the node back
// from the console's memory would drop what the BBS stored in the meantime.
TEST(SetNodeFlag, NodeFiveChangesOnlyItsFlagBitInRecordSix) {
  TestBbs bbs(6);
  TestConsole tc(bbs);
  tc.Run();  // started and refreshed
  // Meanwhile the BBS on node 5 turns its flag 3 on: the console's copy does not know.
  std::string info = bbs.dir.Read("NODEINFO.DAT");
  // Node 5 is record 6, which starts after five whole records. Flag f is bit (f - 1) % 8 of byte
  // (f - 1) / 8: flag 3 is 0x04 and flag 4 is 0x08 in the first byte.
  const std::size_t flagByte = 5 * mvfile::kNodeRecordLength + mvfile::node_offset::kNodeFlags;
  info[flagByte] = static_cast<char>(info[flagByte] | 0x04);
  bbs.dir.Write("NODEINFO.DAT", info);

  // The arguments after the console are flag 4, the value -1 for on, and node 5.
  mvmon::SetNodeFlag(*tc.con, 4, -1, 5);
  std::string expected = info;
  expected[flagByte] = static_cast<char>(expected[flagByte] | 0x08);
  // Comparing the whole file shows that flag 3 survived and that no other record was touched.
  EXPECT_EQ(bbs.dir.Read("NODEINFO.DAT"), expected);
  EXPECT_EQ(tc.con->nodes[5].flag[4], -1);

  mvmon::SetNodeFlag(*tc.con, 19, -1, 5);
  // Flag 19 gives 18 / 8 = 2 and 18 % 8 = 2, so it is bit 0x04 two bytes further on.
  expected[flagByte + 2] = static_cast<char>(expected[flagByte + 2] | 0x04);
  EXPECT_EQ(bbs.dir.Read("NODEINFO.DAT"), expected);
}

// Only Y in either case may reset. N, Escape and the time-out must leave the system record equal
// to the one written, old stamp included.
TEST(ResetStats, F4OnStatisticsAsksThenZeroesPeriodCountsAndStamps) {
  struct Case {
    std::string answer;  // empty: the time-out
    bool reset;
  } cases[] = {{"Y", true}, {"y", true}, {"N", false}, {"\x1b", false}, {"", false}};
  for (const Case& c : cases) {
    TestBbs bbs(1);
    mvfile::SystemRecord sys;
    sys.totalCount = {1000, 2000, 3000, 4000};
    sys.periodCount = {11, 22, 33, 44};
    // An old day and 01:00 as the time, so a new stamp cannot be mistaken for the one already
    // there.
    sys.periodResetStamp = {mvfile::StoredDay(common::DateToDay("01-02-2020")), 3600};
    mvfile::RecordBytes rec{};
    mvfile::EncodeSystemRecord(sys, rec);
    bbs.WriteRecord(1, rec);

    TestConsole tc(bbs);
    tc.vm.terminal->Extended(sc::F(2));
    tc.vm.terminal->Extended(sc::F(4));
    // The clock is read before the answer is processed and serves as the lower bound for the new
    // stamp, with one second allowed above it.
    const double asked = tc.vm.clock->SecondsSinceMidnight();
    if (c.answer.empty())
      tc.vm.terminal->Pass(5.5);
    else
      tc.vm.terminal->Keys(c.answer);
    tc.Run();
    // The counters on the screen are the file's at once, not after the next timed refresh.
    EXPECT_EQ(tc.Row(17, 29, 7), c.reset ? "      0" : "     11") << "answer '" << c.answer << "'";
    // Sent only now because the counter row has to be read while the statistics are still on the
    // screen.
    tc.vm.terminal->Keys("\x1b");
    tc.Run();
    EXPECT_EQ(tc.con->state.viewMode, console::kViewNodeList);
    const mvfile::SystemRecord now = mvfile::DecodeSystemRecord(bbs.RawRecord(1));
    // The running totals must survive in all cases; the reset covers the period counts alone.
    EXPECT_EQ(now.totalCount, sys.totalCount);
    if (c.reset) {
      EXPECT_EQ(now.periodCount, (std::array<int, 4>{0, 0, 0, 0}));
      EXPECT_EQ(now.periodResetStamp.day, mvfile::StoredDay(common::DateToDay("12-22-2026")));
      EXPECT_GE(now.periodResetStamp.seconds, static_cast<std::int32_t>(asked));
      EXPECT_LE(now.periodResetStamp.seconds, static_cast<std::int32_t>(asked) + 1);
    } else {
      EXPECT_EQ(now, sys) << "answer '" << c.answer << "'";
    }
    EXPECT_NE(tc.Row(9, 34, 14), "Are you Sure ?");
  }
}

// The clickable areas differ a little from the words: column 44 already counts as No although the
// word begins at 45, while 38, just after Yes, counts as nothing.
TEST(YesNoInput, ClicksOnTheAnswersAndTheTimeLimit) {
  struct Case {
    int col;
    bool yes, cancelled;
  } cases[] = {
      {35, true, false},  {37, true, false}, {44, false, false},
      {46, false, false}, {40, false, true},  // between the two: no answer, then the time-out
      {38, false, true},
  };
  for (const Case& c : cases) {
    TestBbs bbs(1);
    TestConsole tc(bbs);
    common::MouseReset(*tc.vm.platform);
    // tc.Run() is not called in this test, so the mouse is reset and marked present by hand before
    // the click is queued.
    tc.con->state.mousePresent = true;
    tc.vm.terminal->Click(c.col, 11);
    // Keeps the script from ending once the click is used up, so that a click on neither answer
    // can wait out the full limit.
    tc.vm.terminal->endWhenEmpty = false;
    const double start = tc.vm.clock->SecondsSinceMidnight();
    const mvmon::YesNo a = mvmon::YesNoInput(*tc.con);
    EXPECT_EQ(a.yes, c.yes) << c.col;
    EXPECT_EQ(a.cancelled, c.cancelled) << c.col;
    // Measured on the console's test clock. A hit must answer well within half a second, and a
    // miss must last the whole kYesNoSeconds, which shows that it neither answers nor cuts the
    // wait short.
    const double waited = tc.vm.clock->SecondsSinceMidnight() - start;
    if (c.cancelled)
      EXPECT_NEAR(waited, mvmon::kYesNoSeconds, 0.05);
    else
      EXPECT_LT(waited, 0.5);
  }
}

// The number is not padded, so 7 gives MVMDN.7 and 123 gives MVMDN.123. The name is appended
// directly to bbsDir, which therefore has to end in a separator.
TEST(DownFile, NamesCarryThePlainNodeNumber) {
  TestBbs bbs(1);
  TestConsole tc(bbs);
  tc.Run();
  const std::string dir = tc.con->settings.bbsDir;
  for (int n : {7, 12, 123}) EXPECT_EQ(mvmon::DownFilePath(*tc.con, n), dir + "MVMDN." + std::to_string(n));
}

}  // namespace
