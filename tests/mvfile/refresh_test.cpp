// The refresh pass over small hand-made NODEINFO.DAT files.
#include "MVFILE/refresh.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "MVFILE/node_model.h"
#include "MVFILE/shared_io.h"
#include "MVMON/node_control.h"
#include "MVMON/redraw.h"
#include "common/format.h"
#include "rig.h"

namespace mvfile {
namespace {

using mvfile_test::LoggedOn;
using mvfile_test::NodeBytes;
using mvfile_test::NodeFile;
using mvfile_test::Rig;

struct ShownCase {
  int storedDay;
  std::int32_t seconds;
  const char* date;
  const char* time;
};

TEST(StampText, ShownForms) {
  const ShownCase cases[] = {
      {29219, 0, "01-01-1980", "00:00"},
      {29219 + 365, 45296, "12-31-1980", "12:34"},  // 1980 is a leap year
      {0, 86399, "01-01-1900", "23:59"},
      {29218 + 32767, 86400, "%%%%%%%%%%", "24:00"},  // the last day kept, past what a date can show
      {29218 + 32768, 86401, "          ", "INVLD"},  // stored as a negative 16-bit value
      {65535, -1, "          ", "INVLD"},
  };
  for (const ShownCase& c : cases) {
    EXPECT_EQ(StampDateText(c.storedDay), c.date) << c.storedDay;
    EXPECT_EQ(StampTimeText(c.seconds), c.time) << c.seconds;
  }
}

class Refresh : public ::testing::Test {
 protected:
  explicit Refresh(int maxNode = 4) : rig(maxNode) {
    rig.con->upCalls.periodicTasks = [this] {
      ++periodic;
      shownDuringPass = rig.Screen(2, 60, 7);
    };
  }
  NodeEntry& Node(int n) { return rig.con->nodes[n]; }
  // A pass as the console runs it: then what it left to the node control.
  void Run() { mvmon::RefreshNodes(*rig.con); }
  Rig rig;
  int periodic = 0;
  std::string shownDuringPass;
};

TEST_F(Refresh, FillsSystemStatsWithMasks) {
  RecordBytes sys = BlankRecord();
  SystemRecord s;
  s.totalCount = {1234567, 123456, -5, 99999999};
  s.periodCount = {65535, 0, 1000, 7};
  s.periodResetStamp = {29219 + 31, 3600 * 13 + 60 * 5};
  EncodeSystemRecord(s, sys);
  rig.WriteNodeFile({sys});
  Run();
  const SystemStats& st = rig.con->stats;
  EXPECT_EQ(st.sysCounter1, " 1,234,567 ");
  EXPECT_EQ(st.sysCounter2, " 123,456 ");
  EXPECT_EQ(st.sysCounter3, "      -5 ");
  EXPECT_EQ(st.sysCounter4, "99,999,999");  // too wide for its mask: wider, never cut
  EXPECT_EQ(st.sysCounter5, " 65,535");
  EXPECT_EQ(st.sysCounter6, "      0");
  EXPECT_EQ(st.sysCounter7, "  1,000");
  EXPECT_EQ(st.sysCounter8, "      7");
  EXPECT_EQ(st.sysDate, "02-01-1980");
  EXPECT_EQ(st.sysTime, "13:05");
}

TEST_F(Refresh, NodeTextsByStatus) {
  NodeRecord local = LoggedOn("A@B@C", 0);
  local.secLevel = "@SYSOP";
  local.callerExtra = "From @Home";
  local.activityDesc = "Reading mail@";
  local.chatCode = 2;
  local.activityCode = 9;  // outside the table
  local.extraCode = 3;
  local.detailNumber = -12;
  local.totalCalls = 12345;
  NodeRecord signing;
  signing.statusCode = 2;
  signing.callerName = "Somebody";
  signing.secLevel = "NORMAL";
  signing.speed = 0;
  signing.activityDesc = "Kept";
  signing.extraCode = 1;
  NodeRecord fast = LoggedOn("FAST", 57600);
  fast.activityDesc = std::string(30, 'x') + "@" + std::string(19, 'y');  // the whole field
  NodeRecord up;
  up.statusCode = kStatusUp;
  up.callerName = "Last Caller";
  rig.WriteNodeFile(NodeFile({local, signing, fast, up}));
  Run();

  EXPECT_EQ(Node(1).statusText, "LOGG");
  EXPECT_EQ(Node(1).callerName, common::Pad("AB@C", 25));
  EXPECT_EQ(Node(1).secLevel, "SYSOP     ");
  EXPECT_EQ(Node(1).callerExtra, common::Pad("From Home", 25));
  EXPECT_EQ(Node(1).activityDesc, common::Pad("Reading mail", 50));
  EXPECT_EQ(Node(1).speedText, "Local");
  EXPECT_EQ(Node(1).chatText, "PAGD");
  EXPECT_EQ(Node(1).activityText, "\x09    ");
  EXPECT_EQ(Node(1).activityCode, 9);
  EXPECT_EQ(Node(1).extraText, "BIG  ");
  EXPECT_EQ(Node(1).number1, "-12 ");
  EXPECT_EQ(Node(1).number2, "  12,345 ");
  EXPECT_EQ(Node(1).date3, "12-23-2026");
  EXPECT_EQ(Node(1).time3, "12:00");

  EXPECT_EQ(Node(2).statusText, "SIGN");
  EXPECT_EQ(Node(2).speedText, "     ");
  EXPECT_EQ(Node(2).callerName, std::string(25, ' '));
  EXPECT_EQ(Node(2).secLevel, std::string(10, ' '));
  EXPECT_EQ(Node(2).chatText, "    ");
  EXPECT_EQ(Node(2).activityText, "     ");
  EXPECT_EQ(Node(2).extraText, "ORIG ");
  EXPECT_EQ(Node(2).activityDesc, common::Pad("Kept", 50));

  EXPECT_EQ(Node(3).speedText, "57600");
  EXPECT_EQ(Node(3).activityDesc, std::string(30, 'x') + std::string(19, 'y') + " ");
  EXPECT_EQ(Node(4).statusText, " UP ");
  EXPECT_EQ(Node(4).callerName, common::Pad("Waiting For Calls...", 25));
}

TEST_F(Refresh, MaxNodeOneReadsRecordsOneAndTwoOnly) {
  rig.con->settings.maxNode = 1;
  rig.WriteNodeFile(NodeFile({LoggedOn("ONE"), LoggedOn("TWO"), LoggedOn("THREE")}));
  // Record 3 is held by another program: touching it would wait and be logged.
  rig.HoldLock("C:\\NODEINFO.DAT", 2 * kNodeRecordLength, kNodeRecordLength);
  const double start = rig.clock->SecondsSinceMidnight();
  Run();
  EXPECT_EQ(periodic, 1);
  EXPECT_EQ(Node(1).callerName, common::Pad("ONE", 25));
  EXPECT_EQ(Node(2).callerName, "");  // never filled
  EXPECT_EQ(rig.clock->SecondsSinceMidnight(), start);
  EXPECT_EQ(rig.Log(), "");
}

// Only whole records are nodes: MAXNODE past the file's end, or a last record cut short
// (a hung caller of blanks and stray bytes, with a false alarm, before).
TEST_F(Refresh, ThePassEndsAtTheLastWholeRecord) {
  struct Case {
    const char* name;
    int records;
    int extraBytes;
  } cases[] = {
      {"MAXNODE past the end", 2, 0}, {"a torn last record", 3, 100}, {"a torn system record", 0, 100}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Rig fresh(4);
    auto records = NodeFile({LoggedOn("ONE"), LoggedOn("TWO")});
    records.resize(static_cast<std::size_t>(c.records));
    std::string bytes;
    for (const RecordBytes& r : records) bytes.append(r.begin(), r.end());
    const RecordBytes torn = NodeBytes(LoggedOn("THREE"));  // the head of a caller's record
    bytes.append(torn.begin(), torn.begin() + c.extraBytes);
    fresh.dir.Write("NODEINFO.DAT", bytes);
    fresh.con->state.SystemDownState = console::SystemDown::kRequested;
    RefreshNodeInfo(*fresh.con);
    const int whole = std::max(c.records - 1, 0);
    EXPECT_EQ(fresh.con->nodes.file.nodesInFile, c.records - 1);
    for (int n = 1; n <= 4; ++n) {
      const NodeEntry& e = fresh.con->nodes[n];
      EXPECT_EQ(e.absent, n > whole) << n;
      if (n <= whole) continue;
      EXPECT_EQ(e.statusText, "    ");
      EXPECT_EQ(e.callerName, std::string(25, ' '));
      EXPECT_EQ(e.chatWith, "   ");
      EXPECT_EQ(e.hungFlag, 0);
      for (int f = 1; f <= kNodeFlagCount; ++f) EXPECT_EQ(e.flag[f], 0) << f;
    }
    EXPECT_EQ(fresh.con->state.HungAlarmState, console::HungAlarm::kQuiet);
    EXPECT_EQ(fresh.Log().find("Hung"), std::string::npos);
    // Every node the file holds is logged on, so the bring-down is not complete; with no
    // node at all, nothing stands in the way.
    EXPECT_EQ(fresh.con->state.SystemDownState,
              whole == 0 ? console::SystemDown::kAllDown : console::SystemDown::kRequested);
  }
}

TEST_F(Refresh, ANodeBackInTheFileIsShownAgain) {
  rig.WriteNodeFile(NodeFile({LoggedOn("ONE")}));
  Run();
  EXPECT_TRUE(Node(2).absent);
  rig.WriteNodeFile(NodeFile({LoggedOn("ONE"), LoggedOn("TWO")}));
  Run();
  EXPECT_FALSE(Node(2).absent);
  EXPECT_EQ(Node(2).callerName, common::Pad("TWO", 25));
}

TEST_F(Refresh, ChatPartnerShownOnBothNodesWhenReadFirst) {
  NodeRecord three = LoggedOn("THREE"), five = LoggedOn("FIVE");
  five.chatWith = 0x0103;  // only the low byte counts
  rig.con->settings.maxNode = 5;
  rig.con->nodes.Create(5);
  rig.WriteNodeFile(NodeFile({{}, {}, three, {}, five}));
  Run();
  EXPECT_EQ(Node(3).chatWith, "5  ");
  EXPECT_EQ(Node(5).chatWith, "3  ");
  EXPECT_EQ(Node(1).chatWith, "0  ");

  three.chatWith = 5;
  five.chatWith = 0;
  rig.con->nodes.Create(5);
  rig.WriteNodeFile(NodeFile({{}, {}, three, {}, five}));
  Run();
  EXPECT_EQ(Node(3).chatWith, "5  ");
  EXPECT_EQ(Node(5).chatWith, "0  ");  // its own record, read later, wins
}

TEST_F(Refresh, CallerGoneClearsThePagingFlagInTheFile) {
  NodeRecord paging = LoggedOn("PAGER");
  paging.flags[kFlagPagingSysop] = true;
  rig.WriteNodeFile(NodeFile({paging}));
  Run();
  EXPECT_EQ(Node(1).statusText, "PSYS");
  NodeRecord up;
  up.statusCode = kStatusUp;
  up.flags[kFlagPagingSysop] = true;
  up.flags[12] = true;
  rig.WriteNodeFile(NodeFile({up}));
  Run();
  EXPECT_EQ(Node(1).callerName, common::Pad("Waiting For Calls...", 25));
  EXPECT_EQ(Node(1).pageMark, 0);
  const RecordBytes r = rig.FileRecord(2);
  EXPECT_FALSE(GetNodeFlag(r, kFlagPagingSysop));
  EXPECT_TRUE(GetNodeFlag(r, 12));
}

TEST_F(Refresh, SystemDownCompletesWhenEveryNodeIsDown) {
  NodeRecord down;
  NodeRecord up;
  up.statusCode = kStatusUp;
  rig.con->state.SystemDownState = console::SystemDown::kRequested;
  rig.WriteNodeFile(NodeFile({down, down, up, down}));
  Run();
  EXPECT_EQ(rig.con->state.SystemDownState, console::SystemDown::kRequested);
  rig.WriteNodeFile(NodeFile({down, down, down, down}));
  Run();
  EXPECT_EQ(rig.con->state.SystemDownState, console::SystemDown::kAllDown);
  rig.con->state.SystemDownState = console::SystemDown::kNormal;
  Run();
  EXPECT_EQ(rig.con->state.SystemDownState, console::SystemDown::kNormal);
}

TEST_F(Refresh, MarkStopsANestedPassAndTheIndicatorIsCleared) {
  rig.WriteNodeFile(NodeFile({LoggedOn("A"), LoggedOn("B")}));
  rig.con->upCalls.periodicTasks = [this] {
    ++periodic;
    shownDuringPass = rig.Screen(2, 60, 7);
    rig.clock->Advance(1);      // a second a node, so the work comes before each
    RefreshNodeInfo(*rig.con);  // the periodic work may ask for a pass of its own
  };
  Run();
  EXPECT_EQ(periodic, 4);
  EXPECT_EQ(shownDuringPass, "Refresh");
  EXPECT_EQ(rig.Screen(2, 60, 7), "       ");
  EXPECT_EQ(rig.pf->video.at(2, 60).attr, mvinit::kListColour);
  EXPECT_FALSE(rig.con->state.refreshInProgress);

  rig.con->state.SaverActive = true;
  rig.pf->video.at(2, 60).ch = '*';
  Run();
  EXPECT_EQ(rig.Screen(2, 60, 1), "*");
}

// The file deleted or its folder gone: the picture keeps its last values, marked as such,
// the indicator says so until the file is back, and the log says it once each way.
TEST_F(Refresh, VanishedFileIsShownAndLoggedOnceAndRecovers) {
  rig.WriteNodeFile(NodeFile({LoggedOn("ONE"), LoggedOn("TWO"), {}, {}}));
  Run();
  std::filesystem::remove(rig.NodeInfoHost());
  for (int pass = 0; pass < 3; ++pass) Run();
  EXPECT_EQ(periodic, 1);  // once in a pass within one second; the passes without a file read no node
  EXPECT_FALSE(rig.con->state.refreshInProgress);
  EXPECT_EQ(rig.Screen(2, 60, 7), kNoFileWord);
  EXPECT_TRUE(Node(1).stale);
  EXPECT_EQ(Node(1).callerName, common::Pad("ONE", 25));
  EXPECT_EQ(rig.LogLines("C:\\NODEINFO.DAT could not be opened (DOS error 53 (file not found))"), 1);

  rig.WriteNodeFile(NodeFile({LoggedOn("UNO"), LoggedOn("TWO"), {}, {}}));
  Run();
  EXPECT_EQ(rig.Screen(2, 60, 7), "       ");
  EXPECT_FALSE(Node(1).stale);
  EXPECT_EQ(Node(1).callerName, common::Pad("UNO", 25));
  EXPECT_EQ(rig.LogLines("C:\\NODEINFO.DAT can be read again"), 1);
}

// A record locked for good: the pass gives up on it within its short wait, the node keeps
// its last values marked as not current, the log says so once for the whole episode, and a
// later pass that gets the lock shows the node live again.
TEST_F(Refresh, NodeWhoseLockIsNeverGrantedKeepsItsEntry) {
  rig.WriteNodeFile(NodeFile({LoggedOn("ONE"), LoggedOn("TWO"), {}, {}}));
  Run();
  const int other = rig.HoldLock("C:\\NODEINFO.DAT", 2 * kNodeRecordLength, kNodeRecordLength);
  rig.WriteNodeFile(NodeFile({LoggedOn("UNO"), LoggedOn("DOS"), {}, {}}));
  double longest = 0;
  for (int pass = 0; pass < 3; ++pass) {
    const double start = rig.clock->SecondsSinceMidnight();
    Run();
    longest = std::max(longest, rig.clock->SecondsSinceMidnight() - start);
  }
  EXPECT_LE(longest, kRefreshLockWait + 1e-9);
  EXPECT_EQ(Node(1).callerName, common::Pad("UNO", 25));
  EXPECT_EQ(Node(2).callerName, common::Pad("TWO", 25));
  EXPECT_TRUE(Node(2).stale);
  EXPECT_FALSE(Node(1).stale);
  EXPECT_EQ(rig.LogLines(
                "C:\\NODEINFO.DAT could not be read (DOS error 70 (locked or write-protected)) for node 2: "
                "shown as last read until it can be read again\r\n"),
            1);
  rig.pf->files().Unlock(other, 2 * kNodeRecordLength, kNodeRecordLength);
  Run();
  EXPECT_FALSE(Node(2).stale);
  EXPECT_EQ(Node(2).callerName, common::Pad("DOS", 25));
  rig.pf->files().Close(other);
}

// Every record locked: one pass waits its short wait in all, and the log has one line.
TEST_F(Refresh, WholeFileLockedCostsOneShortWait) {
  rig.WriteNodeFile(NodeFile({LoggedOn("ONE"), LoggedOn("TWO"), {}, {}}));
  Run();
  const int other = rig.HoldLock("C:\\NODEINFO.DAT", 0, 5 * kNodeRecordLength);
  for (int pass = 0; pass < 2; ++pass) {
    const double start = rig.clock->SecondsSinceMidnight();
    Run();
    EXPECT_LE(rig.clock->SecondsSinceMidnight() - start, kRefreshLockWait + 1e-9);
  }
  EXPECT_EQ(
      rig.LogLines(
          "could not be read (DOS error 70 (locked or write-protected)) for the system record, nodes 1-4:"),
      1);
  for (int n = 1; n <= 4; ++n) EXPECT_TRUE(Node(n).stale) << n;
  rig.pf->files().Close(other);
}

TEST_F(Refresh, PendingDownRequestsAreReasserted) {
  NodeRecord bbsCleared = LoggedOn("X");  // the BBS cleared flags 9 and 10 since
  rig.WriteNodeFile(NodeFile({bbsCleared, bbsCleared, bbsCleared, {}}));
  mvmon::CreateDownFile(*rig.con, 1);
  mvmon::CreateDownFile(*rig.con, 2);
  Node(1).DownRequest = kDownAfterLogoff;
  Node(2).DownRequest = kDownAndReboot;
  Node(3).DownRequest = kLogoffNow;           // its file is gone
  Node(4).DownRequest = kBadCallerLoggedOff;  // no caller any more
  Run();
  EXPECT_TRUE(GetNodeFlag(rig.FileRecord(2), kFlagNextDown));
  EXPECT_FALSE(GetNodeFlag(rig.FileRecord(2), kFlagLogoffCaller));
  EXPECT_TRUE(GetNodeFlag(rig.FileRecord(3), kFlagNextDown));
  EXPECT_TRUE(GetNodeFlag(rig.FileRecord(3), kFlagLogoffCaller));
  EXPECT_FALSE(GetNodeFlag(rig.FileRecord(4), kFlagNextDown));
  EXPECT_EQ(Node(1).DownRequest, kDownAfterLogoff);
  EXPECT_EQ(Node(2).DownRequest, kDownAndReboot);
  EXPECT_EQ(Node(3).DownRequest, kNoRequest);
  EXPECT_EQ(Node(4).DownRequest, kNoRequest);
}

TEST_F(Refresh, BadCallerIsLoggedOffOnEveryPassWhileOnLine) {
  rig.con->settings.badCallers = {common::Pad("BAD GUY", 25)};
  rig.WriteNodeFile(NodeFile({LoggedOn("BAD GUY")}));
  Run();
  EXPECT_EQ(Node(1).DownRequest, kBadCallerLoggedOff);
  EXPECT_TRUE(GetNodeFlag(rig.FileRecord(2), kFlagLogoffCaller));
  rig.WriteNodeFile(NodeFile({LoggedOn("BAD GUY")}));  // the BBS cleared flag 10
  Run();
  EXPECT_TRUE(GetNodeFlag(rig.FileRecord(2), kFlagLogoffCaller));
  EXPECT_EQ(rig.LogLines("BAD GUY Autologged off"), 1);
  NodeRecord up;
  up.statusCode = kStatusUp;
  rig.WriteNodeFile(NodeFile({up}));
  Run();
  EXPECT_EQ(Node(1).DownRequest, kNoRequest);
}

}  // namespace
}  // namespace mvfile
