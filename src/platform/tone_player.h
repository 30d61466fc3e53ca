// The speaker's background player: one thread that plays queued tunes on a sound output, so
// that the program's loop never waits for a tune it plays in the background.
//
// A foreground tune (MF) makes Play wait until it has played, after the tunes queued before
// it. A background tune (MB) returns at once; while one tune sounds, at most one background
// tune waits behind it, and a newer background tune takes that place. Alarms repeat their
// tune every second, so this keeps the sound current and the queue short. Stop cuts the
// sounding tune short and drops the queue.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string_view>
#include <thread>

#include "platform/mml.h"
#include "platform/speaker.h"

namespace platform {

// Lets an output wait for a while and learn that Stop was called meanwhile.
class StopSignal {
 public:
  // Waits seconds; false (at once) when stopped.
  virtual bool Wait(double seconds) = 0;
  virtual bool Stopped() const = 0;

 protected:
  ~StopSignal() = default;
};

// One device that makes the sound. All calls come from the player's thread.
class ToneOutput {
 public:
  virtual ~ToneOutput() = default;
  virtual void BeginTune(const MmlTune&) {}
  // Sounds the note for its full length (sound, then silence) unless stopped.
  virtual void PlayNote(const MmlNote& note, StopSignal& stop) = 0;
  // Ends the tune: silence, and (unless stopped) what is still buffered is heard first.
  virtual void EndTune(StopSignal&) {}
};

// The outputs of the pcspkr device and of the terminal bell on a descriptor they then own
// (MakeSystemSpeaker finds the device; tests hand in a pipe).
std::unique_ptr<ToneOutput> MakePcSpeakerOutput(int fd);
std::unique_ptr<ToneOutput> MakeBellOutput(int fd);

class TonePlayer final : public Speaker {
 public:
  explicit TonePlayer(std::unique_ptr<ToneOutput> output);
  ~TonePlayer() override;
  TonePlayer(const TonePlayer&) = delete;
  TonePlayer& operator=(const TonePlayer&) = delete;

  void Play(std::string_view mml) override;
  void Stop() override;
  // True while a tune sounds or waits.
  bool Busy();

 private:
  struct Job {
    MmlTune tune;
    std::uint64_t id = 0;
  };
  class Signal;
  void Run();

  std::unique_ptr<ToneOutput> output_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<Job> queue_;
  std::uint64_t nextId_ = 1;
  std::uint64_t doneId_ = 0;  // every job up to this one has played or was dropped
  std::uint64_t stopGeneration_ = 0;
  bool playing_ = false;
  bool quit_ = false;
  std::thread thread_;
};

}  // namespace platform
