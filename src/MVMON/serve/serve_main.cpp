#include "MVMON/serve/serve_main.h"

#include <chrono>
#include <cstdio>

#include "MVMON/serve/serve_http.h"
#include "MVMON/serve/serve_hub.h"
#include "MVMON/serve/serve_view.h"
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

double Seconds() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// One pass: what changed goes to the event clients, the whole state to the page and to
// every client that connects from now on.
class Publisher {
 public:
  Publisher(const mvinit::Settings& settings, WebServer& server)
      : server_(server), detector_(settings), builder_(settings) {}

  void Pass(Snapshot& snapshot) {
    std::string messages;
    for (const ChangeEvent& e : detector_.Next(snapshot)) messages += SseEvent("change", JsonText(EventJson(e)));
    const json changes = builder_.Update(snapshot);
    messages += SseEvent("view", JsonText(changes));
    if (!view_ || builder_.Changed()) view_ = std::make_shared<const json>(builder_.View());
    const auto shared = std::make_shared<const Snapshot>(std::move(snapshot));
    if (const std::size_t dropped = server_.Update(shared, view_, changes["time"].get<std::string>(), messages))
      std::fprintf(stderr, "MVMON: dropped %zu event client(s) that did not keep up\n", dropped);
  }

 private:
  WebServer& server_;
  ChangeDetector detector_;
  PageViewBuilder builder_;
  std::shared_ptr<const json> view_;
};

int ServeLoop(platform::DosFiles& files, const std::string& config, mvinit::Settings& settings,
              Publisher& publisher) {
  const platform::SystemClock clock;
  const double interval = std::max(1, settings.refresh);
  bool openFailed = false;
  for (double next = Seconds();;) {
    next += interval;
    Snapshot snapshot;
    if (const int err = TakeSnapshot(RealHost(files, clock), settings, snapshot)) {
      if (!openFailed)
        std::fprintf(stderr, "MVMON: %s could not be opened (DOS error %d); trying again every %g s\n",
                     settings.nodeInfoPath.c_str(), err, interval);
      openFailed = true;
    } else {
      if (openFailed) std::fprintf(stderr, "MVMON: %s can be read again\n", settings.nodeInfoPath.c_str());
      openFailed = false;
      publisher.Pass(snapshot);
    }
    if (Seconds() > next) next = Seconds();
    const platform::Wakeup w = platform::WaitForSignal(next - Seconds());
    if (w == platform::Wakeup::kTerminate) return 0;
    if (w == platform::Wakeup::kReload) {
      ReadSettingsAgain(RealHost(files, clock), config, settings, stderr);
      next = Seconds();
    }
  }
}

}  // namespace

int RunServe(const ServeOptions& serve, const StatusOptions& options, const char* argv0) {
  platform::CatchReloadSignal();  // catches the signals from here on
  platform::DosFiles files;
  const platform::SystemClock clock;
  mvinit::Settings settings;
  if (const int rc = SetupReader(options, argv0, RealHost(files, clock), settings)) return rc;
  Snapshot first;
  if (const int err = TakeSnapshot(RealHost(files, clock), settings, first)) {
    std::fprintf(stderr, "MVMON: %s could not be opened (DOS error %d)\n", settings.nodeInfoPath.c_str(), err);
    return kUsageExitCode;
  }
  EventHub hub;
  WebServer server(serve, hub);
  Publisher publisher(settings, server);
  publisher.Pass(first);
  std::string error;
  if (!server.Start(error)) {
    std::fprintf(stderr, "MVMON: %s\n", error.c_str());
    return kUsageExitCode;
  }
  std::fprintf(stderr, "MVMON: serving the status page on http://%s%s%s:%d/\n",
               serve.address.find(':') != std::string::npos ? "[" : "", serve.address.c_str(),
               serve.address.find(':') != std::string::npos ? "]" : "", serve.port);
  const int rc = ServeLoop(files, options.config, settings, publisher);
  server.Stop();
  return rc;
}

}  // namespace mvmon
