/*
 * Runs a real mosquitto process for each started Broker and a libmosquitto client for each
 * Subscriber. A Broker takes a port and writes its configuration into its own temporary folder on
 * construction; Start forks the program on that configuration and returns once the port accepts
 * connections, and Stop ends and reaps it, so the two can be repeated on the same port. A
 * Subscriber's callbacks run on the client library's thread and pass what arrives to the test's
 * thread through received_ and subscribed_, both guarded by mutex_, with wake_ signalling each
 * change.
 */
#include "broker.h"

#include <arpa/inet.h>
#include <mosquitto.h>
#include <netinet/in.h>
#include <pwd.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <thread>

namespace mqtt_test {
namespace {

// Binding to port 0 makes the kernel pick an unused port, which getsockname reads back. The socket
// is closed again so that the broker can bind the port itself.
int FreePort() {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof a;
  if (::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 ||
      ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len) != 0)
    throw std::runtime_error("no free port");
  ::close(fd);
  return ntohs(a.sin_port);
}

// A bare TCP connect, closed at once without any MQTT: it succeeds only when something is
// listening on the port.
bool Accepts(int port) {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  a.sin_port = htons(static_cast<std::uint16_t>(port));
  const bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
  ::close(fd);
  return ok;
}

// Goes into the "user" setting: a Mosquitto started as root otherwise switches to another account,
// which may not be able to read the temporary folder.
std::string UserName() {
  const passwd* pw = ::getpwuid(::getuid());
  return pw ? pw->pw_name : "root";
}

}  // namespace

std::string BrokerProgram() {
  for (const char* path : {"/usr/sbin/mosquitto", "/usr/local/sbin/mosquitto", "/usr/bin/mosquitto"})
    if (::access(path, X_OK) == 0) return path;
  return {};
}

Broker::Broker(const std::string& user, const std::string& password, bool start) : port_(FreePort()) {
  Configure(user.empty() ? std::vector<std::pair<std::string, std::string>>{}
                         : std::vector<std::pair<std::string, std::string>>{{user, password}},
            "");
  if (start) Start();
}

Broker::Broker(const std::vector<std::pair<std::string, std::string>>& logins, const std::string& aclFile)
    : port_(FreePort()) {
  Configure(logins, aclFile);
  Start();
}

void Broker::Configure(const std::vector<std::pair<std::string, std::string>>& logins,
                       const std::string& aclFile) {
  // With persistence off, a broker started again after Stop has no retained messages from before,
  // which the reconnect test relies on.
  std::string conf = "listener " + std::to_string(port_) + " 127.0.0.1\npersistence false\nuser " +
                     UserName() + "\nlog_dest file " + dir_.File("broker.log") + "\n";
  if (logins.empty()) {
    conf += "allow_anonymous true\n";
  } else {
    std::string passwd;
    for (const auto& [user, password] : logins) passwd += user + ":" + password + "\n";
    dir_.Write("passwd", passwd);
    // The logins are first written in plain text, one user:password a line; -U replaces the
    // passwords by hashes in place, the form the broker expects.
    const std::string make = "mosquitto_passwd -U '" + dir_.File("passwd") + "' >/dev/null 2>&1";
    if (std::system(make.c_str()) != 0) throw std::runtime_error("mosquitto_passwd failed");
    conf += "allow_anonymous false\npassword_file " + dir_.File("passwd") + "\n";
  }
  if (!aclFile.empty()) {
    dir_.Write("acl", aclFile);
    conf += "acl_file " + dir_.File("acl") + "\n";
  }
  dir_.Write("mosquitto.conf", conf);
}

Broker::~Broker() {
  Stop();
}

void Broker::Start() {
  const std::string program = BrokerProgram(), conf = dir_.File("mosquitto.conf");
  pid_ = ::fork();
  // The child appends its output to broker.out, which Start quotes when the broker does not come
  // up. It leaves through _exit, so the test program's exit handlers and buffered output do not
  // run a second time.
  if (pid_ == 0) {
    const std::string out = dir_.File("broker.out");
    if (std::freopen(out.c_str(), "a", stderr) == nullptr ||
        std::freopen(out.c_str(), "a", stdout) == nullptr)
      ::_exit(126);
    ::execl(program.c_str(), program.c_str(), "-c", conf.c_str(), static_cast<char*>(nullptr));
    ::_exit(127);
  }
  // At most 200 probes 25 ms apart, about 5 seconds.
  for (int i = 0; i < 200 && !Accepts(port_); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(25));
  // Restarted on its port, which another program may have taken meanwhile.
  if (!Accepts(port_))
    throw std::runtime_error("the broker did not start on port " + std::to_string(port_) + ": " +
                             dir_.Read("broker.log") + dir_.Read("broker.out"));
}

void Broker::Stop() {
  // Guards a second Stop, such as the destructor's after an explicit one: kill with -1 or 0 would
  // signal a whole set of processes.
  if (pid_ <= 0) return;
  ::kill(pid_, SIGTERM);
  ::waitpid(pid_, nullptr, 0);
  pid_ = -1;
}

// The callbacks are set before connecting so that the first answer is not missed. The wait ends
// after 10 seconds even when nothing answered.
Subscriber::Subscriber(int port, const std::string& filter, const std::string& user,
                       const std::string& password)
    : filter_(filter) {
  mosquitto_lib_init();
  mosq_ = mosquitto_new(nullptr, true, this);
  if (!user.empty()) mosquitto_username_pw_set(mosq_, user.c_str(), password.c_str());
  mosquitto_message_callback_set(mosq_, OnMessage);
  mosquitto_connect_callback_set(mosq_, OnConnect);
  mosquitto_connect(mosq_, "127.0.0.1", port, 30);
  mosquitto_loop_start(mosq_);
  std::unique_lock lock(mutex_);
  wake_.wait_for(lock, std::chrono::seconds(10), [this] { return subscribed_; });
}

Subscriber::~Subscriber() {
  // The order matters: disconnecting lets the library's thread end, loop_stop waits for it, and
  // only then may the client its callbacks use be destroyed.
  mosquitto_disconnect(mosq_);
  mosquitto_loop_stop(mosq_, false);
  mosquitto_destroy(mosq_);
}

void Subscriber::OnConnect(mosquitto* m, void* self, int rc) {
  auto* s = static_cast<Subscriber*>(self);
  // Subscribes at each successful connect, because a clean session keeps no subscriptions on the
  // broker. A refused connection also sets subscribed_ below, so the constructor does not wait out
  // its 10 seconds.
  if (rc == 0) mosquitto_subscribe(m, nullptr, s->filter_.c_str(), 1);
  // Retained messages come after the subscription; a short pause lets them arrive first.
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  const std::lock_guard lock(s->mutex_);
  s->subscribed_ = true;
  s->wake_.notify_all();
}

void Subscriber::OnMessage(mosquitto*, void* self, const mosquitto_message* m) {
  auto* s = static_cast<Subscriber*>(self);
  const std::lock_guard lock(s->mutex_);
  // The library frees the message after the callback, so topic and payload are copied; the payload
  // goes by its length, since it is not NUL-terminated.
  s->received_.push_back(
      {m->topic, std::string(static_cast<const char*>(m->payload), static_cast<std::size_t>(m->payloadlen)),
       m->retain});
  s->wake_.notify_all();
}

// pred sees everything received since the start, so a message that came before the call counts
// too. It runs with mutex_ held and must not call Messages or Last on the same subscriber, which
// would lock it again.
bool Subscriber::WaitFor(const std::function<bool(const std::vector<Received>&)>& pred, double seconds) {
  std::unique_lock lock(mutex_);
  return wake_.wait_for(lock, std::chrono::duration<double>(seconds), [&] { return pred(received_); });
}

std::vector<Received> Subscriber::Messages() {
  const std::lock_guard lock(mutex_);
  return received_;
}

std::string Subscriber::Last(const std::string& topic) {
  const std::lock_guard lock(mutex_);
  for (auto it = received_.rbegin(); it != received_.rend(); ++it)
    if (it->topic == topic) return it->payload;
  return {};
}

// Sent with QoS 1 and returns without waiting for the broker's acknowledgement.
void Subscriber::Publish(const std::string& topic, const std::string& payload, bool retain) {
  mosquitto_publish(mosq_, nullptr, topic.c_str(), static_cast<int>(payload.size()), payload.data(), 1,
                    retain);
}

}  // namespace mqtt_test
