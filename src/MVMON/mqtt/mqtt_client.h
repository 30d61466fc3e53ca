// The connection to an MQTT broker (libmosquitto), on a thread of its own so that the
// program never waits for the network: a broker that is down, slow or gone costs one log
// line and reconnecting with back-off. Retained state is kept per topic and sent again at
// every connect (the newest value wins); other messages wait in a bounded queue while the
// broker is away, the oldest dropped and counted. The broker publishes "offline" on
// <prefix>/status as the connection's last will; a clean end publishes it too.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "MVMON/mqtt/mqtt_options.h"

struct mosquitto;
struct mosquitto_message;

namespace mvmon {

inline constexpr std::size_t kMqttQueuedMessages = 256;  // non-retained, while disconnected
inline constexpr std::size_t kMqttQueuedCommands = 32;
inline constexpr std::size_t kMqttLongestCommand = 64;             // bytes of a command payload kept
inline constexpr int kMqttKeepAlive = 30;                          // seconds
inline constexpr double kMqttFirstRetry = 1, kMqttLastRetry = 30;  // back-off, seconds
inline constexpr double kMqttOfflineWait = 1.0;                    // at a clean end, for the broker's ack

// A message that arrived on a subscribed topic.
struct MqttMessage {
  std::string topic;
  std::string payload;  // at most kMqttLongestCommand bytes
  bool retained = false;
  bool cut = false;  // the payload was longer
};

class MqttClient {
 public:
  // Called on either thread; the line names the broker by its URL, never the credentials.
  using LogSink = std::function<void(std::string_view line)>;

  // `subscribe`: a topic filter below the prefix ("node/+/set") taken at every connect, or
  // empty. Connecting starts at once, in the background.
  MqttClient(const MqttOptions& options, LogSink log, std::string subscribe = {});
  ~MqttClient();  // "offline" on the status topic, then the connection ends
  MqttClient(const MqttClient&) = delete;
  MqttClient& operator=(const MqttClient&) = delete;

  // The newest value of a retained topic below the prefix; sent when it differs from the
  // last one, now when connected, else at the next connect. Never waits.
  void Retain(const std::string& topic, std::string payload);
  // True when the topic below the prefix has a value.
  bool HasRetained(const std::string& topic) const;
  // A message that is not retained (QoS 1): now, or queued while the broker is away.
  void Send(const std::string& topic, std::string payload);
  // The messages that arrived since the last call, oldest first.
  std::vector<MqttMessage> TakeMessages();

  bool Connected() const;
  const std::string& Prefix() const { return prefix_; }

 private:
  static void OnConnect(mosquitto*, void* self, int rc);
  static void OnDisconnect(mosquitto*, void* self, int rc);
  static void OnMessage(mosquitto*, void* self, const mosquitto_message* message);
  static void OnPublish(mosquitto*, void* self, int mid);
  void Connected(int rc);
  void Disconnected(int rc);
  void Arrived(const mosquitto_message& message);
  void Setup();
  void Run();
  void NoteDown(const std::string& reason);
  bool PublishLocked(const std::string& topic, const std::string& payload, bool retain, int* mid = nullptr);
  void Log(const std::string& line) const;

  const MqttOptions options_;
  const std::string prefix_;
  const std::string subscribe_;
  LogSink log_;
  mosquitto* mosq_ = nullptr;
  bool usable_ = false;  // the library took the settings
  bool v5_ = true;       // MQTT 5 until the broker refuses it (the client's thread only)

  mutable std::mutex mutex_;
  std::condition_variable wake_;
  bool connected_ = false, stopping_ = false, reportedDown_ = false;
  double retryDelay_ = kMqttFirstRetry;
  std::map<std::string, std::string> retained_;  // full topic -> payload
  std::deque<std::pair<std::string, std::string>> queued_;
  std::size_t dropped_ = 0;
  std::deque<MqttMessage> inbox_;
  std::size_t inboxDropped_ = 0;
  int offlineMid_ = -1;
  bool offlineAcked_ = false;
  std::thread thread_;
};

}  // namespace mvmon
