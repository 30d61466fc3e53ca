// The connection to an MQTT broker, on a thread of its own so that the program never waits
// for the network: a broker that is down, slow or gone costs one log line and reconnecting
// with back-off. Retained state is kept per topic and sent again at every connect (the newest
// value wins); other messages wait in a bounded queue while the broker is away, the oldest
// dropped and counted. The broker publishes "offline" on <prefix>/status as the connection's
// last will; a clean end publishes it too. libmosquitto is linked by the MQTT module alone.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "MVMON/mqtt/mqtt_options.h"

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

// The client's side of the connection; the one implementation is in the MQTT module.
class MqttClient {
 public:
  // Called on either thread; the line names the broker by its URL, never the credentials.
  using LogSink = std::function<void(std::string_view line)>;

  virtual ~MqttClient() = default;  // "offline" on the status topic, then the connection ends

  // The newest value of a retained topic below the prefix; sent when it differs from the
  // last one, now when connected, else at the next connect. Never waits.
  virtual void Retain(const std::string& topic, std::string payload) = 0;
  // True when the topic below the prefix has a value.
  virtual bool HasRetained(const std::string& topic) const = 0;
  // A message that is not retained (QoS 1): now, or queued while the broker is away.
  virtual void Send(const std::string& topic, std::string payload) = 0;
  // The messages that arrived since the last call, oldest first.
  virtual std::vector<MqttMessage> TakeMessages() = 0;

  virtual bool Connected() const = 0;
  virtual const std::string& Prefix() const = 0;
};

inline constexpr int kMqttModuleAbi = 1;
inline constexpr const char* kMqttModuleFile = "mvmon-mqtt.so";

// The MQTT module (libmosquitto), loaded only by the runs that publish.
class MqttModule {
 public:
  // Null with `error` set when the module cannot be loaded.
  static const MqttModule* Load(std::string& error);

  // `subscribe`: a topic filter below the prefix ("node/+/set") taken at every connect, or
  // empty. Connecting starts at once, in the background.
  virtual std::unique_ptr<MqttClient> Connect(const MqttOptions& options, MqttClient::LogSink log,
                                              std::string subscribe = {}) const = 0;

 protected:
  ~MqttModule() = default;
};

}  // namespace mvmon
