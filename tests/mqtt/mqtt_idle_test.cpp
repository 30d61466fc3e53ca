// The console's MQTT link between passes that change nothing: it sends nothing and builds no
// message, and a change sends only the topics it touches. The client is a recording stand-in
// handed in as the module, so the passes run on the virtual clock alone.
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "MVMON/mqtt/mqtt_link.h"
#include "support/test_bbs.h"

namespace {

using testing_support::Caller;
using testing_support::TestBbs;
using testing_support::TestConsole;

struct Sent {
  std::map<std::string, std::string> retained;
  std::multiset<std::string> topics;  // every Retain and Send since the last Clear
};

class RecordingClient final : public mvmon::MqttClient {
 public:
  explicit RecordingClient(Sent& sent) : sent_(sent) {}
  void Retain(const std::string& topic, std::string payload) override {
    sent_.topics.insert(topic);
    sent_.retained[topic] = std::move(payload);
  }
  bool HasRetained(const std::string& topic) const override { return sent_.retained.contains(topic); }
  void Send(const std::string& topic, std::string) override { sent_.topics.insert(topic); }
  std::vector<mvmon::MqttMessage> TakeMessages() override { return {}; }
  bool Connected() const override { return true; }
  const std::string& Prefix() const override { return prefix_; }

 private:
  Sent& sent_;
  const std::string prefix_ = "mvmon/test";
};

class RecordingModule final : public mvmon::MqttModule {
 public:
  std::unique_ptr<mvmon::MqttClient> Connect(const mvmon::MqttOptions&, mvmon::MqttClient::LogSink,
                                             std::string) const override {
    return std::make_unique<RecordingClient>(sent);
  }
  mutable Sent sent;
};

TEST(MqttIdle, PassesThatChangeNothingSendNothingAndAChangeSendsItsNodeOnly) {
  TestBbs bbs(3);
  TestConsole tc(bbs);
  RecordingModule module;
  mvmon::MqttOptions options;
  options.prefix = "mvmon/test";
  mvmon::MqttLink link(module, options, *tc.con);
  tc.con->mqtt = &link;
  const auto seconds = [&](int n) {
    for (int i = 0; i < n; ++i) {
      tc.vm.terminal->Pass(1);
      tc.Run();
    }
  };
  seconds(3);
  ASSERT_TRUE(module.sent.retained.contains("node/3")) << "the first pass sends every node";
  module.sent.topics.clear();
  seconds(12);  // passes with nothing changed
  EXPECT_TRUE(module.sent.topics.empty()) << *module.sent.topics.begin() << " sent again";

  bbs.WriteNode(2, Caller("ALICE WONDER"));
  seconds(12);
  EXPECT_NE(module.sent.retained["node/2"].find("ALICE WONDER"), std::string::npos);
  std::set<std::string> touched(module.sent.topics.begin(), module.sent.topics.end());
  touched.erase("event");
  EXPECT_EQ(touched, (std::set<std::string>{"node/2", "node/2/text"}));
}

}  // namespace
