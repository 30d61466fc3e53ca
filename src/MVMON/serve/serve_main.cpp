#include "MVMON/serve/serve_main.h"

#include <malloc.h>

#include <algorithm>
#include <cstdio>

#include "MVMON/serve/serve_assets.h"
#include "MVMON/serve/serve_module.h"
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

using json = nlohmann::ordered_json;

web::Text Shared(std::string text) {
  return std::make_shared<const std::string>(std::move(text));
}

std::string SseEvent(const std::string& name, const std::string& data) {
  return "event: " + name + "\ndata: " + data + "\n\n";
}

// A new event client's first events: the whole state, the status document shared with
// /status.json rather than copied.
std::vector<web::Text> Welcome(const web::Text& status, const std::string& view) {
  static const web::Text head = Shared("retry: 5000\n\nevent: snapshot\ndata: ");
  return {head, status, Shared("\n\n" + SseEvent("view", view))};
}

// Each reading: what changed goes to the event clients at once; the texts of the whole state
// are made from the last reading when a request first needs them.
class Publisher final : public ReadingSink {
 public:
  explicit Publisher(const mvinit::Settings& settings) : builder_(settings) {}

  void Serve(web::Server& server) { server_ = &server; }

  bool Take(const Snapshot& snapshot, const std::vector<ChangeEvent>& events) override {
    std::string messages;
    for (const ChangeEvent& e : events) messages += SseEvent("change", JsonText(EventJson(e)));
    messages += SseEvent("view", JsonText(builder_.Update(snapshot)));
    snapshot_ = snapshot;
    if (const std::size_t dropped = server_->Publish(Shared(std::move(messages))))
      std::fprintf(stderr, "MVMON: dropped %zu event client(s) that did not keep up\n", dropped);
    return true;
  }

  web::Content Content() const {
    const json& view = builder_.View();
    const web::Text status = Shared(JsonText(SnapshotJson(snapshot_)));
    return {Shared(PageHtml(view)), status, Welcome(status, JsonText(view))};
  }

 private:
  web::Server* server_ = nullptr;
  PageViewBuilder builder_;
  Snapshot snapshot_;
};

using ServerHandle = std::unique_ptr<web::Server>;

// Only a run that serves loads the HTTP library, through the module that links it.
ServerHandle LoadWebServer(std::string& error) {
  const auto* module =
      static_cast<const web::ServerModule*>(platform::LoadModule(web::kModuleFile, web::kModuleAbi, error));
  if (!module) {
    error = "cannot load the web server module: " + error;
    return nullptr;
  }
  return ServerHandle(module->create());
}

web::Config ServerConfig(const ServeOptions& serve, const Publisher& publisher) {
  web::Config c;
  c.address = serve.address;
  c.port = serve.port;
  c.loopback = serve.loopback;
  c.token = serve.token;
  c.script = kPageScript;
  c.style = kPageStyle;
  c.content = [&publisher] { return publisher.Content(); };
  return c;
}

// The loop's wait, ended early by the server's work, which is done before it returns.
platform::Wakeup ServingWait(web::Server& server, double seconds, int changes) {
  const int ms = server.TimeoutMs();
  if (ms >= 0) seconds = std::min(seconds, ms / 1000.0);
  const platform::Wakeup w = platform::WaitForSignal(seconds, server.Descriptor(), changes);
  server.Run();
  return w;
}

std::string UrlHost(const std::string& address) {
  return address.find(':') != std::string::npos ? "[" + address + "]" : address;
}

}  // namespace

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
  if (!server || !server->Start(ServerConfig(serve, publisher), error)) {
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
