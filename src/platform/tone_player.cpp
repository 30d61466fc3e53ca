// The player thread and its queue.
#include "platform/tone_player.h"

#include <chrono>

namespace platform {

// The stop signal of one tune: set when Stop was called after the tune began.
class TonePlayer::Signal final : public StopSignal {
 public:
  Signal(TonePlayer& player, std::uint64_t generation) : player_(player), generation_(generation) {}
  bool Wait(double seconds) override {
    std::unique_lock lock(player_.mutex_);
    if (seconds > 0) {
      player_.changed_.wait_for(lock, std::chrono::duration<double>(seconds),
                                [&] { return StoppedLocked(); });
    }
    return !StoppedLocked();
  }
  bool Stopped() const override {
    std::lock_guard lock(player_.mutex_);
    return StoppedLocked();
  }

 private:
  // Callers hold mutex_. The count is compared with the one taken when the tune began, so a Stop
  // ends this tune for good, while a tune begun later carries the new count and plays.
  bool StoppedLocked() const { return player_.quit_ || player_.stopGeneration_ != generation_; }
  TonePlayer& player_;
  std::uint64_t generation_;
};

TonePlayer::TonePlayer(std::unique_ptr<ToneOutput> output) : output_(std::move(output)) {
  thread_ = std::thread([this] { Run(); });
}

TonePlayer::~TonePlayer() {
  {
    // Set under the mutex, or Run could miss it between testing its condition and falling asleep,
    // and the join would hang.
    std::lock_guard lock(mutex_);
    quit_ = true;
  }
  changed_.notify_all();
  thread_.join();
}

void TonePlayer::Play(std::string_view mml) {
  MmlTune tune = ParseMml(mml);
  if (tune.notes.empty()) return;
  std::unique_lock lock(mutex_);
  const bool background = tune.background;
  if (background && !queue_.empty() && queue_.back().tune.background) {
    queue_.back().tune = std::move(tune);  // the newer alarm replaces the waiting one
    return;
  }
  const std::uint64_t id = nextId_++;
  queue_.push_back({std::move(tune), id});
  changed_.notify_all();
  if (!background) changed_.wait(lock, [&] { return doneId_ >= id || quit_; });
}

void TonePlayer::Stop() {
  {
    std::lock_guard lock(mutex_);
    ++stopGeneration_;
    // Dropped jobs count as done, or a foreground Play waiting for one would never return: with
    // job 3 sounding and 4 and 5 queued, doneId_ becomes 5.
    if (!queue_.empty()) doneId_ = std::max(doneId_, queue_.back().id);
    queue_.clear();
  }
  changed_.notify_all();
}

bool TonePlayer::Busy() {
  std::lock_guard lock(mutex_);
  return playing_ || !queue_.empty();
}

void TonePlayer::Run() {
  std::unique_lock lock(mutex_);
  while (true) {
    changed_.wait(lock, [&] { return quit_ || !queue_.empty(); });
    if (quit_) return;
    Job job = std::move(queue_.front());
    queue_.pop_front();
    playing_ = true;
    // Made under the lock that took the job, so a Stop arriving before the first note still
    // counts.
    Signal stop(*this, stopGeneration_);
    // Signal locks mutex_ itself, so holding it while the output plays would deadlock.
    lock.unlock();
    output_->BeginTune(job.tune);
    for (const MmlNote& note : job.tune.notes) {
      if (stop.Stopped()) break;
      output_->PlayNote(note, stop);
    }
    output_->EndTune(stop);
    lock.lock();
    playing_ = false;
    // Stop may have raised doneId_ to 5 while job 3 still sounded; storing a plain 3 would keep a
    // waiter for job 5 asleep.
    doneId_ = std::max(doneId_, job.id);
    changed_.notify_all();
  }
}

}  // namespace platform
