// A real Mosquitto broker for the tests, on a free loopback port with its own configuration
// in a temporary folder (a password file when asked for), and a subscriber that records what
// the broker sends it.
#pragma once

#include <sys/types.h>

#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "support/test_bbs.h"

struct mosquitto;
struct mosquitto_message;

namespace mqtt_test {

// The broker program, or empty when it is not installed.
std::string BrokerProgram();

class Broker {
 public:
  // With a user, anonymous clients are refused and only user:password may connect.
  explicit Broker(const std::string& user = "", const std::string& password = "", bool start = true);
  // Each of the logins ("user", "password" pairs) may connect; aclFile, when given, is the
  // broker's acl_file.
  Broker(const std::vector<std::pair<std::string, std::string>>& logins, const std::string& aclFile);
  ~Broker();
  void Start();  // the same port again after Stop
  void Stop();
  int Port() const { return port_; }
  std::string Url() const { return "mqtt://127.0.0.1:" + std::to_string(port_); }

 private:
  void Configure(const std::vector<std::pair<std::string, std::string>>& logins, const std::string& aclFile);
  testing_support::TempDir dir_;
  int port_ = 0;
  pid_t pid_ = -1;
};

struct Received {
  std::string topic, payload;
  bool retained = false;
};

class Subscriber {
 public:
  Subscriber(int port, const std::string& filter, const std::string& user = "",
             const std::string& password = "");
  ~Subscriber();
  // True once pred holds for what has arrived, within `seconds` (real time).
  bool WaitFor(const std::function<bool(const std::vector<Received>&)>& pred, double seconds = 20);
  std::vector<Received> Messages();
  // The last payload of a topic, or "" when none came.
  std::string Last(const std::string& topic);
  void Publish(const std::string& topic, const std::string& payload, bool retain);

 private:
  static void OnMessage(mosquitto*, void*, const mosquitto_message*);
  static void OnConnect(mosquitto*, void*, int);
  mosquitto* mosq_ = nullptr;
  std::string filter_;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::vector<Received> received_;
  bool subscribed_ = false;
};

}  // namespace mqtt_test
