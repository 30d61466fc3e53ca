// What the MQTT link publishes after a refresh pass, made from the pass's own records, against
// what a reader of the file as the pass left it (--status --json) would publish: topic by
// topic and event by event, the same bytes.
#include "MVMON/mqtt/mqtt_snapshot.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <random>

#include "MVFILE/refresh.h"
#include "MVMON/mqtt/mqtt_publish.h"
#include "MVMON/redraw.h"
#include "MVMON/status/status_events.h"
#include "MVMON/status/status_json.h"
#include "common/dates.h"
#include "support/held_lock.h"
#include "support/test_bbs.h"

namespace {

using testing_support::Caller;
using testing_support::HeldLock;
using testing_support::TestBbs;
using testing_support::TestConsole;
using Topics = std::map<std::string, std::string>;

constexpr const char* kAlarms = "REFRESH=1\r\nUSER=VERA VIP\r\nBADCALLER=BAD GUY\r\nSECURITY=TWIT\r\n";

// What the publisher makes of a snapshot: the retained topics and the events.
Topics TopicsOf(const mvmon::Snapshot& s, const std::vector<mvmon::ChangeEvent>& events) {
  Topics t;
  for (const mvmon::NodeState& node : s.nodes) {
    const std::string topic = "node/" + std::to_string(node.number);
    t[topic] = mvmon::JsonText(mvmon::NodeJson(node));
    t[topic + "/text"] = mvmon::NodeTextLine(node);
  }
  t["system"] = mvmon::JsonText(mvmon::SystemJson(s));
  for (std::size_t i = 0; i < events.size(); ++i)
    t["event " + std::to_string(i)] = mvmon::JsonText(mvmon::EventJson(events[i]));
  return t;
}

// Topic by topic, so that a difference names its topic.
void ExpectSame(const Topics& pass, const Topics& file, const std::string& what) {
  EXPECT_EQ(pass.size(), file.size()) << what;
  for (const auto& [topic, payload] : file) {
    const auto it = pass.find(topic);
    EXPECT_EQ(it == pass.end() ? "(not published)" : it->second, payload) << what << ": " << topic;
  }
}

// The console on a BBS, and after each pass both snapshots through a change detector each.
struct Twin {
  explicit Twin(TestBbs& bbs) : bbs(bbs), tc(bbs), fromPass(tc.con->settings), fromFile(tc.con->settings) {
    tc.vm.terminal->Pass(1.5);
    tc.Run();                              // the start and the first refresh
    tc.vm.terminal->endWhenEmpty = false;  // a pass's lock waits let the virtual time go on
    // Both detectors start from the board as the first pass left it: the alarms standing at
    // the start were the first pass's own (the console's link publishes after every pass).
    mvmon::Snapshot pass, file;
    EXPECT_TRUE(mvmon::PassSnapshot(*tc.con, pass));
    EXPECT_EQ(mvmon::TakeSnapshot(mvmon::PlatformHost(tc.con->pf), tc.con->settings, file), 0);
    fromPass.Next(pass, {});
    fromFile.Next(file);
  }
  // A pass as the console runs it, then what the link makes of it (the alarms the pass
  // raised by the console's marks) and what a reader of the file makes of it (by its own).
  std::pair<Topics, Topics> Pass() { return Published(mvmon::RefreshNodes(*tc.con).alarms); }
  std::pair<Topics, Topics> Published(const std::vector<mvfile::RaisedAlarm>& raised = {}) {
    mvmon::Snapshot pass, file;
    EXPECT_TRUE(mvmon::PassSnapshot(*tc.con, pass));
    EXPECT_EQ(mvmon::TakeSnapshot(mvmon::PlatformHost(tc.con->pf), tc.con->settings, file), 0);
    const auto passEvents = fromPass.Next(pass, raised);
    const auto fileEvents = fromFile.Next(file);
    return {TopicsOf(pass, passEvents), TopicsOf(file, fileEvents)};
  }
  void ExpectSamePass(const std::string& what) {
    const auto [pass, file] = Pass();
    ExpectSame(pass, file, what);
  }

  TestBbs& bbs;
  TestConsole tc;
  mvmon::ChangeDetector fromPass, fromFile;
};

mvfile::NodeRecord Status(int code) {
  mvfile::NodeRecord r;
  r.statusCode = code;
  return r;
}

TEST(MqttPassSnapshot, EveryKindOfNodeIsPublishedAsTheFileHoldsIt) {
  TestBbs bbs(10, kAlarms);
  Twin twin(bbs);  // started on a board of idle nodes: the pass below meets each of these first
  mvfile::SystemRecord sys;
  sys.totalCount = {123456, 2345, 345, 45};
  sys.periodCount = {12, 3, 2, 1};
  sys.periodResetStamp = {mvfile::StoredDay(common::DateToDay("12-01-2026")), 3600};
  mvfile::RecordBytes sysBytes = mvfile::BlankRecord();
  mvfile::EncodeSystemRecord(sys, sysBytes);
  bbs.WriteRecord(1, sysBytes);
  mvfile::NodeRecord down = Status(mvfile::kStatusDown);
  down.totalCalls = 4711;
  bbs.WriteNode(1, down);
  bbs.WriteNode(2, Caller("ALICE WONDER"));
  mvfile::NodeRecord hung = Caller("HAL HUNG");
  hung.dueOffStamp.seconds = 11 * 3600;  // an hour before the clock
  bbs.WriteNode(3, hung);
  mvfile::NodeRecord paging = Caller("PAT @PAGER", 0);
  paging.flags[mvfile::kFlagPagingSysop] = true;
  bbs.WriteNode(4, paging);
  bbs.WriteNode(5, Caller("VERA VIP"));
  mvfile::NodeRecord chat = Caller("CHAD CHAT");
  chat.chatWith = 5;  // node 5, read earlier, shows the chat too
  bbs.WriteNode(6, chat);
  // The console logs a bad caller off after reading the record: the flag it writes is in the
  // file.
  bbs.WriteNode(7, Caller("BAD GUY"));
  mvfile::NodeRecord twit = Caller("TOM TWIT");
  twit.secLevel = "TWIT";
  bbs.WriteNode(8, twit);
  // A node waiting for calls with a page left over: the console clears it.
  mvfile::NodeRecord leftOver = Status(mvfile::kStatusUp);
  leftOver.flags[mvfile::kFlagPagingSysop] = true;
  bbs.WriteNode(9, leftOver);
  std::mt19937 rng(17);
  mvfile::RecordBytes noise{};
  for (auto& b : noise) b = static_cast<std::uint8_t>(rng());
  noise[11] = mvfile::kStatusLoggedOn;
  bbs.WriteRecord(11, noise);  // node 10: any bytes, a caller on line

  const auto [pass, file] = twin.Pass();
  ExpectSame(pass, file, "every kind of node");
  EXPECT_NE(pass.at("node/7").find("\"badCaller\":true"), std::string::npos) << pass.at("node/7");
  EXPECT_TRUE(bbs.ReadNode(7).flags[mvfile::kFlagLogoffCaller]);
  EXPECT_FALSE(bbs.ReadNode(9).flags[mvfile::kFlagPagingSysop]);
  EXPECT_NE(pass.at("node/3").find("\"hung\":true"), std::string::npos) << pass.at("node/3");
  EXPECT_NE(pass.at("node/5").find("\"chatWith\":6"), std::string::npos) << pass.at("node/5");
  EXPECT_NE(pass.at("node/5").find("\"vip\":true"), std::string::npos) << pass.at("node/5");
  EXPECT_NE(pass.at("system").find("123456"), std::string::npos) << pass.at("system");

  // Changes between passes: the events of both are the same too.
  bbs.WriteNode(2, Status(mvfile::kStatusUp));
  bbs.WriteNode(1, Caller("NEW CALLER"));
  twin.ExpectSamePass("a logon and a logoff");
  twin.tc.vm.clock->Advance(12 * 3600);  // every caller past due off
  twin.ExpectSamePass("every caller hung");
}

// The first pass writes the on-load settings into each record as it reads it.
TEST(MqttPassSnapshot, TheFirstPassPublishesTheOnLoadSettingsItWrote) {
  TestBbs bbs(4, std::string(kAlarms) + "UPPRINTER=ON\r\nUPPAGE=OFF\r\nUPBELL=ON\r\nUPKEYBOARD=OFF\r\n");
  mvfile::NodeRecord paging = Caller("PAT PAGER");
  paging.flags[mvfile::kFlagPagingSysop] = paging.flags[mvfile::kFlagPageAllowed] = true;
  bbs.WriteNode(1, paging);
  bbs.WriteNode(2, Caller("BAD GUY"));
  Twin twin(bbs);
  const auto [pass, file] = twin.Published();
  ExpectSame(pass, file, "after the first pass");
  EXPECT_NE(pass.at("node/3").find(R"("flags":["Printer Present","Bell Enable"])"), std::string::npos)
      << pass.at("node/3");
}

TEST(MqttPassSnapshot, ALockedRecordIsUnreadableAsItIsToAReader) {
  TestBbs bbs(3, kAlarms);
  bbs.WriteNode(2, Caller("ERIN"));
  Twin twin(bbs);
  twin.ExpectSamePass("nothing locked");
  {
    const HeldLock node(bbs.dir.File("NODEINFO.DAT"), 3), system(bbs.dir.File("NODEINFO.DAT"), 1);
    bbs.WriteNode(2, Caller("FRANK"));  // under the lock: not to be seen until it is read
    for (int i = 0; i < 4; ++i) {       // refused, then refused pass after pass
      const auto [pass, file] = twin.Pass();
      ExpectSame(pass, file, "locked, pass " + std::to_string(i));
      EXPECT_EQ(pass.at("node/2"), R"({"node":2,"state":"unreadable"})");
      EXPECT_EQ(pass.at("system"), R"({"state":"unreadable"})");
    }
    // The console keeps showing what it last read; the publisher keeps the broker's.
    EXPECT_TRUE(twin.tc.con->nodes[2].stale);
    EXPECT_EQ(twin.tc.con->nodes[2].callerName.substr(0, 4), "ERIN");
  }
  const auto [pass, file] = twin.Pass();
  ExpectSame(pass, file, "unlocked");
  EXPECT_NE(pass.at("node/2").find("FRANK"), std::string::npos);
}

TEST(MqttPassSnapshot, AShortFileAndAFileGone) {
  TestBbs bbs(4, kAlarms);
  bbs.WriteNode(1, Caller("ALICE"));
  bbs.WriteNode(2, Caller("BOB"));
  Twin twin(bbs);
  const std::string whole = bbs.dir.Read("NODEINFO.DAT");
  bbs.dir.Write("NODEINFO.DAT", whole.substr(0, 3 * mvfile::kNodeRecordLength));  // MAXNODE past the nodes
  {
    const auto [pass, file] = twin.Pass();
    ExpectSame(pass, file, "two nodes of four");
    EXPECT_EQ(pass.at("node/3"), R"({"node":3,"state":"missing"})");
    EXPECT_EQ(pass.at("node/4/text"), "(no record)");
  }
  // A record cut short is no node, for the console and a reader alike.
  bbs.dir.Write("NODEINFO.DAT", whole.substr(0, 3 * mvfile::kNodeRecordLength - 100));
  {
    const auto [pass, file] = twin.Pass();
    ExpectSame(pass, file, "the last record cut short");
    EXPECT_EQ(pass.at("node/2"), R"({"node":2,"state":"partial"})");
    EXPECT_EQ(pass.at("node/2/text"), "(no record)");
  }
  bbs.dir.Write("NODEINFO.DAT", "");
  {
    const auto [pass, file] = twin.Pass();
    ExpectSame(pass, file, "an empty file");
    EXPECT_EQ(pass.at("system").rfind(R"({"state":"missing")", 0), 0u) << pass.at("system");
  }
  // The file gone: nothing new to publish, as when a reader cannot open it.
  std::filesystem::remove(bbs.dir.File("NODEINFO.DAT"));
  mvmon::RefreshNodes(*twin.tc.con);
  mvmon::Snapshot gone;
  EXPECT_FALSE(mvmon::PassSnapshot(*twin.tc.con, gone));
  EXPECT_NE(mvmon::TakeSnapshot(mvmon::PlatformHost(twin.tc.con->pf), twin.tc.con->settings, gone), 0);
  bbs.dir.Write("NODEINFO.DAT", whole);
  twin.ExpectSamePass("the file back");
}

}  // namespace
