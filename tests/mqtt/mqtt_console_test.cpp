// The console's MQTT link against a real Mosquitto broker: the console runs headless on the
// virtual machine (its clock scripted), the link and the broker in real time.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <iterator>
#include <mutex>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <thread>

#include "MVMON/mqtt/mqtt_link.h"
#include "MVMON/mqtt/mqtt_options.h"
#include "MVMON/mqtt/mqtt_publish.h"
#include "MVMON/options.h"
#include "broker.h"
#include "support/held_lock.h"
#include "support/test_bbs.h"

namespace {

// The MQTT module beside this program, as MVMON --mqtt loads it.
const mvmon::MqttModule& MqttModule() {
  // A module that does not load becomes an exception with Load's text, so the test fails with the
  // reason instead of using a null pointer.
  std::string error;
  const mvmon::MqttModule* module = mvmon::MqttModule::Load(error);
  if (!module) throw std::runtime_error(error);
  return *module;
}

using mqtt_test::Broker;
using mqtt_test::Received;
using mqtt_test::Subscriber;
using testing_support::Caller;
using testing_support::TestBbs;
using testing_support::TestConsole;
using json = nlohmann::json;
namespace sc = platform::scan;

constexpr const char* kPrefix = "mvmon/test";
constexpr const char* kUser = "sysop";
// Distinctive enough to be searched for in the log, where it must not turn up.
constexpr const char* kPassword = "pw-9f3c-secret";

// With the default empty piece any payload matches, so the call only asks whether the topic
// arrived. All messages are looked at, not just the newest: an older match is still a match after
// the state has moved on.
bool Has(const std::vector<Received>& m, const std::string& topic, const std::string& piece = "") {
  for (const Received& r : m)
    if (r.topic == topic && r.payload.find(piece) != std::string::npos) return true;
  return false;
}

std::string Topic(const std::string& rest) {
  return std::string(kPrefix) + "/" + rest;
}

// Holds one console and its link for a test. Start builds both, RunUntil moves the console's
// scripted clock while real time passes for the link and the broker, and TearDown takes them
// apart. Without an installed broker SetUp skips the test before its body runs.
class MqttConsole : public ::testing::Test {
 protected:
  void SetUp() override {
    if (mqtt_test::BrokerProgram().empty()) GTEST_SKIP() << "mosquitto is not installed";
  }

  // The console on the BBS, linked to the broker.
  void Start(const TestBbs& bbs, const Broker& broker, bool control, const std::string& user = kUser) {
    mvmon::MqttOptions o;
    o.enabled = true;
    std::string error;
    ASSERT_TRUE(mvmon::ParseMqttUrl(broker.Url(), o, error)) << error;
    o.prefix = kPrefix;
    o.control = control;
    o.user = user;
    o.password = kPassword;
    // The console comes first because the link is built on it; the console then gets a plain
    // pointer, while the fixture keeps ownership of the link.
    tc = std::make_unique<TestConsole>(bbs);
    link = std::make_unique<mvmon::MqttLink>(MqttModule(), o, *tc->con);
    tc->con->mqtt = link.get();
  }

  // Scripted seconds pass on the console, one at a time, until pred holds or `seconds` of
  // real time have gone.
  bool RunUntil(const std::function<bool()>& pred, double seconds = 20) {
    // The deadline is real time, while each turn gives the console one scripted second and then
    // sleeps 50 ms. One real second is thus at most about 20 scripted ones. A pred that is always
    // false makes this a plain way to let both clocks run for a while.
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < end) {
      tc->vm.terminal->Pass(1);
      tc->Run();
      if (pred()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
  }

  // The link goes before the console it refers to. A test may also call this itself between cases;
  // the second call finds both pointers empty and does nothing.
  void TearDown() override {
    link.reset();
    tc.reset();
  }

  // Declared before link, so that even plain member destruction would take the link down first.
  std::unique_ptr<TestConsole> tc;
  std::unique_ptr<mvmon::MqttLink> link;
};

// Three kinds of node are compared with their topics: node 1 down with a known call count, node 2
// with a caller, node 3 as TestBbs sets it up.
TEST_F(MqttConsole, RetainedNodeTopicsMatchTheRecords) {
  Broker broker;
  TestBbs bbs(3);
  mvfile::NodeRecord down;
  down.statusCode = mvfile::kStatusDown;
  down.totalCalls = 4711;
  bbs.WriteNode(1, down);
  bbs.WriteNode(2, Caller("ALICE WONDER"));
  Start(bbs, broker, false);
  ASSERT_TRUE(RunUntil([&] { return link->Connected(); }));
  RunUntil([] { return false; }, 1.5);  // a refresh or two
  // A subscriber that comes later gets the retained state from the broker.
  Subscriber sub(broker.Port(), Topic("#"));
  ASSERT_TRUE(
      sub.WaitFor([](const auto& m) { return Has(m, Topic("system")) && Has(m, Topic("node/3/text")); }));
  // A broker sets the retain flag on messages it serves from its store to a new subscription, and
  // clears it on those it forwards live to this kind of client. The console is not run after the
  // subscriber joins, so each message here has to come from the store.
  for (const Received& r : sub.Messages()) EXPECT_TRUE(r.retained) << r.topic;
  const json one = json::parse(sub.Last(Topic("node/1")));
  EXPECT_EQ(one["status"]["text"], "DOWN");
  EXPECT_EQ(one["totalCalls"], 4711);
  EXPECT_EQ(one["caller"], "");
  const json two = json::parse(sub.Last(Topic("node/2")));
  EXPECT_EQ(two["node"], 2);
  EXPECT_EQ(two["status"]["text"], "LOGG");
  EXPECT_EQ(two["caller"], "ALICE WONDER");
  EXPECT_EQ(two["from"], "Springfield, IL");
  EXPECT_EQ(two["speed"], 14400);
  EXPECT_EQ(two["activity"]["text"], "MSG");
  EXPECT_EQ(sub.Last(Topic("node/2/text")), "ALICE WONDER (Springfield, IL) MSG 14400");
  EXPECT_EQ(sub.Last(Topic("node/3/text")), "UP");
  EXPECT_EQ(sub.Last(Topic("status")), "online");
  EXPECT_TRUE(
      json::parse(sub.Last(Topic("system")))["totals"].contains("calls"));  // the schema's named counters
  // The BBS has three nodes, so a topic for a fourth would mean the console counted one too many.
  EXPECT_FALSE(Has(sub.Messages(), Topic("node/4")));
}

TEST_F(MqttConsole, AFileChangeReachesTheEventAndTheNodeTopic) {
  Broker broker;
  TestBbs bbs(3);
  Start(bbs, broker, false);
  ASSERT_TRUE(RunUntil([&] { return link->Connected(); }));
  Subscriber sub(broker.Port(), Topic("#"));
  bbs.WriteNode(3, Caller("BOB ROSS"));
  // The logon has to be on the broker before the record changes again; otherwise the console might
  // read only the second state and there would be no logon to report.
  ASSERT_TRUE(RunUntil([&] {
    return Has(sub.Messages(), Topic("event"), "logoff") || Has(sub.Messages(), Topic("node/3"), "BOB ROSS");
  }));
  mvfile::NodeRecord up;
  up.statusCode = mvfile::kStatusUp;
  bbs.WriteNode(3, up);
  // The quotes inside the pattern match the complete JSON string, not a piece of a longer word.
  ASSERT_TRUE(RunUntil([&] { return Has(sub.Messages(), Topic("event"), "\"logoff\""); }));
  std::vector<std::string> events, node3;
  for (const Received& r : sub.Messages()) {
    if (r.topic == Topic("event")) {
      // A retained event would be handed to later subscribers as if it had just happened.
      EXPECT_FALSE(r.retained);
      const json e = json::parse(r.payload);
      if (e["node"] == 3) events.push_back(e["event"].get<std::string>() + " " + e.value("caller", ""));
    }
    // Retained messages show the state from before the subscriber came; leaving them out keeps
    // just the two changes, the caller's name and then the empty name.
    if (r.topic == Topic("node/3") && !r.retained) node3.push_back(json::parse(r.payload)["caller"]);
  }
  EXPECT_EQ(events, (std::vector<std::string>{"logon BOB ROSS", "logoff BOB ROSS"}));
  EXPECT_EQ(node3, (std::vector<std::string>{"BOB ROSS", ""}));
  EXPECT_EQ(sub.Last(Topic("node/3/text")), "UP");
}

// Drives the publisher directly with hand-made snapshots, without a console, so each record's
// state can be set exactly between two calls to Publish.
TEST_F(MqttConsole, ARecordLockedForAMomentKeepsItsLastStateOnTheBroker) {
  Broker broker;
  mvmon::MqttOptions o;
  std::string error;
  ASSERT_TRUE(mvmon::ParseMqttUrl(broker.Url(), o, error)) << error;
  o.prefix = kPrefix;
  auto client = MqttModule().Connect(o, nullptr);
  mvmon::MqttPublisher publisher(*client);
  Subscriber sub(broker.Port(), Topic("node/#"));
  mvmon::Snapshot snapshot;
  snapshot.nodes.resize(2);
  snapshot.nodes[0].number = 1;
  snapshot.nodes[1].number = 2;
  snapshot.nodes[1] = testing_support::ModelOf(Caller("ERIN"));
  // Set again because the assignment above replaced the whole node, its number included.
  snapshot.nodes[1].number = 2;
  snapshot.nodes[0].state = mvmon::RecordState::kUnreadable;  // locked from the start: said so once
  publisher.Publish(snapshot, {});
  ASSERT_TRUE(sub.WaitFor([](const auto& m) { return Has(m, Topic("node/2/text"), "ERIN"); }));
  // Node 2 was readable before, so this snapshot must not replace ERIN on the broker. Node 1 has
  // had no readable state at all, which is why its "(unreadable)" is expected below.
  snapshot.nodes[1].state = mvmon::RecordState::kUnreadable;
  publisher.Publish(snapshot, {});
  snapshot.nodes[1] = testing_support::ModelOf(Caller("FRANK"));
  snapshot.nodes[1].number = 2;
  publisher.Publish(snapshot, {});
  ASSERT_TRUE(sub.WaitFor([](const auto& m) { return Has(m, Topic("node/2/text"), "FRANK"); }));
  std::vector<std::string> texts;
  // Each entry is the topic's last 6 characters, a space and the payload's first 12: "node/2/text"
  // with "ERIN (Springfield" becomes "2/text ERIN (Spring".
  for (const Received& r : sub.Messages())
    if (r.topic.find("/text") != std::string::npos)
      texts.push_back(r.topic.substr(r.topic.size() - 6) + " " + r.payload.substr(0, 12));
  EXPECT_EQ(texts,
            (std::vector<std::string>{"1/text (unreadable)", "2/text ERIN (Spring", "2/text FRANK (Sprin"}));
}

// The same rule through the whole console, with a real lock on the file in place of a made-up
// snapshot.
TEST_F(MqttConsole, ARecordTheBbsKeepsLockedLeavesTheBrokersStateAsItWas) {
  Broker broker;
  TestBbs bbs(3);
  bbs.WriteNode(2, Caller("ERIN"));
  Start(bbs, broker, false);
  ASSERT_TRUE(RunUntil([&] { return link->Connected(); }));
  Subscriber sub(broker.Port(), Topic("node/2/#"));
  ASSERT_TRUE(sub.WaitFor([](const auto& m) { return Has(m, Topic("node/2/text"), "ERIN"); }));
  {
    // Record 3 belongs to node 2: the system record is number 1, so node n is record n + 1.
    const testing_support::HeldLock lock(bbs.dir.File("NODEINFO.DAT"), 3);
    bbs.WriteNode(2, Caller("FRANK"));  // under the lock: not read until it is released
    for (int pass = 0; pass < 4; ++pass) {
      tc->vm.terminal->Pass(1);
      tc->vm.terminal->Pass(0.2);  // script left for the pass's lock waits, which look for keys
      tc->Run();
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    // Shows that the console did try the record and failed; without this the test would also pass
    // if no refresh had taken place under the lock.
    EXPECT_TRUE(tc->con->nodes[2].stale) << bbs.Log();
  }
  ASSERT_TRUE(RunUntil([&] { return Has(sub.Messages(), Topic("node/2/text"), "FRANK"); }));
  std::vector<std::string> texts;
  for (const Received& r : sub.Messages())
    if (r.topic == Topic("node/2/text")) texts.push_back(r.payload.substr(0, 5));
  // Five characters are enough to tell the states apart. Any "(unreadable)" sent during the lock
  // would stand as a third entry.
  EXPECT_EQ(texts, (std::vector<std::string>{"ERIN ", "FRANK"}));
}

TEST_F(MqttConsole, WhileTheBrokerIsAwayTheNewestStateWinsAndOldEventsAreDropped) {
  // Constructed without starting: the port is chosen and the configuration written, but nothing
  // listens yet, so the client's first tries fail.
  Broker broker("", "", false);
  mvmon::MqttOptions o;
  std::string error;
  ASSERT_TRUE(mvmon::ParseMqttUrl(broker.Url(), o, error)) << error;
  o.prefix = kPrefix;
  // The client's log callback may come from another thread than the test's, so the lines are
  // collected under a mutex.
  std::mutex mutex;
  std::vector<std::string> log;
  auto client = MqttModule().Connect(o, [&](std::string_view line) {
    const std::lock_guard lock(mutex);
    log.emplace_back(line);
  });
  // 44 more than the queue holds. Events 1 to 44 have to make room, so the first to arrive is 45
  // and the number that arrive equals the queue's size.
  const int events = static_cast<int>(mvmon::kMqttQueuedMessages) + 44;
  for (int i = 1; i <= events; ++i) {
    // Both kinds of message are sent in step: the events are queued one by one, while each Retain
    // on the same topic takes the place of the one before it.
    client->Send("event", std::to_string(i));
    client->Retain("node/1/text", "state " + std::to_string(i));
  }
  // Past the first retry (1 s), so the subscriber is there well before the next (2 s later).
  std::this_thread::sleep_for(std::chrono::milliseconds(1200));
  broker.Start();
  // Events are not retained, so a subscriber that joined after the client's reconnect would miss
  // them.
  Subscriber sub(broker.Port(), Topic("#"));
  ASSERT_TRUE(sub.WaitFor([&](const auto& m) { return Has(m, Topic("event"), std::to_string(events)); }, 40));
  std::vector<int> got;
  for (const Received& r : sub.Messages())
    if (r.topic == Topic("event")) got.push_back(std::stoi(r.payload));
  ASSERT_EQ(got.size(), mvmon::kMqttQueuedMessages);
  EXPECT_EQ(got.front(), 45);  // the oldest went
  // Dropping from the front must not disturb the order of the rest.
  EXPECT_TRUE(std::is_sorted(got.begin(), got.end()));
  EXPECT_EQ(sub.Last(Topic("node/1/text")), "state " + std::to_string(events));
  std::vector<std::string> texts;
  for (const Received& r : sub.Messages())
    if (r.topic == Topic("node/1/text")) texts.push_back(r.payload);
  EXPECT_EQ(texts.size(), 1u) << "only the newest state is sent";
  const std::lock_guard lock(mutex);
  // One line for the first failure and one for the connection; the later failed tries add none.
  // The second line also accounts for the 44 lost events.
  ASSERT_EQ(log.size(), 2u);
  EXPECT_NE(log[0].find("trying again"), std::string::npos) << log[0];
  EXPECT_NE(log[1].find("connected to " + broker.Url()), std::string::npos) << log[1];
  EXPECT_NE(log[1].find("44 change event(s) were dropped"), std::string::npos) << log[1];
}

// The broker knows the user but not this password, so each try is answered with a refusal rather
// than left without a connection.
TEST_F(MqttConsole, AWrongPasswordIsOneLineThatDoesNotShowIt) {
  Broker broker(kUser, kPassword);
  mvmon::MqttOptions o;
  std::string error;
  ASSERT_TRUE(mvmon::ParseMqttUrl(broker.Url(), o, error)) << error;
  o.prefix = kPrefix;
  o.user = kUser;
  o.password = "wrong-one-7d1e";
  std::mutex mutex;
  std::vector<std::string> log;
  {
    // The client lives only in this block, because log is read below without the mutex and no
    // callback may still be adding to it.
    auto client = MqttModule().Connect(o, [&](std::string_view line) {
      const std::lock_guard lock(mutex);
      log.emplace_back(line);
    });
    // The retries follow after 1 second and then 2 more, so the last falls at about 3 seconds,
    // half a second before the check.
    std::this_thread::sleep_for(std::chrono::milliseconds(3500));  // the first try and two retries
    EXPECT_FALSE(client->Connected());
  }
  ASSERT_EQ(log.size(), 1u);
  EXPECT_NE(log[0].find("refused the connection: Not authorized; trying again"), std::string::npos) << log[0];
  EXPECT_EQ(log[0].find("wrong-one"), std::string::npos);
  // Neither the password nor the user's name may be in the line.
  EXPECT_EQ(log[0].find(kUser), std::string::npos);
}

// The password of the --mqtt-auth file reaches the broker as written: it connects, and the
// same password one byte off at its start, middle or end, or one byte short or over, does not.
TEST_F(MqttConsole, OnlyTheExactPasswordOfTheAuthFileConnects) {
  Broker broker(kUser, kPassword);
  const std::string right = kPassword;
  // Entry 0 is the right password, 1 is a character short and 2 a character over; the loop adds 3
  // to 5 with one character changed.
  std::vector<std::string> passwords = {right, right.substr(0, right.size() - 1), right + "x"};
  for (const std::size_t at : {std::size_t{0}, right.size() / 2, right.size() - 1}) {
    std::string p = right;
    // Y steps in where the character already is X, so the result differs from the right password
    // in each case.
    p[at] = p[at] == 'X' ? 'Y' : 'X';
    passwords.push_back(p);
  }
  testing_support::TempDir dir;
  std::vector<std::unique_ptr<mvmon::MqttClient>> clients;
  for (std::size_t i = 0; i < passwords.size(); ++i) {
    const std::string file = "auth" + std::to_string(i);
    dir.Write(file, std::string(kUser) + ":" + passwords[i] + "\n");
    ::chmod(dir.File(file).c_str(), 0600);
    // Goes through the command line's own parser, so reading the auth file is part of what is
    // tested, not just the connection.
    const std::vector<std::string> words = {"--mqtt", broker.Url(), "--mqtt-auth", dir.File(file)};
    mvmon::MqttOptions o = mvmon::MqttOptionsFrom(common::ParseArguments(mvmon::kOptions, words), "bbs");
    // The parser has to accept each file, wrong password or not; a client that stays unconnected
    // afterwards was then not stopped by its options.
    ASSERT_EQ(o.error, "") << passwords[i];
    o.prefix = Topic(std::to_string(i));  // a client of its own on the broker
    clients.push_back(MqttModule().Connect(o, [](std::string_view) {}));
  }
  // There is no console here, so the wait is on the real clock alone.
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (!clients[0]->Connected() && std::chrono::steady_clock::now() < end)
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_TRUE(clients[0]->Connected());
  std::this_thread::sleep_for(std::chrono::milliseconds(1000));  // the others' answers have come
  // The message names the password that got through, which tells whether the length or a position
  // was not compared.
  for (std::size_t i = 1; i < clients.size(); ++i) EXPECT_FALSE(clients[i]->Connected()) << passwords[i];
}

// Follows one loss and return of the broker: the console keeps working, the log stays short, and
// the new broker is filled again from the console.
TEST_F(MqttConsole, ABrokerThatGoesAwayCostsOneLineAndTheStateComesBack) {
  Broker broker;
  TestBbs bbs(2);
  Start(bbs, broker, false);
  ASSERT_TRUE(RunUntil([&] { return link->Connected(); }));
  broker.Stop();
  ASSERT_TRUE(RunUntil([&] { return !link->Connected(); }, 10));
  // The console goes on while the broker is away: a key is handled, the file still read.
  tc->vm.terminal->Extended(sc::F(6));
  tc->Run();
  EXPECT_EQ(tc->Row(8, 18, 19), "System Control Menu");
  EXPECT_FALSE(link->Connected());
  tc->vm.terminal->Keys("\x1b");
  // Written while no broker runs, so CAROL can reach the new one only through what the console
  // kept for its reconnect.
  bbs.WriteNode(2, Caller("CAROL"));
  RunUntil([] { return false; }, 3);  // several refreshes and retries while away
  broker.Start();
  Subscriber sub(broker.Port(), Topic("#"));
  // The new broker knows nothing: what it has came from the console when it reconnected.
  ASSERT_TRUE(RunUntil([&] { return Has(sub.Messages(), Topic("node/2"), "CAROL"); }, 40));
  EXPECT_TRUE(sub.WaitFor(
      [](const auto& m) { return Has(m, Topic("status"), "online") && Has(m, Topic("node/1")); }));
  EXPECT_TRUE(
      sub.WaitFor([](const auto& m) { return Has(m, Topic("event"), "CAROL"); }));  // queued while away
  RunUntil([] { return false; }, 1);
  const std::string log = bbs.Log();
  // rfind takes the last "connected" line. The first one, from the start of the test, stands
  // before the loss and would make the comparison fail.
  const auto lost = log.find("the connection was lost"), back = log.rfind("MQTT: connected");
  ASSERT_NE(lost, std::string::npos) << log;
  EXPECT_GT(back, lost) << log;
  // Searches on from one character past the first "trying again"; a second one would mean that
  // each retry writes its own line.
  EXPECT_EQ(log.find("trying again", log.find("trying again") + 1), std::string::npos)
      << "one line, not one a retry:\n"
      << log;
}

// The down-request file, the node records and the console's marks after one command.
struct Outcome {
  bool downFile;
  std::string downBytes, nodeInfo;
  int downRequest;
};

// Reads everything a command on node 2 can leave behind, in one go. A missing down-request file
// gives empty bytes, with downFile telling it from an existing empty one.
Outcome OutcomeOf(const TestBbs& bbs, const TestConsole& tc) {
  const bool exists = bbs.dir.Exists("MVMDN.2");
  return {exists, exists ? bbs.dir.Read("MVMDN.2") : "", bbs.dir.Read("NODEINFO.DAT"),
          tc.con->nodes[2].DownRequest};
}

// The same on a twin BBS through the System Control Menu (node 2, the item given).
Outcome MenuOutcome(int item) {
  // Same number of nodes and same caller as the BBS the command runs on, so the two NODEINFO.DAT
  // files can be compared byte for byte.
  TestBbs bbs(3);
  bbs.WriteNode(2, Caller("DAVE"));
  TestConsole tc(bbs);
  tc.vm.terminal->Pass(1);
  // Moves the node list from node 1 to node 2 before the menu is opened.
  tc.vm.terminal->Extended(sc::kDown);
  tc.vm.terminal->Extended(sc::F(6));
  // The menu opens on item 1, so item 3 takes two presses.
  for (int i = 1; i < item; ++i) tc.vm.terminal->Extended(sc::kDown);
  tc.vm.terminal->Keys("\r");
  tc.vm.terminal->Pass(1);
  tc.Run();
  return OutcomeOf(bbs, tc);
}

// For each command, runs it over MQTT on one BBS and through the menu on a twin, and expects the
// same files and marks from both.
TEST_F(MqttConsole, CommandsRunTheMenusCodeOnlyWhenAllowed) {
  Broker broker(kUser, kPassword);
  struct Case {
    const char* command;
    int menuItem;
  };
  // Item 1 takes the node down when its caller logs off, 2 does it now, and 3 does it now and
  // marks it for a reboot.
  const Case cases[] = {{"down", 2}, {"down-after-logoff", 1}, {"reboot", 3}};
  for (const Case& c : cases) {
    TestBbs bbs(3);
    bbs.WriteNode(2, Caller("DAVE"));
    Start(bbs, broker, true);
    ASSERT_TRUE(RunUntil([&] { return link->Connected(); }));
    // This broker refuses anonymous clients, so the subscriber logs in as well. It joins before
    // the command is sent, since the result topic could otherwise be answered before anyone
    // listens.
    Subscriber sub(broker.Port(), Topic("node/2/result"), kUser, kPassword);
    sub.Publish(Topic("node/2/set"), c.command, false);
    ASSERT_TRUE(RunUntil([&] { return bbs.dir.Exists("MVMDN.2"); }, 10)) << c.command;
    // The down-request file is only one of the things compared; the console gets some more turns
    // before the node records are read.
    RunUntil([] { return false; }, 0.5);
    const Outcome got = OutcomeOf(bbs, *tc), want = MenuOutcome(c.menuItem);
    EXPECT_EQ(got.downBytes, want.downBytes) << c.command;
    // EXPECT_TRUE on the comparison keeps the binary contents of both files out of the failure
    // message.
    EXPECT_TRUE(got.nodeInfo == want.nodeInfo) << c.command << ": NODEINFO.DAT differs from the menu's";
    EXPECT_EQ(got.downRequest, want.downRequest) << c.command;
    EXPECT_NE(bbs.Log().find("MQTT: " + std::string(c.command) + " on node 2 (" + Topic("node/2/set") + ")"),
              std::string::npos)
        << bbs.Log();
    EXPECT_TRUE(sub.WaitFor([&](const auto& m) { return Has(m, Topic("node/2/result"), "\"done\""); }))
        << c.command;
    EXPECT_EQ(bbs.Log().find(kPassword), std::string::npos);
    // The console was built on this turn's bbs, which ends with the loop body, so console and link
    // must go first. The next Start would also replace the console while the old link still
    // referred to it.
    TearDown();
  }
}

// Sends three commands to one node in turn, each waited for by its effect on disk, so that the
// next starts from a known state.
TEST_F(MqttConsole, UpAndLogoffAsTheMenusDo) {
  Broker broker(kUser, kPassword);
  TestBbs bbs(3);
  bbs.WriteNode(2, Caller("DAVE"));
  Start(bbs, broker, true);
  ASSERT_TRUE(RunUntil([&] { return link->Connected(); }));
  Subscriber sub(broker.Port(), Topic("node/+/result"), kUser, kPassword);
  sub.Publish(Topic("node/2/set"), "logoff", false);
  ASSERT_TRUE(RunUntil([&] { return bbs.ReadNode(2).flags[mvfile::kFlagLogoffCaller]; }, 10));
  EXPECT_EQ(tc->con->nodes[2].DownRequest, mvfile::kLogoffNow);
  // A logoff is only a flag in the record and a mark in the console; the down-request file belongs
  // to the down commands.
  EXPECT_FALSE(bbs.dir.Exists("MVMDN.2"));
  sub.Publish(Topic("node/2/set"), "down", false);
  ASSERT_TRUE(RunUntil([&] { return bbs.dir.Exists("MVMDN.2"); }, 10));
  sub.Publish(Topic("node/2/set"), "up", false);
  ASSERT_TRUE(RunUntil([&] { return !bbs.dir.Exists("MVMDN.2"); }, 10));
  // "up" has to undo both earlier commands: the file is gone, the two flags are clear and the
  // console's mark is back to no request.
  EXPECT_FALSE(bbs.ReadNode(2).flags[mvfile::kFlagNextDown]);
  EXPECT_FALSE(bbs.ReadNode(2).flags[mvfile::kFlagLogoffCaller]);
  EXPECT_EQ(tc->con->nodes[2].DownRequest, mvfile::kNoRequest);
}

// README's acl_file, as the sysop would copy it.
std::string ReadmeAcl() {
  std::ifstream in(std::string(MV_SOURCE_DIR) + "/README.md");
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // Takes the text from the "# acl_file:" line up to the closing fence of its code block. When the
  // heading is missing the result is empty, and the test's first assertion fails on it.
  const std::size_t start = text.find("# acl_file:");
  if (start == std::string::npos) return {};
  return text.substr(start, text.find("```", start) - start);
}

// The broker's ACL decides who commands: a user it lets only read has no effect on a node,
// a user it names is obeyed.
TEST_F(MqttConsole, OnlyTheUsersTheBrokersAclNamesCommandNodes) {
  const std::string acl = ReadmeAcl();
  ASSERT_NE(acl.find("topic write mvmon/+/node/+/set"), std::string::npos) << acl;
  // All three logins are valid, so the difference in what they can do comes from the ACL alone.
  // The console itself connects as "mvmon".
  Broker broker({{"mvmon", kPassword}, {"sysop", "sysop-pw"}, {"intruder", "intruder-pw"}}, acl);
  TestBbs bbs(3);
  bbs.WriteNode(2, Caller("DAVE"));
  Start(bbs, broker, true, "mvmon");
  ASSERT_TRUE(RunUntil([&] { return link->Connected(); }));
  EXPECT_NE(bbs.Log().find("the broker's ACL decides who may command nodes"), std::string::npos) << bbs.Log();
  {
    Subscriber intruder(broker.Port(), Topic("node/2/result"), "intruder", "intruder-pw");
    intruder.Publish(Topic("node/2/set"), "logoff", false);
    intruder.Publish(Topic("node/2/set"), "down", false);
    // Gives commands that did get through two seconds to show an effect before the permitted user
    // sends one.
    RunUntil([] { return false; }, 2);
  }
  Subscriber sysop(broker.Port(), Topic("node/2/result"), "sysop", "sysop-pw");
  // Not one of the intruder's commands, so the marks and log lines below can be told apart by
  // which command they name.
  sysop.Publish(Topic("node/2/set"), "down-after-logoff", false);
  ASSERT_TRUE(RunUntil([&] { return bbs.dir.Exists("MVMDN.2"); }, 10)) << bbs.Log();
  EXPECT_TRUE(sysop.WaitFor([&](const auto& m) { return Has(m, Topic("node/2/result"), "\"done\""); }));
  EXPECT_FALSE(bbs.ReadNode(2).flags[mvfile::kFlagLogoffCaller]);  // the intruder's logoff and down
  EXPECT_EQ(tc->con->nodes[2].DownRequest, mvfile::kDownAfterLogoff);
  EXPECT_EQ(bbs.Log().find("MQTT: logoff"), std::string::npos) << bbs.Log();
  // The pattern ends in " on" so that it does not match the sysop's own "down-after-logoff on"
  // line.
  EXPECT_EQ(bbs.Log().find("MQTT: down on"), std::string::npos) << bbs.Log();
}

// A command whose record stays locked is answered as failed, and the log says why.
TEST_F(MqttConsole, ACommandThatCannotBeWrittenIsAnsweredAsFailed) {
  Broker broker(kUser, kPassword);
  TestBbs bbs(3);
  Start(bbs, broker, true);
  ASSERT_TRUE(RunUntil([&] { return link->Connected(); }));
  Subscriber sub(broker.Port(), Topic("node/2/result"), kUser, kPassword);
  // Record 3 is node 2's. The lock is held to the end of the test, so the write cannot succeed
  // late.
  const testing_support::HeldLock lock(bbs.dir.File("NODEINFO.DAT"), 3);
  sub.Publish(Topic("node/2/set"), "logoff", false);
  const auto failed = [&] { return Has(sub.Messages(), Topic("node/2/result"), "\"failed\""); };
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  // A loop of its own instead of RunUntil, which passes only one scripted second a turn: the wait
  // for the lock runs on the scripted clock and needs more of it within a single Run.
  while (!failed() && std::chrono::steady_clock::now() < end) {
    tc->vm.terminal->Pass(30);  // the write's wait for the lock, on the console's clock
    tc->Run();
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  EXPECT_TRUE(failed());
  EXPECT_NE(bbs.Log().find("MQTT: logoff on node 2 (" + Topic("node/2/set") + ") failed (DOS error 70"),
            std::string::npos)
      << bbs.Log();
}

// The link is up but was started without control, so a command on the set topic must leave files
// and records alone and get no answer.
TEST_F(MqttConsole, WithoutControlACommandChangesNothing) {
  Broker broker;
  TestBbs bbs(3);
  bbs.WriteNode(2, Caller("DAVE"));
  Start(bbs, broker, false);
  ASSERT_TRUE(RunUntil([&] { return link->Connected(); }));
  // Lets the first refreshes finish, so that the copy taken next differs later only if the command
  // did something.
  RunUntil([] { return false; }, 1);
  const std::string before = bbs.dir.Read("NODEINFO.DAT");
  Subscriber sub(broker.Port(), Topic("#"));
  sub.Publish(Topic("node/2/set"), "down", false);
  // The subscriber's own "#" filter brings the command back to it, which shows that the broker
  // accepted and distributed it; a missing effect is then the console's doing.
  ASSERT_TRUE(sub.WaitFor([](const auto& m) { return Has(m, Topic("node/2/set")); }));
  RunUntil([] { return false; }, 2);
  EXPECT_FALSE(bbs.dir.Exists("MVMDN.2"));
  EXPECT_EQ(bbs.dir.Read("NODEINFO.DAT"), before);
  EXPECT_FALSE(Has(sub.Messages(), Topic("node/2/result")));
}

// Sends one command of each kind that must be refused, and checks the log's reason for each as
// well as that no down-request file appears.
TEST_F(MqttConsole, RetainedAndUnknownCommandsAreIgnored) {
  Broker broker(kUser, kPassword);
  TestBbs bbs(3);
  {
    // Waiting on the broker before the console connects: it would run at every connect.
    Subscriber early(broker.Port(), Topic("x"), kUser, kPassword);
    early.Publish(Topic("node/2/set"), "down", true);
    // Leaves time for the message to reach the broker before the subscriber disconnects.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
  }
  Start(bbs, broker, true);
  ASSERT_TRUE(RunUntil([&] { return link->Connected(); }));
  Subscriber sub(broker.Port(), Topic("node/+/result"), kUser, kPassword);
  // Retained while the console is connected: still a command that would run at every connect.
  sub.Publish(Topic("node/3/set"), "down", true);
  // Commands are matched by exact case, so "DOWN" is unknown although "down" works.
  sub.Publish(Topic("node/2/set"), "DOWN", false);
  sub.Publish(Topic("node/9/set"), "down", false);
  // A leading zero must not be read as node 2: the missing MVMDN.2 below covers this topic too.
  sub.Publish(Topic("node/02/set"), "down", false);
  // The line about node 9 serves as the sign that the console is working through the commands; the
  // extra second after it leaves room for the rest.
  ASSERT_TRUE(RunUntil([&] { return bbs.Log().find("no such node") != std::string::npos; }, 10));
  RunUntil([] { return false; }, 1);
  EXPECT_FALSE(bbs.dir.Exists("MVMDN.2"));
  EXPECT_FALSE(bbs.dir.Exists("MVMDN.3"));
  const std::string log = bbs.Log();
  EXPECT_NE(log.find("ignored the retained command 'down' on " + Topic("node/2/set")), std::string::npos)
      << log;
  EXPECT_NE(log.find("ignored the retained command 'down' on " + Topic("node/3/set")), std::string::npos)
      << log;
  EXPECT_NE(log.find("ignored 'DOWN' on " + Topic("node/2/set")), std::string::npos) << log;
  EXPECT_NE(log.find("ignored 'down' on " + Topic("node/9/set") + ": no such node"), std::string::npos)
      << log;
  EXPECT_TRUE(sub.WaitFor([](const auto& m) { return Has(m, Topic("node/2/result"), "ignored"); }));
}

// A retained logoff is never carried out, not even as the node's only command, while the same
// command sent live after it is; the highest node takes commands and the one past it none.
TEST_F(MqttConsole, ARetainedLogoffIsIgnoredAndTheLiveOneAfterItRuns) {
  Broker broker(kUser, kPassword);
  TestBbs bbs(3);
  bbs.WriteNode(3, Caller("DAVE"));
  Start(bbs, broker, true);
  ASSERT_TRUE(RunUntil([&] { return link->Connected(); }));
  RunUntil([] { return false; }, 1);
  // Taken after a second of refreshes, so the comparison below shows only what the retained
  // command would have changed.
  const std::string before = bbs.dir.Read("NODEINFO.DAT");
  Subscriber sub(broker.Port(), Topic("node/+/result"), kUser, kPassword);
  sub.Publish(Topic("node/3/set"), "logoff", true);
  ASSERT_TRUE(RunUntil(
      [&] { return bbs.Log().find("ignored the retained command 'logoff'") != std::string::npos; }, 10))
      << bbs.Log();
  RunUntil([] { return false; }, 1);
  EXPECT_EQ(bbs.dir.Read("NODEINFO.DAT"), before);
  // The mark is checked besides the file, since the console keeps it in memory and the file alone
  // would not show it.
  EXPECT_EQ(tc->con->nodes[3].DownRequest, mvfile::kNoRequest);

  // Sent ahead of the valid command, so node 4's refusal should be in the log by the time node 3's
  // flag is set.
  sub.Publish(Topic("node/4/set"), "logoff", false);
  // Same topic and text as the retained message the broker still holds; only the retain flag tells
  // the two apart.
  sub.Publish(Topic("node/3/set"), "logoff", false);
  ASSERT_TRUE(RunUntil([&] { return bbs.ReadNode(3).flags[mvfile::kFlagLogoffCaller]; }, 10)) << bbs.Log();
  EXPECT_EQ(tc->con->nodes[3].DownRequest, mvfile::kLogoffNow);
  EXPECT_NE(bbs.Log().find("ignored 'logoff' on " + Topic("node/4/set") + ": no such node"),
            std::string::npos)
      << bbs.Log();
}

}  // namespace
