// The on-load and on-exit node settings (UP*, DN*): each one sets or clears its own flag in
// every node's record when the console starts or ends, and no other bit.
#include <gtest/gtest.h>

#include <vector>

#include "MVFILE/node_record.h"
#include "MVMON/node_control.h"
#include "MVMON/periodic.h"
#include "common/dates.h"
#include "support/test_bbs.h"

namespace {

using testing_support::TestBbs;
using testing_support::TestConsole;
namespace sc = platform::scan;

// The flag bytes of node 1 start all clear, those of node 2 all set (Paging Sysop aside,
// which the start clears), each with the setting's own flag the other way round, so a
// wrong flag set or cleared shows on one of them.
mvfile::RecordBytes Record(int node, int flag, bool on) {
  mvfile::NodeRecord r;
  r.statusCode = mvfile::kStatusDown;
  r.callerName = "NODE " + std::to_string(node);
  mvfile::RecordBytes bytes{};
  mvfile::EncodeNodeRecord(r, bytes);
  for (std::size_t i = 142; i <= 145; ++i) bytes[i] = node == 1 ? 0x00 : 0xFF;
  mvfile::PutNodeFlag(bytes, mvfile::kFlagPagingSysop, false);
  mvfile::PutNodeFlag(bytes, flag, !on);
  return bytes;
}

TEST(LoadExitSettings, EachSetsOrClearsOnlyItsFlagInEveryNode) {
  const struct {
    const char* key;
    int flag;
    bool onLoad;
  } settings[] = {{"UPPRINTER", 2, true},  {"UPPAGE", 3, true},     {"UPBELL", 4, true},
                  {"UPKEYBOARD", 5, true}, {"DNPRINTER", 2, false}, {"DNPAGE", 3, false},
                  {"DNBELL", 4, false},    {"DNKEYBOARD", 5, false}};
  for (const auto& s : settings) {
    for (const bool on : {true, false}) {
      SCOPED_TRACE(std::string(s.key) + (on ? "=ON" : "=OFF"));
      TestBbs bbs(2, std::string(s.key) + (on ? "=ON" : "=OFF") + "\r\n");
      mvfile::RecordBytes before[3], after[3];
      for (int n = 1; n <= 2; ++n) {
        before[n] = Record(n, s.flag, on);
        after[n] = before[n];
        mvfile::PutNodeFlag(after[n], s.flag, on);
        bbs.WriteRecord(n + 1, before[n]);  // raw, with the bits beyond the 19 flags
      }
      TestConsole tc(bbs);
      tc.Run();  // started: the first refresh is done
      for (int n = 1; n <= 2; ++n) EXPECT_EQ(bbs.RawRecord(n + 1), s.onLoad ? after[n] : before[n]) << n;
      tc.vm.terminal->Extended(sc::F(10));
      EXPECT_EQ(tc.Run(), 0);
      for (int n = 1; n <= 2; ++n) EXPECT_EQ(bbs.RawRecord(n + 1), after[n]) << n;
    }
  }
}

}  // namespace

namespace {

// Every node's flag bytes differ, so some records change and some are left as they were.
mvfile::RecordBytes MixedRecord(int node) {
  mvfile::NodeRecord r;
  r.statusCode = mvfile::kStatusDown;
  r.callerName = "NODE " + std::to_string(node);
  mvfile::RecordBytes bytes{};
  mvfile::EncodeNodeRecord(r, bytes);
  for (std::size_t i = 142; i <= 145; ++i) bytes[i] = static_cast<std::uint8_t>(node * 37 + i * 11);
  mvfile::PutNodeFlag(bytes, mvfile::kFlagPagingSysop, false);
  return bytes;
}

// The record as the flag-at-a-time writes left it: each flag set or cleared in turn.
void PutFlags(mvfile::RecordBytes& bytes, std::initializer_list<std::pair<int, bool>> flags) {
  for (const auto& [flag, on] : flags) mvfile::PutNodeFlag(bytes, flag, on);
}

TEST(LoadExitSettings, EveryToggleOnEveryNodeOfAFullFileGivesTheFlagAtATimeBytes) {
  constexpr int kNodes = 254;
  TestBbs bbs(kNodes,
              "UPPRINTER=ON\r\nUPPAGE=OFF\r\nUPBELL=ON\r\nUPKEYBOARD=OFF\r\n"
              "DNPRINTER=OFF\r\nDNPAGE=ON\r\nDNBELL=OFF\r\nDNKEYBOARD=ON\r\n");
  std::string info = bbs.dir.Read("NODEINFO.DAT");
  std::vector<mvfile::RecordBytes> started(kNodes + 1), ended(kNodes + 1);
  for (int n = 1; n <= kNodes; ++n) {
    const mvfile::RecordBytes before = MixedRecord(n);
    info.replace(static_cast<std::size_t>(n) * mvfile::kNodeRecordLength, mvfile::kNodeRecordLength,
                 std::string(before.begin(), before.end()));
    started[n] = before;
    PutFlags(started[n], {{11, false}, {2, true}, {3, false}, {4, true}, {5, false}});
    ended[n] = started[n];
    PutFlags(ended[n], {{2, false}, {3, true}, {4, false}, {5, true}});
  }
  bbs.dir.Write("NODEINFO.DAT", info);
  const std::string systemRecord = info.substr(0, mvfile::kNodeRecordLength);
  TestConsole tc(bbs);
  tc.Run();
  for (int n = 1; n <= kNodes; ++n) ASSERT_EQ(bbs.RawRecord(n + 1), started[n]) << n;
  tc.vm.terminal->Extended(sc::F(10));
  EXPECT_EQ(tc.Run(), 0);
  const std::string after = bbs.dir.Read("NODEINFO.DAT");
  EXPECT_EQ(after.size(), info.size());
  EXPECT_EQ(after.substr(0, mvfile::kNodeRecordLength), systemRecord);
  for (int n = 1; n <= kNodes; ++n) ASSERT_EQ(bbs.RawRecord(n + 1), ended[n]) << n;
  EXPECT_EQ(bbs.Log().find("not written"), std::string::npos);
}

}  // namespace

namespace {

// A record the console writes while the first pass runs keeps that write beside the
// on-load settings, and shows as the file has it.
TEST(FirstRefresh, ARecordTheConsoleWritesDuringTheFirstPassKeepsThatWrite) {
  TestBbs bbs(3, "UPBELL=ON\r\n");
  TestConsole tc(bbs);
  bool wrote = false;
  tc.con->upCalls.periodicTasks = [&] {
    console::Console& con = *tc.con;
    if (con.state.firstRefreshDone && !wrote) {
      wrote = true;
      mvmon::SetNodeFlag(con, mvfile::kFlagNextDown, -1, 3);
    }
    mvmon::PeriodicTasks(con, mvmon::TasksCaller::kRefresh);
  };
  tc.Run();
  ASSERT_TRUE(wrote);
  EXPECT_TRUE(mvfile::GetNodeFlag(bbs.RawRecord(4), mvfile::kFlagNextDown));
  EXPECT_EQ(tc.con->nodes[3].flag[mvfile::kFlagNextDown], -1);
  EXPECT_EQ(tc.con->nodes[3].flag[mvfile::kFlagBellEnable], -1);
}

}  // namespace

namespace {

// What stands in the file at the start is seen before the on-load writes change it: a caller
// paging the sysop sounds the page alarm though the start clears the page flag, and a bad
// caller is logged off, that write kept beside the settings.
TEST(FirstRefresh, AlarmsOfTheRecordsAsFoundComeBeforeTheOnLoadWrites) {
  TestBbs bbs(3, "UPBELL=ON\r\nBADCALLER=EVIL EDDIE\r\n");
  mvfile::NodeRecord pager, bad;
  pager.statusCode = bad.statusCode = mvfile::kStatusLoggedOn;
  pager.callerName = "PAGING PAT";
  pager.flags[mvfile::kFlagPagingSysop] = true;
  bad.callerName = "EVIL EDDIE";
  pager.dueOffStamp = bad.dueOffStamp = {mvfile::StoredDay(common::DateToDay("12-31-2026")), 0};
  bbs.WriteNode(1, pager);
  bbs.WriteNode(3, bad);
  TestConsole tc(bbs);
  tc.Run();
  const std::string log = bbs.Log();
  EXPECT_NE(log.find("User PAGING PAT Paged the sysop!"), std::string::npos) << log;
  EXPECT_NE(log.find("EVIL EDDIE Autologged off"), std::string::npos) << log;
  const mvfile::NodeRecord one = bbs.ReadNode(1), three = bbs.ReadNode(3);
  EXPECT_FALSE(one.flags[mvfile::kFlagPagingSysop]);
  EXPECT_TRUE(one.flags[mvfile::kFlagBellEnable]);
  EXPECT_TRUE(three.flags[mvfile::kFlagLogoffCaller]);
  EXPECT_TRUE(three.flags[mvfile::kFlagBellEnable]);
  // Shown as the file has them after the start.
  EXPECT_EQ(tc.con->nodes[1].flag[mvfile::kFlagPagingSysop], 0);
  EXPECT_EQ(tc.con->nodes[3].flag[mvfile::kFlagLogoffCaller], -1);
  EXPECT_NE(tc.con->state.pageAlarmStart, 0);
}

}  // namespace
