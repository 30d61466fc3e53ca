#include "MVMON/web_link.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>

#include "MVFILE/refresh.h"
#include "MVMON/mqtt/mqtt_snapshot.h"
#include "MVMON/remote_commands.h"
#include "console/console.h"
#include "console/monitor_log.h"
#include "platform/random_bytes.h"

namespace mvmon {
namespace {

double Monotonic() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

WebControlOptions ControlOptions(const ServeOptions& o, const console::Console& con) {
  WebControlOptions c;
  c.secureCookie = o.secureCookie;
  c.maxNode = con.settings.maxNode;
  c.commands = NodeCommandNames();
  return c;
}

}  // namespace

WebLink::WebLink(const ServeOptions& options, console::Console& con)
    : options_(options),
      publisher_(con.settings, {true}),
      detector_(con.settings),
      control_(ControlOptions(options, con), Monotonic, platform::RandomBytes) {}

bool WebLink::Start(ServerHandle server, std::string& error) {
  server_ = std::move(server);
  web::Config config = ServerConfig(options_, [this] { return publisher_.Content(); });  // under mutex_
  config.control = [this](const web::ControlRequest& r) { return control_.Handle(r); };
  if (!server_->Start(config, error) || pipe2(stop_, O_CLOEXEC | O_NONBLOCK) != 0) {
    if (error.empty()) error = "cannot make the web server's stop pipe";
    server_.reset();
    return false;
  }
  thread_ = std::thread([this] { Serve(); });
  return true;
}

WebLink::~WebLink() {
  if (thread_.joinable()) {
    const char byte = 0;
    (void)!write(stop_[1], &byte, 1);
    thread_.join();
  }
  if (server_) server_->Stop();
  for (const int fd : stop_)
    if (fd >= 0) close(fd);
}

void WebLink::Serve() {
  for (;;) {
    int timeout = -1, fd = -1;
    {
      const std::lock_guard<std::mutex> lock(mutex_);
      timeout = server_->TimeoutMs();
      fd = server_->Descriptor();
    }
    pollfd waits[2] = {{fd, POLLIN, 0}, {stop_[0], POLLIN, 0}};
    if (poll(waits, 2, timeout) < 0 && errno != EINTR) return;
    if (waits[1].revents) return;
    const std::lock_guard<std::mutex> lock(mutex_);
    server_->Run();
  }
}

void WebLink::Send(const std::string& messages) {
  const std::lock_guard<std::mutex> lock(mutex_);
  server_->Publish(SharedText(messages));
}

void WebLink::Publish(console::Console& con, const mvfile::PassReport& report) {
  Snapshot snapshot;
  if (!PassSnapshot(con, snapshot)) return;
  control_.SetMaxNode(con.settings.maxNode);
  const std::vector<ChangeEvent> events = detector_.Next(snapshot, report.alarms);
  const std::lock_guard<std::mutex> lock(mutex_);
  server_->Publish(SharedText(publisher_.Messages(snapshot, events)));
}

void WebLink::Answer(const WebCommand& command, bool ok, const std::string& text) {
  const nlohmann::json answer = {
      {"id", command.id}, {"node", command.node}, {"command", command.name}, {"ok", ok}, {"text", text}};
  Send(SseEvent("command", answer.dump()));
}

}  // namespace mvmon
