// The background player, on an output that records what it was asked to sound.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/tone_player.h"

namespace platform {
namespace {

using Clock = std::chrono::steady_clock;

double SecondsSince(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

// What the player did, shared between the output (player thread) and the test.
struct Journal {
  std::mutex mutex;
  std::condition_variable changed;
  std::vector<std::string> events;
  int tunesBegun = 0;

  void Add(std::string e, bool begin = false) {
    std::lock_guard lock(mutex);
    events.push_back(std::move(e));
    tunesBegun += begin;
    changed.notify_all();
  }
  bool WaitForTunes(int n) {
    std::unique_lock lock(mutex);
    return changed.wait_for(lock, std::chrono::seconds(5), [&] { return tunesBegun >= n; });
  }
  std::vector<std::string> Events() {
    std::lock_guard lock(mutex);
    return events;
  }
};

class FakeOutput final : public ToneOutput {
 public:
  explicit FakeOutput(Journal& journal) : journal_(journal) {}
  void BeginTune(const MmlTune& tune) override {
    journal_.Add("begin " + std::to_string(tune.notes.size()), true);
  }
  void PlayNote(const MmlNote& note, StopSignal& stop) override {
    journal_.Add(std::to_string(static_cast<int>(note.frequency)));
    stop.Wait(note.sound + note.silence);
  }
  void EndTune(StopSignal& stop) override { journal_.Add(stop.Stopped() ? "end stopped" : "end"); }

 private:
  Journal& journal_;
};

bool WaitIdle(TonePlayer& player) {
  const auto start = Clock::now();
  while (player.Busy()) {
    if (SecondsSince(start) > 5) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return true;
}

using Events = std::vector<std::string>;

TEST(TonePlayer, ForegroundWaitsUntilPlayed) {
  Journal journal;
  TonePlayer player(std::make_unique<FakeOutput>(journal));
  const auto start = Clock::now();
  player.Play("T255L32CEG");  // three notes of 240/(255*32) s
  EXPECT_GE(SecondsSince(start), 3 * 240.0 / (255 * 32) * 0.99);
  EXPECT_EQ(journal.Events(), (Events{"begin 3", "523", "659", "783", "end"}));
}

TEST(TonePlayer, BackgroundReturnsAtOnceAndStopCutsItShort) {
  Journal journal;
  TonePlayer player(std::make_unique<FakeOutput>(journal));
  const auto start = Clock::now();
  player.Play("T32L1CCMB");  // 15 seconds
  EXPECT_LT(SecondsSince(start), 1.0);
  ASSERT_TRUE(journal.WaitForTunes(1));
  EXPECT_TRUE(player.Busy());
  player.Stop();
  ASSERT_TRUE(WaitIdle(player));
  EXPECT_LT(SecondsSince(start), 2.0);
  EXPECT_EQ(journal.Events(), (Events{"begin 2", "523", "end stopped"}));
}

TEST(TonePlayer, ANewerBackgroundTuneTakesTheWaitingPlace) {
  Journal journal;
  TonePlayer player(std::make_unique<FakeOutput>(journal));
  player.Play("T255L16CMB");
  ASSERT_TRUE(journal.WaitForTunes(1));
  player.Play("T255L64DMB");
  player.Play("T255L64EMB");
  ASSERT_TRUE(WaitIdle(player));
  EXPECT_EQ(journal.Events(), (Events{"begin 1", "523", "end", "begin 1", "659", "end"}));
}

TEST(TonePlayer, ForegroundTuneWaitsForTheQueueBeforeIt) {
  Journal journal;
  TonePlayer player(std::make_unique<FakeOutput>(journal));
  player.Play("T255L16CMB");
  ASSERT_TRUE(journal.WaitForTunes(1));
  player.Play("T255L64DMB");
  player.Play("T255L64E");
  EXPECT_FALSE(player.Busy());
  EXPECT_EQ(journal.Events(),
            (Events{"begin 1", "523", "end", "begin 1", "587", "end", "begin 1", "659", "end"}));
}

TEST(TonePlayer, StopReleasesAWaitingForegroundPlay) {
  Journal journal;
  TonePlayer player(std::make_unique<FakeOutput>(journal));
  const auto start = Clock::now();
  std::thread caller([&] { player.Play("T32L1C"); });  // 7.5 seconds
  ASSERT_TRUE(journal.WaitForTunes(1));
  player.Stop();
  caller.join();
  EXPECT_LT(SecondsSince(start), 2.0);
  player.Play("T255L64D");  // plays again after a stop
  EXPECT_EQ(journal.Events(), (Events{"begin 1", "523", "end stopped", "begin 1", "587", "end"}));
}

TEST(TonePlayer, EmptyTunesAndEndingWhilePlaying) {
  Journal journal;
  const auto start = Clock::now();
  {
    TonePlayer player(std::make_unique<FakeOutput>(journal));
    player.Play("");
    player.Play("MB");
    player.Play("MF xyz?!");
    EXPECT_FALSE(player.Busy());
    player.Play("T32L1CMB");
    ASSERT_TRUE(journal.WaitForTunes(1));
  }  // the player ends mid-note
  EXPECT_LT(SecondsSince(start), 2.0);
  EXPECT_EQ(journal.Events(), (Events{"begin 1", "523", "end stopped"}));
}

TEST(SystemSpeaker, AlwaysGivesASpeaker) {
  SpeakerBackend chosen = SpeakerBackend::kAuto;
  auto speaker = MakeSystemSpeaker(SpeakerBackend::kAuto, &chosen);
  ASSERT_NE(speaker, nullptr);
  EXPECT_NE(chosen, SpeakerBackend::kAuto);
  auto silent = MakeSystemSpeaker(SpeakerBackend::kSilent, &chosen);
  ASSERT_NE(silent, nullptr);
  EXPECT_EQ(chosen, SpeakerBackend::kSilent);
  const auto start = Clock::now();
  silent->Play("T32L1CCCC");
  silent->Stop();
  EXPECT_LT(SecondsSince(start), 0.5);
}

}  // namespace
}  // namespace platform
