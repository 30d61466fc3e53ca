// The background player, on an output that records what it was asked to sound.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/input.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/tone_player.h"

namespace platform {
namespace {

using Clock = std::chrono::steady_clock;

// The steady clock keeps the measured times right when the system time is changed during a test.
double SecondsSince(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

// What the player did, shared between the output (player thread) and the test.
struct Journal {
  // Guards events and hold, which the player thread and the test both use.
  std::mutex mutex;
  // Signalled by Add alone; a change of hold is noticed by the polling in PlayNote.
  std::condition_variable changed;
  std::vector<std::string> events;
  bool hold = false;  // notes do not end while set

  void Add(std::string e) {
    std::lock_guard lock(mutex);
    events.push_back(std::move(e));
    changed.notify_all();
  }
  // Until the first tune's first note sounds.
  bool WaitForFirstNote() {
    std::unique_lock lock(mutex);
    // Two events are needed because "begin" comes before the first note. Events added before the
    // call count as well, and after five seconds the result is false, so a silent player fails the
    // test and does not hang it.
    return changed.wait_for(lock, std::chrono::seconds(5), [&] { return events.size() >= 2; });
  }
  void Hold(bool on) {
    std::lock_guard lock(mutex);
    hold = on;
  }
  bool Held() {
    std::lock_guard lock(mutex);
    return hold;
  }
  // Returns a copy taken under the lock, so a test can compare it while the player goes on adding.
  std::vector<std::string> Events() {
    std::lock_guard lock(mutex);
    return events;
  }
};

// Stands in for the sound device. For each tune the journal gets "begin" with the number of notes,
// then the frequency of each note as it starts, then "end" or "end stopped". It keeps a reference
// to the journal, so the tests declare the journal before the player.
class FakeOutput final : public ToneOutput {
 public:
  explicit FakeOutput(Journal& journal) : journal_(journal) {}
  void BeginTune(const MmlTune& tune) override { journal_.Add("begin " + std::to_string(tune.notes.size())); }
  void PlayNote(const MmlNote& note, StopSignal& stop) override {
    // The cast cuts the fraction off, so G at 783.99 Hz is logged as "783".
    journal_.Add(std::to_string(static_cast<int>(note.frequency)));
    // Looks at hold about once a millisecond, and a false result from Wait ends the loop as well,
    // so a stop can get through to a held note.
    while (journal_.Held() && stop.Wait(0.001)) {
    }
    // Takes the note's real length, silence included, which the timing checks below rely on.
    stop.Wait(note.sound + note.silence);
  }
  void EndTune(StopSignal& stop) override { journal_.Add(stop.Stopped() ? "end stopped" : "end"); }

 private:
  Journal& journal_;
};

// Gives up after five seconds, so a player that stays busy fails the test and does not block it.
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
  // The three notes take about 0.088 s together; one per cent is allowed for rounding.
  EXPECT_GE(SecondsSince(start), 3 * 240.0 / (255 * 32) * 0.99);
  // Read without waiting: a foreground Play must not return before "end" is in the journal.
  EXPECT_EQ(journal.Events(), (Events{"begin 3", "523", "659", "783", "end"}));
}

TEST(TonePlayer, BackgroundReturnsAtOnceAndStopCutsItShort) {
  Journal journal;
  TonePlayer player(std::make_unique<FakeOutput>(journal));
  const auto start = Clock::now();
  // A whole note at tempo 32 lasts 240 / 32 = 7.5 s, and there are two of them.
  player.Play("T32L1CCMB");  // 15 seconds
  EXPECT_LT(SecondsSince(start), 1.0);
  // Without this the stop could come before the first note, and "523" would be missing from the
  // journal.
  ASSERT_TRUE(journal.WaitForFirstNote());
  EXPECT_TRUE(player.Busy());
  player.Stop();
  ASSERT_TRUE(WaitIdle(player));
  EXPECT_LT(SecondsSince(start), 2.0);
  EXPECT_EQ(journal.Events(), (Events{"begin 2", "523", "end stopped"}));
}

// Plays a tune and holds it on its note while `queued` are played; then lets it go on and
// plays `last`; returns what sounded once all is done.
Events PlayWhileHeld(const std::vector<const char*>& queued, const char* last) {
  Journal journal;
  TonePlayer player(std::make_unique<FakeOutput>(journal));
  // Set before the first tune starts, which lasts only about 15 ms and could otherwise be over
  // before the others are queued.
  journal.Hold(true);
  player.Play("T255L64CMB");
  // The first tune must be sounding, not waiting, or the next background tune would take its
  // place.
  EXPECT_TRUE(journal.WaitForFirstNote());
  // The queued tunes must be background ones: a foreground Play would wait for the held note,
  // which is let go only after this loop.
  for (const char* mml : queued) player.Play(mml);
  // Let go before the last tune is played, because that may be a foreground one and would never
  // return during the hold.
  journal.Hold(false);
  player.Play(last);
  EXPECT_TRUE(WaitIdle(player));
  return journal.Events();
}

// The tune on D, 587 Hz, does not appear, since the one on E replaced it while it waited.
TEST(TonePlayer, ANewerBackgroundTuneTakesTheWaitingPlace) {
  EXPECT_EQ(PlayWhileHeld({"T255L64DMB", "T255L64EMB"}, ""),
            (Events{"begin 1", "523", "end", "begin 1", "659", "end"}));
}

// Unlike a newer background tune, the foreground one leaves the waiting tune in place and sounds
// after it.
TEST(TonePlayer, ForegroundTuneWaitsForTheQueueBeforeIt) {
  EXPECT_EQ(PlayWhileHeld({"T255L64DMB"}, "T255L64EG"),
            (Events{"begin 1", "523", "end", "begin 1", "587", "end", "begin 2", "659", "783", "end"}));
}

TEST(TonePlayer, StopReleasesAWaitingForegroundPlay) {
  Journal journal;
  TonePlayer player(std::make_unique<FakeOutput>(journal));
  const auto start = Clock::now();
  // A foreground Play blocks its caller, so it needs a thread of its own for the test to stop it.
  std::thread caller([&] { player.Play("T32L1C"); });  // 7.5 seconds
  ASSERT_TRUE(journal.WaitForFirstNote());
  player.Stop();
  // Returns once Play has, and with 7.5 s to play the limit below shows that the stop released it.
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
    // Tunes without notes leave no trace in the journal, not even a "begin 0".
    player.Play("MF xyz?!");
    EXPECT_FALSE(player.Busy());
    player.Play("T32L1CMB");
    ASSERT_TRUE(journal.WaitForFirstNote());
  }  // the player ends mid-note
  EXPECT_LT(SecondsSince(start), 2.0);
  EXPECT_EQ(journal.Events(), (Events{"begin 1", "523", "end stopped"}));
}

TEST(SystemSpeaker, AlwaysGivesASpeaker) {
  SpeakerBackend chosen = SpeakerBackend::kAuto;
  auto speaker = MakeSystemSpeaker(SpeakerBackend::kAuto, &chosen);
  ASSERT_NE(speaker, nullptr);
  // kAuto is a request, not a backend, so the choice reported back must be a real one.
  EXPECT_NE(chosen, SpeakerBackend::kAuto);
  auto silent = MakeSystemSpeaker(SpeakerBackend::kSilent, &chosen);
  ASSERT_NE(silent, nullptr);
  EXPECT_EQ(chosen, SpeakerBackend::kSilent);
  const auto start = Clock::now();
  silent->Play("T32L1CCCC");
  silent->Stop();
  // The four notes would last 30 s in the foreground, so the silent speaker must not wait for
  // their length.
  EXPECT_LT(SecondsSince(start), 0.5);
}

// The two outputs that write to a descriptor, on a pipe.
std::string Drain(int fd) {
  std::string bytes;
  char buf[4096];
  // The pipe does not block, so read gives -1 when it is empty and 0 when the writer has closed
  // it; both end the loop.
  for (ssize_t n; (n = ::read(fd, buf, sizeof buf)) > 0;) bytes.append(buf, static_cast<std::size_t>(n));
  return bytes;
}

struct Pipe {
  int in = -1, out = -1;
  Pipe() {
    int fds[2];
    if (::pipe2(fds, O_NONBLOCK | O_CLOEXEC) == 0) in = fds[0], out = fds[1];
  }
  // Closes the reading end only, since the tests hand the other one to the output they make.
  ~Pipe() { ::close(in); }
};

TEST(PcSpeakerOutput, WritesToneEvents) {
  Pipe pipe;
  ASSERT_GE(pipe.in, 0);
  {
    // The inner scope ends the player before the pipe is read, so the events written at the close
    // are in it.
    TonePlayer player(MakePcSpeakerOutput(pipe.out));
    player.Play("T255L64CN0D");
  }
  const std::string bytes = Drain(pipe.in);
  // Asserted first because the loop below copies whole events and would otherwise read past the
  // end.
  ASSERT_EQ(bytes.size() % sizeof(input_event), 0u);
  std::vector<int> tones;
  for (std::size_t at = 0; at < bytes.size(); at += sizeof(input_event)) {
    input_event ev;
    // Copied because bytes in a string need not be aligned for an input_event.
    std::memcpy(&ev, bytes.data() + at, sizeof ev);
    EXPECT_EQ(ev.type, EV_SND);
    EXPECT_EQ(ev.code, SND_TONE);
    tones.push_back(ev.value);
  }
  // Each note on and off, the rest silent, and silence again at the tune's end and the close.
  EXPECT_EQ(tones, (std::vector<int>{523, 0, 587, 0, 0, 0}));
}

TEST(BellOutput, RingsOnceForTunesInQuickSuccession) {
  Pipe pipe;
  ASSERT_GE(pipe.in, 0);
  {
    TonePlayer player(MakeBellOutput(pipe.out));
    // Nine notes of about 15 ms, some 0.13 s in all, must give a single bell.
    for (int i = 0; i < 3; ++i) player.Play("T255L64CDE");
  }
  EXPECT_EQ(Drain(pipe.in), "\a");
}

}  // namespace
}  // namespace platform
