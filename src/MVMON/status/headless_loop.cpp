/*
 * Runs the timed and change-driven readings and passes each successful one to the sinks. Run
 * repeats a cycle: Read takes a snapshot, has the detector make its events and calls the sinks in
 * order, then WaitUntil polls the sinks and sleeps until the next reading is due. FileChanged may
 * bring that moment forward through changeDue_. Times are compared on the host's clock, which can
 * be put back, so Run corrects its schedule after each reading.
 */
#include "MVMON/status/headless_loop.h"

#include <algorithm>

#include "MVFILE/change_rules.h"
#include "MVMON/status/status_main.h"
#include "common/dates.h"
#include "common/files.h"
#include "platform/clock.h"
#include "platform/file_changes.h"

namespace mvmon {
namespace {

constexpr double kBusyPoll = 0.25;  // seconds between the sinks' polls while one is busy

}  // namespace

// Keeps references to io and settings and plain pointers to the sinks, so all of them must outlive
// the loop.
HeadlessLoop::HeadlessLoop(const HeadlessIo& io, mvinit::Settings& settings, std::vector<ReadingSink*> sinks)
    : io_(io), settings_(settings), sinks_(std::move(sinks)), detector_(settings) {}

double HeadlessLoop::Seconds() const {
  // The day number is counted in, so the value goes on rising past midnight instead of falling
  // back to 0.
  const platform::Now now = io_.host.clock.Read();
  return common::DateToDay(common::DateText(now.date)) * platform::kSecondsPerDay + now.seconds;
}

int HeadlessLoop::Read(bool retried) {
  Snapshot snapshot;
  if (const int err = TakeSnapshot(io_.host, settings_, snapshot, {}, &memory_)) {
    const std::string again =
        retried ? "; trying again every " + std::to_string(std::max(1, settings_.refresh)) + " s" : "";
    // openFailed_ limits the message to the first failure of a row; the next success clears it,
    // and a later failure is reported again.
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
  // The first sink that fails ends the reading, and the sinks after it don't get this snapshot.
  for (ReadingSink* sink : sinks_)
    if (!sink->Take(snapshot, events)) return -1;
  return 0;
}

bool HeadlessLoop::FileChanged() {
  platform::FileChanges* changes = io_.host.changes;
  if (!changes) return false;
  // The path is noted before the watch is tried, so a failed try isn't repeated at every poll; Run
  // clears it to ask for another. A new path after a reload also lands here, and the old watch is
  // given up first.
  if (watched_ != settings_.nodeInfoPath) {
    if (watchId_ >= 0) changes->Forget(watchId_);
    watched_ = settings_.nodeInfoPath;
    std::string host;
    watchId_ = io_.host.files.Resolve(watched_, host) == 0 ? changes->Watch(host) : -1;
  }
  return watchId_ >= 0 && (changes->Take() & (1u << watchId_)) != 0;
}

platform::Wakeup HeadlessLoop::WaitUntil(double until) {
  const int descriptor = io_.host.changes ? io_.host.changes->Descriptor() : -1;
  for (;;) {
    bool busy = false;
    for (ReadingSink* sink : sinks_) {
      sink->Poll();
      busy = busy || sink->Busy();
    }
    // Only the first change sets the due time. Later ones don't move it, so a file that is written
    // to constantly can't put the reading off for ever.
    if (FileChanged() && changeDue_ < 0)
      changeDue_ = std::max(Seconds() + mvfile::kChangeSettle, lastRead_ + mvfile::kChangePassGap);
    const double left = (changeDue_ >= 0 ? std::min(until, changeDue_) : until) - Seconds();
    if (left <= 0) return platform::Wakeup::kTimedOut;
    const platform::Wakeup w = io_.wait(busy ? std::min(left, kBusyPoll) : left, descriptor);
    if (w != platform::Wakeup::kTimedOut) return w;
  }
}

int HeadlessLoop::Run() {
  for (double next = Seconds();;) {
    const double interval = std::max(1, settings_.refresh);
    const bool timed = Seconds() >= next;  // else a change is read
    if (timed) next += interval;
    if (timed && watchId_ < 0) watched_.clear();  // a file that could not be watched is tried again
    // Called to use up the changes already noted, which would otherwise cause a needless second
    // reading. It must stay before Read, so that a change during the reading still counts.
    FileChanged();                                // what changed so far is read now
    changeDue_ = -1;
    // Only a sink's failure is negative; after a file that couldn't be opened the loop goes on.
    if (Read() < 0) return 1;
    // With an interval of 5 and next at 105, a reading that ends at 112 moves next to 112, giving
    // one reading at once and not two to catch up.
    lastRead_ = Seconds();
    // A slow reading does not make the next ones rush, nor a clock put back make one wait.
    if (lastRead_ > next || next - lastRead_ > interval) next = lastRead_;
    const platform::Wakeup w = WaitUntil(next);
    if (w == platform::Wakeup::kTerminate) return 0;
    if (w == platform::Wakeup::kReload) {
      ReadSettingsAgain(io_.host, io_.config, settings_, io_.err);
      next = Seconds();  // the new settings are read with at once
    }
  }
}

}  // namespace mvmon
