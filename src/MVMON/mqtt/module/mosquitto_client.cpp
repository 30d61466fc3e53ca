// The MQTT module: the client over libmosquitto.
#include <mosquitto.h>
#include <mqtt_protocol.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <map>
#include <mutex>
#include <thread>

#include "MVMON/mqtt/mqtt_client.h"
#include "platform/errno_text.h"

namespace mvmon {
namespace {

// Two threads share an object of this class. The program's thread calls the public methods; the
// client's own thread sits in Run, where the library's loop calls the static callbacks. State that
// both touch is guarded by mutex_, and log lines are handed out with the mutex released, so the
// sink may take a lock of its own.
class MosquittoClient final : public MqttClient {
 public:
  MosquittoClient(const MqttOptions& options, LogSink log, std::string subscribe);
  ~MosquittoClient() override;
  MosquittoClient(const MosquittoClient&) = delete;
  MosquittoClient& operator=(const MosquittoClient&) = delete;

  void Retain(const std::string& topic, std::string payload) override;
  bool HasRetained(const std::string& topic) const override;
  void Send(const std::string& topic, std::string payload) override;
  std::vector<MqttMessage> TakeMessages() override;
  bool Connected() const override;
  const std::string& Prefix() const override { return prefix_; }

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

  // The options, the prefix and the filter are const, so both threads read them without the lock.
  const MqttOptions options_;
  const std::string prefix_;
  const std::string subscribe_;
  LogSink log_;
  mosquitto* mosq_ = nullptr;
  // Settled in the constructor before the thread starts; it also tells the destructor whether
  // there is a thread to join.
  bool usable_ = false;  // the library took the settings
  bool v5_ = true;       // MQTT 5 until the broker refuses it (the client's thread only)

  // Guards the members from here down to offlineAcked_ once the thread runs.
  mutable std::mutex mutex_;
  // Wakes two waits: the destructor's for the acknowledgement of "offline", and Run's back-off
  // when the client stops.
  std::condition_variable wake_;
  bool connected_ = false, stopping_ = false, reportedDown_ = false;
  double retryDelay_ = kMqttFirstRetry;
  std::map<std::string, std::string> retained_;  // full topic -> payload
  std::deque<std::pair<std::string, std::string>> queued_;
  std::size_t dropped_ = 0;
  std::deque<MqttMessage> inbox_;
  std::size_t inboxDropped_ = 0;
  // No message has the id -1, so acknowledgements match nothing until the destructor publishes
  // "offline".
  int offlineMid_ = -1;
  bool offlineAcked_ = false;
  std::thread thread_;
};

constexpr int kQos = 1;
// The loop wakes for the socket, for a message to send and for the keep-alive; the timeout
// only bounds an idle wait.
constexpr int kLoopTimeoutMs = kMqttKeepAlive * 1000;

// mosquitto_lib_init is not thread-safe, so call_once runs it a single time however many clients
// are made.
void InitLibrary() {
  static std::once_flag once;
  std::call_once(once, [] { mosquitto_lib_init(); });
}

// Process 1234 with the prefix bbs/one gets "mvmon-1234-bbs-one". The process id stands in front,
// so cutting to 64 characters shortens the prefix and not the id.
std::string ClientId(const std::string& prefix) {
  // Two programs of one BBS (the console and --watch) must not take each other's session.
  std::string id = "mvmon-" + std::to_string(::getpid()) + "-" + prefix;
  for (char& c : id)
    if (c == '/') c = '-';
  return id.substr(0, 64);
}

// The library's texts end with a full stop; the log line goes on after them.
std::string Clause(std::string text) {
  if (!text.empty() && text.back() == '.') text.pop_back();
  return text;
}

// For MOSQ_ERR_ERRNO the cause is in errno, so call this before anything that may change it.
std::string Reason(int rc) {
  return Clause(rc == MOSQ_ERR_ERRNO ? platform::ErrnoText(errno) : std::string(mosquitto_strerror(rc)));
}

// The status is put among the retained values first, so the first connect already announces
// "online". When Setup fails no thread starts, connected_ stays false, and Retain and Send merely
// store what they are given.
MosquittoClient::MosquittoClient(const MqttOptions& options, LogSink log, std::string subscribe)
    : options_(options), prefix_(options.prefix), subscribe_(std::move(subscribe)), log_(std::move(log)) {
  InitLibrary();
  retained_[prefix_ + "/status"] = "online";
  Setup();
  if (usable_) thread_ = std::thread([this] { Run(); });
}

// The settings must all be made before the connection starts. The first step that fails skips the
// later ones and leaves usable_ false.
void MosquittoClient::Setup() {
  // The clean session (true) means that the broker forgets the subscription, which is why
  // Connected subscribes each time. The last argument comes back to the callbacks as self.
  mosq_ = mosquitto_new(ClientId(prefix_).c_str(), true, this);
  if (!mosq_) {
    Log("MQTT: the client could not be made: " + platform::ErrnoText(errno));
    return;
  }
  // The library has to know that other threads publish while this class runs the loop itself
  // instead of using mosquitto_loop_start.
  mosquitto_threaded_set(mosq_, true);
  // MQTT 5 keeps a command's retain flag as its sender set it (retain-as-published), so a
  // retained command is seen as one even when it arrives while the console is connected.
  mosquitto_int_option(mosq_, MOSQ_OPT_PROTOCOL_VERSION, MQTT_PROTOCOL_V5);
  mosquitto_connect_callback_set(mosq_, OnConnect);
  mosquitto_disconnect_callback_set(mosq_, OnDisconnect);
  mosquitto_message_callback_set(mosq_, OnMessage);
  mosquitto_publish_callback_set(mosq_, OnPublish);
  const std::string status = prefix_ + "/status";
  // The will travels in the connect request, so it cannot be set later; 7 is the length of
  // "offline".
  int rc = mosquitto_will_set(mosq_, status.c_str(), 7, "offline", kQos, true);
  if (rc == MOSQ_ERR_SUCCESS && !options_.user.empty())
    rc = mosquitto_username_pw_set(mosq_, options_.user.c_str(), options_.password.c_str());
  if (rc == MOSQ_ERR_SUCCESS && options_.tls) {
    // The broker's certificate is verified, its name included: the CA file, else the system's.
    rc = options_.caFile.empty()
             ? mosquitto_tls_set(mosq_, nullptr, "/etc/ssl/certs", nullptr, nullptr, nullptr)
             : mosquitto_tls_set(mosq_, options_.caFile.c_str(), nullptr, nullptr, nullptr, nullptr);
    if (rc == MOSQ_ERR_SUCCESS) rc = mosquitto_tls_opts_set(mosq_, 1, nullptr, nullptr);
    if (rc == MOSQ_ERR_SUCCESS) rc = mosquitto_tls_insecure_set(mosq_, false);
  }
  if (rc != MOSQ_ERR_SUCCESS) {
    Log("MQTT: the connection to " + options_.url + " could not be set up: " + Reason(rc));
    return;
  }
  usable_ = true;
}

// A clean disconnect makes the broker discard the will, so "offline" is published here by hand
// before the connection ends.
MosquittoClient::~MosquittoClient() {
  if (usable_) {
    std::unique_lock lock(mutex_);
    if (connected_) {
      // Changed in the map as well, so that a reconnect during the wait below does not announce
      // "online" again.
      retained_[prefix_ + "/status"] = "offline";
      // The message id is stored while the lock is held, so OnPublish cannot compare too early.
      // The wait releases the lock to let that callback in, and ends after kMqttOfflineWait at the
      // latest.
      if (PublishLocked(prefix_ + "/status", "offline", true, &offlineMid_))
        wake_.wait_for(lock, std::chrono::duration<double>(kMqttOfflineWait),
                       [this] { return offlineAcked_; });
    }
    // Set before the disconnect, so that Disconnected logs no lost connection and Run returns
    // instead of reconnecting.
    stopping_ = true;
    lock.unlock();
    wake_.notify_all();
    mosquitto_disconnect(mosq_);
    // The thread still uses mosq_ until it is joined, so the handle is destroyed after this.
    thread_.join();
  }
  if (mosq_) mosquitto_destroy(mosq_);
}

void MosquittoClient::Log(const std::string& line) const {
  if (log_) log_(line);
}

// The caller holds mutex_. True means that the library accepted the message, not that the broker
// has it.
bool MosquittoClient::PublishLocked(const std::string& topic, const std::string& payload, bool retain,
                                    int* mid) {
  const int rc = mosquitto_publish(mosq_, mid, topic.c_str(), static_cast<int>(payload.size()),
                                   payload.data(), kQos, retain);
  return rc == MOSQ_ERR_SUCCESS;
}

void MosquittoClient::Retain(const std::string& topic, std::string payload) {
  const std::string full = prefix_ + "/" + topic;
  const std::lock_guard lock(mutex_);
  std::string& last = retained_[full];
  // An empty payload is sent even when it equals the last one: it clears the topic at the broker,
  // and a new map entry starts out empty too.
  if (last == payload && !payload.empty()) return;
  last = std::move(payload);
  if (connected_) PublishLocked(full, last, true);
}

bool MosquittoClient::HasRetained(const std::string& topic) const {
  const std::lock_guard lock(mutex_);
  return retained_.contains(prefix_ + "/" + topic);
}

// A message the library refuses while connected is queued as well and goes out at the next
// connect. With 256 waiting, the 257th pushes out the oldest and raises dropped_ by one.
void MosquittoClient::Send(const std::string& topic, std::string payload) {
  const std::string full = prefix_ + "/" + topic;
  const std::lock_guard lock(mutex_);
  if (connected_ && PublishLocked(full, payload, false)) return;
  queued_.emplace_back(full, std::move(payload));
  if (queued_.size() > kMqttQueuedMessages) {
    queued_.pop_front();
    ++dropped_;
  }
}

// The inbox and its drop count are emptied together under the lock, so each drop is reported once.
std::vector<MqttMessage> MosquittoClient::TakeMessages() {
  std::vector<MqttMessage> out;
  std::size_t dropped = 0;
  {
    const std::lock_guard lock(mutex_);
    out.assign(std::make_move_iterator(inbox_.begin()), std::make_move_iterator(inbox_.end()));
    inbox_.clear();
    std::swap(dropped, inboxDropped_);
  }
  if (dropped)
    Log("MQTT: " + std::to_string(dropped) + " command message(s) dropped: more than " +
        std::to_string(kMqttQueuedCommands) + " arrived between two passes");
  return out;
}

bool MosquittoClient::Connected() const {
  const std::lock_guard lock(mutex_);
  return connected_;
}

void MosquittoClient::OnConnect(mosquitto*, void* self, int rc) {
  static_cast<MosquittoClient*>(self)->Connected(rc);
}
void MosquittoClient::OnDisconnect(mosquitto*, void* self, int rc) {
  static_cast<MosquittoClient*>(self)->Disconnected(rc);
}
void MosquittoClient::OnMessage(mosquitto*, void* self, const mosquitto_message* message) {
  if (message) static_cast<MosquittoClient*>(self)->Arrived(*message);
}
void MosquittoClient::OnPublish(mosquitto*, void* self, int mid) {
  auto* client = static_cast<MosquittoClient*>(self);
  {
    const std::lock_guard lock(client->mutex_);
    // Acknowledgements of other messages come through here too; just the one for "offline" ends
    // the destructor's wait.
    if (mid != client->offlineMid_) return;
    client->offlineAcked_ = true;
  }
  client->wake_.notify_all();
}

// On the client's thread: the state again, then what waited, in order.
void MosquittoClient::Connected(int rc) {
  // A broker without MQTT 5 may answer with either code. The switch to 3.1.1 is made once and
  // takes effect at the next reconnect, after the usual back-off.
  if (rc != 0 && v5_ &&
      (rc == MQTT_RC_UNSUPPORTED_PROTOCOL_VERSION || rc == CONNACK_REFUSED_PROTOCOL_VERSION)) {
    v5_ = false;
    mosquitto_int_option(mosq_, MOSQ_OPT_PROTOCOL_VERSION, MQTT_PROTOCOL_V311);
    Log("MQTT: the broker speaks MQTT 3.1.1 only: a retained command is told apart only when it was waiting "
        "at the connect");
  }
  if (rc != 0) {
    NoteDown("the broker refused the connection: " +
             Clause(v5_ ? mosquitto_reason_string(rc) : mosquitto_connack_string(rc)));
    return;
  }
  std::size_t dropped = 0;
  {
    // The lock is held until the queue is sent: with connected_ true, a Send from the other thread
    // would otherwise overtake older messages.
    const std::lock_guard lock(mutex_);
    connected_ = true;
    reportedDown_ = false;
    retryDelay_ = kMqttFirstRetry;
    for (const auto& [topic, payload] : retained_) PublishLocked(topic, payload, true);
    for (const auto& [topic, payload] : queued_) PublishLocked(topic, payload, false);
    queued_.clear();
    std::swap(dropped, dropped_);
    if (!subscribe_.empty())
      mosquitto_subscribe_v5(mosq_, nullptr, (prefix_ + "/" + subscribe_).c_str(), kQos,
                             v5_ ? MQTT_SUB_OPT_RETAIN_AS_PUBLISHED : 0, nullptr);
  }
  std::string line = "MQTT: connected to " + options_.url + " as " + prefix_;
  if (!subscribe_.empty())
    line += "; commands taken on " + prefix_ + "/" + subscribe_ +
            " from whoever may publish there: the broker's ACL decides who may command nodes";
  if (dropped)
    line += "; " + std::to_string(dropped) + " change event(s) were dropped while the broker was away";
  Log(line);
}

void MosquittoClient::Disconnected(int rc) {
  bool was = false;
  {
    const std::lock_guard lock(mutex_);
    // The swap clears connected_ and keeps its old value, which tells a lost connection from one
    // that never came up.
    std::swap(was, connected_);
    if (stopping_) return;
  }
  // The library reports a connect that failed as a disconnect too.
  if (rc != 0) NoteDown(was ? "the connection was lost" : "the broker cannot be reached");
}

// The library frees the message after the callback, so its parts are copied. A payload of 100
// bytes keeps its first 64 and is marked cut.
void MosquittoClient::Arrived(const mosquitto_message& m) {
  MqttMessage message;
  message.topic = m.topic ? m.topic : "";
  const auto length = static_cast<std::size_t>(std::max(m.payloadlen, 0));
  message.payload.assign(static_cast<const char*>(m.payload),
                         m.payload ? std::min(length, kMqttLongestCommand) : 0);
  message.cut = length > kMqttLongestCommand;
  message.retained = m.retain;
  const std::lock_guard lock(mutex_);
  // Unlike Send, a full inbox refuses the newcomer: after 32 waiting commands the 33rd is counted
  // and dropped.
  if (inbox_.size() >= kMqttQueuedCommands) {
    ++inboxDropped_;
    return;
  }
  inbox_.push_back(std::move(message));
}

// One line for each time the broker goes away, not one a retry.
void MosquittoClient::NoteDown(const std::string& reason) {
  {
    const std::lock_guard lock(mutex_);
    if (reportedDown_ || stopping_) return;
    reportedDown_ = true;
  }
  Log("MQTT: " + options_.url + ": " + reason + "; trying again in the background");
}

// Drives the connection until the client stops. The mutex is free during mosquitto_loop because
// the callbacks run inside it and take the mutex themselves.
void MosquittoClient::Run() {
  int rc = mosquitto_connect_async(mosq_, options_.host.c_str(), options_.port, kMqttKeepAlive);
  for (;;) {
    if (rc == MOSQ_ERR_SUCCESS) rc = mosquitto_loop(mosq_, kLoopTimeoutMs, 1);
    std::unique_lock lock(mutex_);
    if (stopping_) return;
    if (rc == MOSQ_ERR_SUCCESS) continue;
    const double delay = retryDelay_;
    // Failures in a row wait 1, 2, 4, 8, 16 and then 30 seconds; a successful connect starts again
    // at 1.
    retryDelay_ = std::min(retryDelay_ * 2, kMqttLastRetry);
    // NoteDown takes the mutex itself, so holding it here would deadlock.
    lock.unlock();
    if (rc != MOSQ_ERR_NO_CONN && rc != MOSQ_ERR_CONN_LOST)
      NoteDown(Reason(rc));
    else
      NoteDown("the broker cannot be reached");
    lock.lock();
    // True here means stopping; a timeout returns false and leads to the reconnect, whose result
    // is judged at the top of the loop.
    if (wake_.wait_for(lock, std::chrono::duration<double>(delay), [this] { return stopping_; })) return;
    lock.unlock();
    rc = mosquitto_reconnect_async(mosq_);
  }
}

class MosquittoModule final : public MqttModule {
 public:
  std::unique_ptr<MqttClient> Connect(const MqttOptions& options, MqttClient::LogSink log,
                                      std::string subscribe) const override {
    return std::make_unique<MosquittoClient>(options, std::move(log), std::move(subscribe));
  }
};

}  // namespace
}  // namespace mvmon

// The module object is static and stays the module's own; a caller built for another ABI number
// gets null.
extern "C" MV_MODULE_EXPORT const void* mvmon_module(int abi) {
  static const mvmon::MosquittoModule module;
  return abi == mvmon::kMqttModuleAbi ? &module : nullptr;
}
