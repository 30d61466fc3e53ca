#include "MVMON/serve/serve_main.h"

#include <malloc.h>

#include <algorithm>
#include <cstdio>

#include "MVMON/serve/serve_assets.h"
#include "MVMON/serve/serve_module.h"
#include "MVMON/serve/serve_publish.h"
#include "MVMON/serve/serve_view.h"
#include "MVMON/status/headless_loop.h"
#include "MVMON/status/status_events.h"
#include "MVMON/status/status_json.h"
#include "MVMON/status/status_main.h"
#include "MVMON/status/status_setup.h"
#include "platform/modules.h"
#include "platform/signals.h"
#include "platform/stop_signals.h"

namespace mvmon {
namespace {

// Each reading: what changed goes to the event clients at once; the texts of the whole state
// are made from the last reading when a request first needs them.
class Publisher final : public ReadingSink {
 public:
  explicit Publisher(const mvinit::Settings& settings) : page_(settings, {}) {}

  void Serve(web::Server& server) { server_ = &server; }

  bool Take(const Snapshot& snapshot, const std::vector<ChangeEvent>& events) override {
    if (const std::size_t dropped = server_->Publish(SharedText(page_.Messages(snapshot, events))))
      std::fprintf(stderr, "MVMON: dropped %zu event client(s) that did not keep up\n", dropped);
    return true;
  }

  web::Content Content() const { return page_.Content(); }

 private:
  web::Server* server_ = nullptr;
  PagePublisher page_;
};

// The loop's wait, ended early by the server's work, which is done before it returns.
platform::Wakeup ServingWait(web::Server& server, double seconds, int changes) {
  const int ms = server.TimeoutMs();
  if (ms >= 0) seconds = std::min(seconds, ms / 1000.0);
  const platform::Wakeup w = platform::WaitForSignal(seconds, server.Descriptor(), changes);
  server.Run();
  return w;
}

}  // namespace

ServerHandle LoadWebServer(std::string& error) {
  const auto* module =
      static_cast<const web::ServerModule*>(platform::LoadModule(web::kModuleFile, web::kModuleAbi, error));
  if (!module) {
    error = "cannot load the web server module: " + error;
    return nullptr;
  }
  return ServerHandle(module->create());
}

web::Config ServerConfig(const ServeOptions& serve, std::function<web::Content()> content) {
  web::Config c;
  c.address = serve.address;
  c.port = serve.port;
  c.loopback = serve.loopback;
  c.token = serve.token;
  c.secureCookies = serve.secureCookie;
  c.script = kPageScript;
  c.style = kPageStyle;
  c.content = std::move(content);
  return c;
}

std::string UrlHost(const std::string& address) {
  return address.find(':') != std::string::npos ? "[" + address + "]" : address;
}

int RunServe(const ServeOptions& serve, const StatusOptions& options, const char* argv0) {
  platform::CatchReloadSignal();  // catches the signals from here on
  // Each pass replaces texts of a few hundred KB: fixed, the threshold keeps them in their
  // own mappings, so a burst's memory goes back when its answers end.
  mallopt(M_MMAP_THRESHOLD, 128 * 1024);  // NOLINT(concurrency-mt-unsafe): no other thread yet
  LocalReader r;
  if (const int rc = r.Setup(options, argv0)) return rc;
  std::string error;
  Publisher publisher(r.settings);
  const ServerHandle server = LoadWebServer(error);
  if (!server || !server->Start(ServerConfig(serve, [&publisher] { return publisher.Content(); }), error)) {
    std::fprintf(stderr, "MVMON: %s\n", error.c_str());
    return kUsageExitCode;
  }
  publisher.Serve(*server);
  const HeadlessIo io{r.host, [&](double s, int changes) { return ServingWait(*server, s, changes); }, stderr,
                      options.config};
  HeadlessLoop loop(io, r.settings, {&publisher});
  // The page has its first state before the server answers: it only answers in its Run.
  if (loop.Read(false) != 0) return kUsageExitCode;
  std::fprintf(stderr, "MVMON: serving the status page on http://%s:%d/\n", UrlHost(serve.address).c_str(),
               serve.port);
  const int rc = loop.Run();
  server->Stop();
  return rc;
}

}  // namespace mvmon
