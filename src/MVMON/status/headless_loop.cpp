#include "MVMON/status/headless_loop.h"

#include <algorithm>

#include "MVMON/status/status_main.h"
#include "common/dates.h"
#include "common/files.h"
#include "platform/clock.h"

namespace mvmon {
namespace {

constexpr double kBusyPoll = 0.25;  // seconds between the sinks' polls while one is busy

}  // namespace

HeadlessLoop::HeadlessLoop(const HeadlessIo& io, mvinit::Settings& settings, std::vector<ReadingSink*> sinks)
    : io_(io), settings_(settings), sinks_(std::move(sinks)), detector_(settings) {}

double HeadlessLoop::Seconds() const {
  const platform::Now now = io_.host.clock.Read();
  return common::DateToDay(common::DateText(now.date)) * platform::kSecondsPerDay + now.seconds;
}

int HeadlessLoop::Read(bool retried) {
  Snapshot snapshot;
  if (const int err = TakeSnapshot(io_.host, settings_, snapshot)) {
    const std::string again =
        retried ? "; trying again every " + std::to_string(std::max(1, settings_.refresh)) + " s" : "";
    if (!openFailed_)
      std::fprintf(io_.err, "MVMON: %s could not be opened (%s)%s\n", settings_.nodeInfoPath.c_str(),
                   common::DosErrorText(err).c_str(), again.c_str());
    std::fflush(io_.err);
    openFailed_ = true;
    return err;
  }
  if (openFailed_) std::fprintf(io_.err, "MVMON: %s can be read again\n", settings_.nodeInfoPath.c_str());
  std::fflush(io_.err);
  openFailed_ = false;
  const std::vector<ChangeEvent> events = detector_.Next(snapshot);
  for (ReadingSink* sink : sinks_)
    if (!sink->Take(snapshot, events)) return -1;
  return 0;
}

platform::Wakeup HeadlessLoop::WaitUntil(double until) {
  for (;;) {
    bool busy = false;
    for (ReadingSink* sink : sinks_) {
      sink->Poll();
      busy = busy || sink->Busy();
    }
    const double left = until - Seconds();
    if (left <= 0) return platform::Wakeup::kTimedOut;
    if (const platform::Wakeup w = io_.wait(busy ? std::min(left, kBusyPoll) : left);
        w != platform::Wakeup::kTimedOut)
      return w;
  }
}

int HeadlessLoop::Run() {
  for (double next = Seconds();;) {
    const double interval = std::max(1, settings_.refresh);
    next += interval;
    if (Read() < 0) return 1;
    // A slow reading does not make the next ones rush, nor a clock put back make one wait.
    const double now = Seconds();
    if (now > next || next - now > interval) next = now;
    const platform::Wakeup w = WaitUntil(next);
    if (w == platform::Wakeup::kTerminate) return 0;
    if (w == platform::Wakeup::kReload) {
      ReadSettingsAgain(io_.host, io_.config, settings_, io_.err);
      next = Seconds();  // the new settings are read with at once
    }
  }
}

}  // namespace mvmon
