#include "MVMON/serve/serve_main.h"

#include <cstdio>

#include "MVMON/serve/serve_http.h"
#include "MVMON/serve/serve_hub.h"
#include "MVMON/serve/serve_view.h"
#include "MVMON/status/headless_loop.h"
#include "MVMON/status/status_events.h"
#include "MVMON/status/status_json.h"
#include "MVMON/status/status_main.h"
#include "MVMON/status/status_setup.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "platform/signals.h"
#include "platform/stop_signals.h"

namespace mvmon {
namespace {

using json = nlohmann::ordered_json;

// Each reading: what changed goes to the event clients, the whole state to the page and to
// every client that connects from now on.
class Publisher final : public ReadingSink {
 public:
  Publisher(const mvinit::Settings& settings, WebServer& server) : server_(server), builder_(settings) {}

  bool Take(const Snapshot& snapshot, const std::vector<ChangeEvent>& events) override {
    std::string messages;
    for (const ChangeEvent& e : events) messages += SseEvent("change", JsonText(EventJson(e)));
    const json changes = builder_.Update(snapshot);
    messages += SseEvent("view", JsonText(changes));
    if (!view_ || builder_.Changed()) view_ = std::make_shared<const json>(builder_.View());
    const auto shared = std::make_shared<const Snapshot>(snapshot);
    if (const std::size_t dropped =
            server_.Update(shared, view_, changes["time"].get<std::string>(), messages))
      std::fprintf(stderr, "MVMON: dropped %zu event client(s) that did not keep up\n", dropped);
    return true;
  }

 private:
  WebServer& server_;
  PageViewBuilder builder_;
  std::shared_ptr<const json> view_;
};

}  // namespace

int RunServe(const ServeOptions& serve, const StatusOptions& options, const char* argv0) {
  platform::CatchReloadSignal();  // catches the signals from here on
  LocalReader r;
  if (const int rc = r.Setup(options, argv0)) return rc;
  EventHub hub;
  WebServer server(serve, hub);
  Publisher publisher(r.settings, server);
  const HeadlessIo io{r.host, WaitForSignalOrTime, stderr, options.config};
  HeadlessLoop loop(io, r.settings, {&publisher});
  // The page has its first state before the server answers.
  if (loop.Read(false) != 0) return kUsageExitCode;
  std::string error;
  if (!server.Start(error)) {
    std::fprintf(stderr, "MVMON: %s\n", error.c_str());
    return kUsageExitCode;
  }
  std::fprintf(stderr, "MVMON: serving the status page on http://%s%s%s:%d/\n",
               serve.address.find(':') != std::string::npos ? "[" : "", serve.address.c_str(),
               serve.address.find(':') != std::string::npos ? "]" : "", serve.port);
  const int rc = loop.Run();
  server.Stop();
  return rc;
}

}  // namespace mvmon
