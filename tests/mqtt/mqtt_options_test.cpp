// The MQTT link's command line (the URL, the prefix, which combinations start and which
// are refused, the credentials file) and the node's line for people.
#include "MVMON/mqtt/mqtt_options.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "MVMON/mqtt/mqtt_publish.h"
#include "MVMON/options.h"
#include "support/test_bbs.h"

namespace mvmon {
namespace {

// Runs the words through the same option table and conversion as a real command line. A refusal
// comes back as text in the result's error field, which the tests below read. "bbs1" ends up as
// the last part of the default prefix.
MqttOptions Parse(const std::vector<std::string>& words) {
  return MqttOptionsFrom(common::ParseArguments(kOptions, words), "bbs1");
}

TEST(MqttOptions, Urls) {
  struct Case {
    const char* url;
    bool ok;
    const char* host;
    int port;
    bool tls, loopback;
  };
  const Case cases[] = {
      {"mqtt://localhost", true, "localhost", 1883, false, true},
      {"mqtt://127.0.0.1:1884/", true, "127.0.0.1", 1884, false, true},
      {"mqtts://broker.example.org", true, "broker.example.org", 8883, true, false},
      {"mqtt://[::1]:99", true, "::1", 99, false, true},
      {"mqtt://[::1]", true, "::1", 1883, false, true},
      {"mqtt://127.0.0.2", true, "127.0.0.2", 1883, false, false},
      {"mqtt://user:pw@localhost", false, "", 0, false, false},
      {"http://localhost", false, "", 0, false, false},
      {"mqtt://", false, "", 0, false, false},
      {"mqtt://host:", false, "", 0, false, false},
      {"mqtt://host:0", false, "", 0, false, false},
      {"mqtt://host:65536", false, "", 0, false, false},
      {"mqtt://::1:80", false, "", 0, false, false},
      {"mqtt://[::1]x", false, "", 0, false, false},
      {"mqtt://host/path", false, "", 0, false, false},
  };
  for (const Case& c : cases) {
    MqttOptions o;
    std::string error;
    // ASSERT ends the whole test at the first wrong verdict, so the fields below are not compared
    // after a parse that went the other way.
    ASSERT_EQ(ParseMqttUrl(c.url, o, error), c.ok) << c.url << ": " << error;
    if (!c.ok) {
      EXPECT_FALSE(error.empty());
      EXPECT_EQ(error.find("pw"), std::string::npos) << "the password must not be repeated";
      continue;
    }
    EXPECT_EQ(o.host, c.host) << c.url;
    EXPECT_EQ(o.port, c.port) << c.url;
    EXPECT_EQ(o.tls, c.tls) << c.url;
    EXPECT_EQ(o.loopback, c.loopback) << c.url;
  }
}

TEST(MqttOptions, Prefixes) {
  std::string prefix, error;
  EXPECT_TRUE(ParseMqttPrefix("mvmon/bbs1/", prefix, error));
  EXPECT_EQ(prefix, "mvmon/bbs1");
  // The wildcards + and #, a leading $ and a leading slash are refused, and so is a prefix with
  // nothing left beside its slash.
  for (const char* bad : {"", "/", "a/+/b", "a/#", "$SYS/x", "/abs"})
    EXPECT_FALSE(ParseMqttPrefix(bad, prefix, error)) << bad;
  EXPECT_EQ(Parse({"--mqtt", "mqtt://localhost"}).prefix, "mvmon/bbs1");
}

TEST(MqttOptions, WhatStartsAndWhatIsRefused) {
  testing_support::TempDir dir;
  // The mode is set explicitly after each write, so the result does not depend on the umask of
  // whoever runs the test.
  dir.Write("auth", "sysop:s3cret-word\n");
  ::chmod(dir.File("auth").c_str(), 0600);
  dir.Write("open", "sysop:s3cret-word\n");
  ::chmod(dir.File("open").c_str(), 0644);
  dir.Write("nocolon", "s3cret-word\n");
  ::chmod(dir.File("nocolon").c_str(), 0600);
  const std::string auth = dir.File("auth");
  struct Case {
    std::vector<std::string> words;
    const char* error;  // a piece of the message, or "" when it starts
  };
  const Case cases[] = {
      {{"--mqtt", "mqtt://localhost"}, ""},
      {{"--watch", "--mqtt", "mqtt://localhost"}, ""},
      {{"--mqtt", "mqtt://localhost", "--mqtt-control", "--mqtt-auth", auth}, ""},
      {{"--mqtt", "mqtts://bbs.example.org", "--mqtt-control", "--mqtt-auth", auth}, ""},
      {{"--mqtt", "mqtt://localhost", "--mqtt-control"}, "needs an authenticated connection"},
      {{"--mqtt", "mqtt://bbs.example.org", "--mqtt-control", "--mqtt-auth", auth}, "needs mqtts://"},
      {{"--mqtt", "mqtt://127.0.0.2", "--mqtt-control", "--mqtt-auth", auth}, "needs mqtts://"},
      {{"--watch", "--mqtt", "mqtt://localhost", "--mqtt-control", "--mqtt-auth", auth},
       "--watch is a reader"},
      {{"--mqtt", "mqtt://localhost", "--mqtt-control", "--mqtt-auth", dir.File("open")}, "chmod 600"},
      {{"--mqtt", "mqtt://localhost", "--mqtt-auth", dir.File("nocolon")}, "user:password"},
      {{"--mqtt", "mqtt://localhost", "--mqtt-auth", dir.File("none")}, "cannot be read"},
      {{"--status", "--mqtt", "mqtt://localhost"}, "the console or --watch"},
      {{"--serve", "8080", "--mqtt", "mqtt://localhost"}, "the console or --watch"},
      {{"--mqtt-control"}, "works with --mqtt"},
      {{"--mqtt-prefix", "x"}, "works with --mqtt"},
      {{"--mqtt", "mqtt://localhost", "--mqtt-cafile", "ca.pem"}, "mqtts://"},
      {{"--mqtt", "mqtts://bbs.example.org", "--mqtt-cafile", dir.File("no-ca.pem")}, "cannot be read"},
      {{"--mqtt", "mqtts://bbs.example.org", "--mqtt-cafile", auth}, ""},
  };
  for (const Case& c : cases) {
    const MqttOptions o = Parse(c.words);
    const std::string line = c.words.size() > 1 ? c.words[0] + " " + c.words[1] : c.words[0];
    // The empty case needs its own branch: find("") matches at position 0 in any string, so the
    // check below would pass whatever the error said.
    if (*c.error == '\0') {
      EXPECT_EQ(o.error, "") << line;
    } else {
      EXPECT_NE(o.error.find(c.error), std::string::npos) << line << ": " << o.error;
    }
    EXPECT_EQ(o.error.find("s3cret"), std::string::npos) << o.error;
  }
  // The file holds "sysop:s3cret-word" and a newline. The colon splits it, and the newline must
  // not end up in the password.
  const MqttOptions o = Parse({"--mqtt", "mqtt://localhost", "--mqtt-auth", auth});
  EXPECT_EQ(o.user, "sysop");
  EXPECT_EQ(o.password, "s3cret-word");
  EXPECT_EQ(UsageText().find("s3cret"), std::string::npos);
}

TEST(MqttText, NodeLines) {
  struct Case {
    mvfile::NodeRecord record;
    RecordState state;
    const char* line;
  };
  mvfile::NodeRecord up;
  up.statusCode = mvfile::kStatusUp;
  mvfile::NodeRecord local = testing_support::Caller("Bob", 0);
  // With no extra text the line drops the brackets too, giving "Bob MSG Local"; the 0 passed to
  // Caller shows as Local.
  local.callerExtra = "";
  mvfile::NodeRecord paging = testing_support::Caller("Bob");
  paging.flags[mvfile::kFlagPagingSysop] = true;
  const Case cases[] = {
      {testing_support::Caller("ALICE WONDER"), RecordState::kOk, "ALICE WONDER (Springfield, IL) MSG 14400"},
      {local, RecordState::kOk, "Bob MSG Local"},
      {paging, RecordState::kOk, "Bob (Springfield, IL) MSG 14400 PSYS"},
      {up, RecordState::kOk, "UP"},
      {up, RecordState::kMissing, "(no record)"},
      {up, RecordState::kUnreadable, "(unreadable)"},
  };
  mvinit::Settings settings;
  for (const Case& c : cases) {
    NodeState node = testing_support::ModelOf(c.record, settings);
    // Set after the model is built, so the same UP record gives three different lines: a missing
    // or unreadable state wins over what the record holds.
    node.state = c.state;
    EXPECT_EQ(NodeTextLine(node), c.line);
  }
  const NodeState cp437 =
      testing_support::ModelOf(testing_support::Caller("J\x81RGEN"));  // CP437 u with diaeresis
  // Byte 81 becomes the two UTF-8 bytes C3 BC, so the six-byte name takes seven bytes in the line.
  EXPECT_EQ(NodeTextLine(cp437).substr(0, 7), "J\xC3\xBCRGEN");
}

}  // namespace
}  // namespace mvmon
