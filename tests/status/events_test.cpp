// Change events between snapshots: one event a change, alarms once per occasion by the
// console's marks, and a node that cannot be read keeps its last values.
#include <gtest/gtest.h>

#include <functional>

#include "MVMON/status/status_events.h"
#include "MVMON/status/status_json.h"

namespace {

using mvmon::ChangeDetector;
using mvmon::ChangeEvent;
using mvmon::NodeState;
using mvmon::RecordState;
using mvmon::Snapshot;

// Sets the stored code and the derived status alike, as a reading with no alarm or page would have
// them. The name is kept only at status 3, so a node in another state carries no caller even when
// a test passes one.
NodeState Node(int status, const std::string& name = "", int activity = 0) {
  NodeState n;
  n.record.statusCode = status;
  n.record.activityCode = activity;
  n.status = status;
  n.onLine = status == 3;
  if (n.onLine) n.callerName = name;
  return n;
}

// Only the derived status becomes 8; the stored code stays 3 and the caller stays on line. Going
// from Node(3, name) to this is therefore a page and neither a logon nor a logoff.
NodeState Paging(const std::string& name) {
  NodeState n = Node(3, name);
  n.paging = true;
  n.status = 8;
  return n;
}

// One detector lives as long as the Watch, so each call of Next is compared with what the calls
// before it left behind. A test that needs a clean start makes a new Watch.
struct Watch {
  // Declared before detector, because members are initialised in the order of declaration and the
  // detector is built from these settings.
  mvinit::Settings settings;
  ChangeDetector detector{settings};
  // The kinds and nodes of the events of the next snapshot, "kind node" each.
  std::vector<std::string> Next(std::vector<NodeState> nodes) {
    Snapshot s;
    s.taken = {{2026, 12, 22}, 12 * 3600.0};
    // The position in the list is the node number, from 1: a node keeps its identity between
    // readings only if a test leaves it in the same place.
    for (std::size_t i = 0; i < nodes.size(); ++i) nodes[i].number = static_cast<int>(i) + 1;
    s.nodes = std::move(nodes);
    std::vector<std::string> out;
    for (const ChangeEvent& e : detector.Next(s)) out.push_back(e.kind + " " + std::to_string(e.node));
    return out;
  }
};

using Kinds = std::vector<std::string>;

TEST(ChangeEvents, OneEventPerChange) {
  Watch w;
  // The first reading has nothing to be compared with, so a caller already on line is no logon.
  EXPECT_EQ(w.Next({Node(1), Node(3, "ANN", 2), Node(0)}), Kinds{});
  EXPECT_EQ(w.Next({Node(3, "BOB"), Node(3, "ANN", 1), Node(1)}), (Kinds{"logon 1", "activity 2", "up 3"}));
  // Node 1 passes from BOB to CY with no reading in between, which gives a logoff and then a
  // logon. Node 2 going from 3 to 1 is a logoff alone, with no status event beside it.
  EXPECT_EQ(w.Next({Node(3, "CY"), Node(1), Node(0)}), (Kinds{"logoff 1", "logon 1", "logoff 2", "down 3"}));
  EXPECT_EQ(w.Next({Node(3, "CY"), Node(2), Node(0)}), (Kinds{"status 2"}));
  EXPECT_EQ(w.Next({Node(3, "CY"), Node(2), Node(0)}), Kinds{});
}

// Each field the events follow, changed alone between two readings: one event of its kind,
// with the texts before and after.
TEST(ChangeEvents, EachFieldChangedAloneIsItsOwnEvent) {
  const auto chatting = [] {
    NodeState n = Node(3, "ANN", 2);
    n.record.chatCode = 3;
    n.chatWith = 2;
    return n;
  };
  using Change = std::function<void(NodeState&)>;
  // The texts before and after are compared only where a case yields a single event, so cases of
  // two events leave them empty.
  const struct {
    const char* name;
    NodeState was;
    Change change;
    Kinds kinds;
    std::string before, after;
  } cases[] = {
      {"caller", chatting(), [](NodeState& n) { n.callerName = "BOB"; }, {"logoff 1", "logon 1"}, "", ""},
      {"activity",
       chatting(),
       [](NodeState& n) { n.record.activityCode = 5; },
       {"activity 1"},
       "MSG",
       "PCHAT"},
      {"chat code",
       chatting(),
       [](NodeState& n) { n.record.chatCode = 1; },
       {"chat 1"},
       "INCH with node 2",
       "UNAV with node 2"},
      {"chat partner",
       chatting(),
       [](NodeState& n) { n.chatWith = 3; },
       {"chat 1"},
       "INCH with node 2",
       "INCH with node 3"},
      {"chat partner gone",
       chatting(),
       [](NodeState& n) { n.chatWith = 0; },
       {"chat 1"},
       "INCH with node 2",
       "INCH"},
      {"stored status down", Node(1), [](NodeState& n) { n = Node(0); }, {"down 1", "systemdown 0"}, "", ""},
      {"stored status up", Node(0), [](NodeState& n) { n = Node(1); }, {"up 1"}, "", ""},
      {"status", Node(2), [](NodeState& n) { n.status = 4; }, {"status 1"}, "SIGN", "CRSH"},
  };
  for (const auto& c : cases) {
    Watch w;
    NodeState now = c.was;
    c.change(now);
    // Sets the values to compare with. Next numbers its own copy of the node, which is why now
    // gets its number by hand below.
    w.Next({c.was});
    Snapshot s;
    s.taken = {{2026, 12, 22}, 12 * 3600.0};
    now.number = 1;
    s.nodes = {now};
    // Asks the detector directly, since Watch::Next gives back only kind and node and drops the
    // texts.
    const std::vector<ChangeEvent> events = w.detector.Next(s);
    Kinds kinds;
    for (const ChangeEvent& e : events) kinds.push_back(e.kind + " " + std::to_string(e.node));
    EXPECT_EQ(kinds, c.kinds) << c.name;
    // Also keeps events[0] from being read when there is no event at all.
    if (events.size() != 1) continue;
    EXPECT_EQ(events[0].before, c.before) << c.name;
    EXPECT_EQ(events[0].after, c.after) << c.name;
  }
}

TEST(ChangeEvents, APageIsOneEventWhileTheSameCallerStaysOnLine) {
  Watch w;
  EXPECT_EQ(w.Next({Node(3, "ANN")}), Kinds{});
  // The derived status goes from 3 to 8 here as well, yet the page is the only event; the way back
  // on the third change is reported as a status.
  EXPECT_EQ(w.Next({Paging("ANN")}), Kinds{"page 1"});
  EXPECT_EQ(w.Next({Paging("ANN")}), Kinds{});
  EXPECT_EQ(w.Next({Node(3, "ANN")}), Kinds{"status 1"});  // PSYS back to LOGG
  EXPECT_EQ(w.Next({Paging("ANN")}), Kinds{});             // the console logs a caller's page once
  EXPECT_EQ(w.Next({Node(1)}), Kinds{"logoff 1"});
  // A new caller is a new occasion, so the page that was held back for ANN is raised again for
  // BOB.
  EXPECT_EQ(w.Next({Paging("BOB")}), (Kinds{"logon 1", "page 1"}));
}

TEST(ChangeEvents, AlarmsThatStandAtTheStartAreRaisedOnceAndHungAgainAfterItEnded) {
  Watch w;
  // VIC is both a VIP and a security trap. With this alarm off only the vip event is expected; the
  // next test, with the settings untouched, does get a sectrap event.
  w.settings.secAlarm.on = false;
  NodeState hung = Node(3, "HAL");
  hung.hung = true;
  hung.status = 7;
  NodeState vip = Node(3, "VIC");
  vip.vip = vip.secTrap = true;
  NodeState bad = Node(3, "BAD");
  bad.badCaller = true;
  // Unlike changes, alarms are raised on the very first reading, since they stand by themselves
  // and need no earlier value.
  EXPECT_EQ(w.Next({hung, vip, bad}), (Kinds{"hung 1", "vip 2", "badcaller 3"}));
  EXPECT_EQ(w.Next({hung, vip, bad}), Kinds{});
  // The reading without the hung mark ends the occasion, and only that lets the same caller raise
  // the alarm again below.
  EXPECT_EQ(w.Next({Node(3, "HAL"), vip, bad}), Kinds{"status 1"});
  EXPECT_EQ(w.Next({hung, vip, bad}), Kinds{"hung 1"});
}

// The same caller on four nodes is four lines a sysop can tell apart; every alarm names its node.
TEST(ChangeEvents, EveryAlarmLineNamesItsNode) {
  mvinit::Settings settings;
  ChangeDetector d(settings);
  Snapshot s;
  s.taken = {{2026, 12, 22}, 12 * 3600.0};
  for (int i = 0; i < 4; ++i) {
    NodeState vip = Node(3, "LISA YOUNG");
    vip.vip = true;
    s.nodes.push_back(vip);
  }
  NodeState hung = Node(3, "HAL"), bad = Node(3, "BAD"), trap = Paging("TRAPPED");
  hung.hung = true;
  bad.badCaller = true;
  trap.secTrap = true;
  s.nodes.insert(s.nodes.end(), {hung, bad, trap});
  for (std::size_t i = 0; i < s.nodes.size(); ++i) s.nodes[i].number = static_cast<int>(i) + 1;
  std::vector<std::string> texts;
  for (const ChangeEvent& e : d.Next(s)) texts.push_back(e.kind + " " + e.text);
  // HAL has no due-off time and TRAPPED no security level, so their texts show the empty values: a
  // date in 1900 and nothing after "level". Node 7 gives two lines, the page before the trap.
  EXPECT_EQ(texts, (std::vector<std::string>{
                       "vip Node 1: VIP caller LISA YOUNG detected on system",
                       "vip Node 2: VIP caller LISA YOUNG detected on system",
                       "vip Node 3: VIP caller LISA YOUNG detected on system",
                       "vip Node 4: VIP caller LISA YOUNG detected on system",
                       "hung Possible Hung Node # 5 Detected;  HAL was due off system at 00:00 On 01-01-1900",
                       "badcaller Node 6: Bad caller BAD",
                       "page Node 7: User TRAPPED Paged the sysop!",
                       "sectrap Node 7: Security Trap caller TRAPPED At level  detected on system",
                   }));
}

TEST(ChangeEvents, AnUnreadableNodeKeepsItsLastValues) {
  Watch w;
  EXPECT_EQ(w.Next({Node(3, "ANN"), Node(1)}), Kinds{});
  NodeState locked;
  locked.state = RecordState::kUnreadable;
  // Were the unreadable node taken at its default values, ANN would be logged off here and on
  // again at the next reading.
  EXPECT_EQ(w.Next({locked, Node(1)}), Kinds{});
  EXPECT_EQ(w.Next({Node(3, "ANN"), Node(1)}), Kinds{});
  // The kept values still serve for comparison: the logoff is found against ANN.
  EXPECT_EQ(w.Next({Node(1), Node(1)}), Kinds{"logoff 1"});
}

TEST(ChangeEvents, TheWholeSystemDownIsOneEvent) {
  Watch w;
  NodeState missing;
  missing.state = RecordState::kMissing;
  EXPECT_EQ(w.Next({Node(1), Node(0), missing}), Kinds{});
  // Node 1 was the last one up, so its own event is followed by one for the system, which carries
  // node 0. The missing node does not count as up.
  EXPECT_EQ(w.Next({Node(0), Node(0), missing}), (Kinds{"down 1", "systemdown 0"}));
  EXPECT_EQ(w.Next({Node(0), Node(0), missing}), Kinds{});
}

TEST(ChangeEvents, AsJsonWithTheCallerInUtf8) {
  Snapshot s;
  s.taken = {{2026, 12, 22}, 12 * 3600.0};
  // 0x82 is é in code page 437, the character set of the records.
  s.nodes = {Paging("Jos\x82")};
  s.nodes[0].number = 4;
  mvinit::Settings settings;
  ChangeDetector d(settings);
  const std::vector<ChangeEvent> events = d.Next(s);
  ASSERT_EQ(events.size(), 1u);
  const nlohmann::ordered_json j = mvmon::EventJson(events[0]);
  EXPECT_EQ(j["event"], "page");
  EXPECT_EQ(j["node"], 4);
  EXPECT_EQ(j["caller"], "José");
  EXPECT_EQ(j["text"], "Node 4: User José Paged the sysop!");
  // The first 19 characters are the date and time; a zone offset after them would depend on the
  // machine.
  EXPECT_EQ(j["time"].get<std::string>().substr(0, 19), "2026-12-22T12:00:00");
}

}  // namespace
