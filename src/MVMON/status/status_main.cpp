#include "MVMON/status/status_main.h"

#include <algorithm>
#include <chrono>
#include <stdexcept>

#include "MVMON/alarm/alarm_command.h"
#include "MVMON/mqtt/mqtt_client.h"
#include "MVMON/mqtt/mqtt_publish.h"
#include "MVMON/status/status_events.h"
#include "MVMON/status/status_json.h"
#include "MVMON/status/status_setup.h"
#include "MVMON/status/status_snapshot.h"
#include "MVMON/status/status_table.h"
#include "common/files.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "platform/signals.h"
#include "platform/stop_signals.h"
#include "platform/terminal_platform.h"

namespace mvmon {
namespace {

constexpr double kAlarmPollSeconds = 0.25;  // while alarm commands run

bool WriteLine(std::FILE* out, const std::string& line) {
  const bool ok = std::fputs(line.c_str(), out) >= 0 && std::fputc('\n', out) != EOF;
  return std::fflush(out) == 0 && ok;
}

double Seconds() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// Waits until `until` (steady seconds), a stop signal or a SIGHUP, giving the alarm commands
// their turn.
platform::Wakeup WaitOrSignal(AlarmCommand* alarm, double until) {
  for (;;) {
    if (alarm) alarm->Poll();
    const double left = until - Seconds();
    if (left <= 0) return platform::Wakeup::kTimedOut;
    const double slice = alarm && alarm->Running() > 0 ? std::min(left, kAlarmPollSeconds) : left;
    if (const platform::Wakeup w = platform::WaitForSignal(slice); w != platform::Wakeup::kTimedOut) return w;
  }
}

}  // namespace

// The files as the console would see them from here: the drive map, then the settings.
int SetupReader(const StatusOptions& options, const char* argv0, const ReaderHost& host, mvinit::Settings& s) {
  std::string message;
  try {
    host.files.SetDriveMap(platform::LoadDriveMap("", platform::ProgramDir(argv0)));
  } catch (const std::runtime_error& e) {
    std::fprintf(stderr, "MVMON: %s\n", e.what());
    return kUsageExitCode;
  }
  if (const int rc = LoadReaderSettings(host, options.config, s, message)) {
    std::fprintf(stderr, "%s\n", message.c_str());
    return rc;
  }
  return 0;
}

void ReadSettingsAgain(const ReaderHost& host, const std::string& config, mvinit::Settings& settings,
                       std::FILE* err) {
  mvinit::Settings fresh;
  std::string message;
  if (LoadReaderSettings(host, config, fresh, message) == 0) {
    settings = std::move(fresh);
    std::fprintf(err, "MVMON: %s read again (SIGHUP)\n", config.c_str());
  } else {
    std::fprintf(err, "%s; the settings read before stay (SIGHUP)\n", message.c_str());
  }
  std::fflush(err);
}

int RunStatus(const StatusOptions& options, const char* argv0) {
  platform::DosFiles files;
  const platform::SystemClock clock;
  const ReaderHost host = RealHost(files, clock);
  mvinit::Settings settings;
  if (const int rc = SetupReader(options, argv0, host, settings)) return rc;
  Snapshot snapshot;
  if (const int err = TakeSnapshot(host, settings, snapshot)) {
    std::fprintf(stderr, "MVMON: %s could not be opened (%s)\n", settings.nodeInfoPath.c_str(),
                 common::DosErrorText(err).c_str());
    return kUsageExitCode;
  }
  const std::string text = options.json ? SnapshotJson(snapshot).dump(2) : SnapshotTable(snapshot, options.wide);
  const bool ok = options.json ? WriteLine(stdout, text) : std::fputs(text.c_str(), stdout) >= 0 && std::fflush(stdout) == 0;
  return ok ? 0 : 1;
}

int WatchLoop(const WatchIo& io, mvinit::Settings& settings, bool json, AlarmCommand* alarm,
              MqttPublisher* mqtt) {
  const ReaderHost host = RealHost(io.files, io.clock);
  ChangeDetector detector(settings);
  const double interval = std::max(1, settings.refresh);
  bool openFailed = false;
  for (double next = Seconds();; ) {
    next += interval;
    Snapshot snapshot;
    if (const int err = TakeSnapshot(host, settings, snapshot)) {
      if (!openFailed)
        std::fprintf(io.err, "MVMON: %s could not be opened (%s); trying again every %g s\n",
                     settings.nodeInfoPath.c_str(), common::DosErrorText(err).c_str(), interval);
      openFailed = true;
    } else {
      if (openFailed) std::fprintf(io.err, "MVMON: %s can be read again\n", settings.nodeInfoPath.c_str());
      openFailed = false;
      const std::vector<ChangeEvent> events = detector.Next(snapshot);
      for (const ChangeEvent& e : events) {
        if (!WriteLine(io.out, json ? EventJson(e).dump() : e.time + " " + e.kind + " " + e.text)) return 1;
        if (alarm && IsAlarm(e)) alarm->Raise(e.kind, e.node, e.caller, e.text);
      }
      if (mqtt) mqtt->Publish(snapshot, events);
    }
    if (Seconds() > next) next = Seconds();  // a slow pass does not make the next ones rush
    const platform::Wakeup w = WaitOrSignal(alarm, next);
    if (w == platform::Wakeup::kTerminate) return 0;
    if (w == platform::Wakeup::kReload) {
      ReadSettingsAgain(host, io.config, settings, io.err);
      next = Seconds();  // the new settings are read with at once
    }
  }
}

int RunWatch(const StatusOptions& options, const char* argv0, const MqttOptions& mqttOptions) {
  platform::CatchReloadSignal();  // catches the signals from here on
  platform::DosFiles files;
  const platform::SystemClock clock;
  mvinit::Settings settings;
  if (const int rc = SetupReader(options, argv0, RealHost(files, clock), settings)) return rc;
  std::unique_ptr<AlarmCommand> alarm;
  if (!options.alarmCommand.empty())
    alarm = std::make_unique<AlarmCommand>(options.alarmCommand, options.alarmTimeout, [](std::string_view line) {
      std::fprintf(stderr, "MVMON: %.*s\n", static_cast<int>(line.size()), line.data());
      std::fflush(stderr);
    });
  std::unique_ptr<MqttClient> mqtt;
  std::unique_ptr<MqttPublisher> publisher;
  if (mqttOptions.enabled) {
    mqtt = std::make_unique<MqttClient>(mqttOptions, [](std::string_view line) {
      std::fprintf(stderr, "MVMON: %.*s\n", static_cast<int>(line.size()), line.data());
      std::fflush(stderr);
    });
    publisher = std::make_unique<MqttPublisher>(*mqtt);
  }
  return WatchLoop({files, clock, stdout, stderr, options.config}, settings, options.json, alarm.get(),
                   publisher.get());
}

}  // namespace mvmon
