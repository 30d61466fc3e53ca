// The headless readers' loop on the virtual machine: a reading every REFRESH seconds of the
// platform's clock, one set of change events for every sink, a file gone said once with its
// DOS error in words, and the lock waits of a reading passing on the same clock.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>

#include "MVFILE/change_rules.h"
#include "MVMON/status/headless_loop.h"
#include "MVMON/status/status_setup.h"
#include "support/held_lock.h"
#include "support/test_bbs.h"

namespace {

using mvmon::ChangeEvent;
using mvmon::Snapshot;
using testing_support::Caller;
using testing_support::TestBbs;
using testing_support::TestConsole;

// What a sink was given: the time of each reading and its events.
struct Recorder final : mvmon::ReadingSink {
  bool Take(const Snapshot& s, const std::vector<ChangeEvent>& events) override {
    times.push_back(s.taken.seconds);
    for (const ChangeEvent& e : events) {
      kinds.push_back(e.kind + " " + std::to_string(e.node));
      texts.push_back(e.text);
    }
    return true;
  }
  std::vector<double> times;
  std::vector<std::string> kinds, texts;
};

// A reader over the console's virtual machine, its waits the virtual clock's; beforeWait runs
// before each wait, with the number of waits before it. The loop ends after `readings`.
struct Reader {
  explicit Reader(TestBbs& bbs) : bbs(bbs), tc(bbs), host(mvmon::PlatformHost(*tc.vm.platform)) {
    std::string message;
    EXPECT_EQ(mvmon::LoadReaderSettings(host, "MVMON.CFG", settings, message), 0) << message;
    tc.vm.terminal->endWhenEmpty = false;
    err = std::tmpfile();
  }
  ~Reader() { std::fclose(err); }
  int Run(std::size_t readings, const std::function<void(int)>& beforeWait = {}) {
    const std::string config = "MVMON.CFG";
    int waits = 0;
    const mvmon::LoopWait wait = [&](double seconds, int) {
      if (beforeWait) beforeWait(waits++);
      if (a.times.size() >= readings) return platform::Wakeup::kTerminate;
      if (tc.vm.changes->Pending()) return platform::Wakeup::kTimedOut;  // a node wrote: at once
      tc.vm.clock->Advance(seconds);
      return platform::Wakeup::kTimedOut;
    };
    const mvmon::HeadlessIo io{host, wait, err, config};
    mvmon::HeadlessLoop loop(io, settings, {&a, &b});
    const int rc = loop.Run();
    proven = loop.memory().proven;
    return rc;
  }
  std::string Err() const {
    std::rewind(err);
    std::string text;
    for (int c; (c = std::fgetc(err)) != EOF;) text += static_cast<char>(c);
    return text;
  }

  TestBbs& bbs;
  TestConsole tc;
  mvmon::ReaderHost host;
  mvinit::Settings settings;
  std::FILE* err = nullptr;
  Recorder a, b;             // two sinks of one loop
  std::uint64_t proven = 0;  // readings of the last run that found the file proven unchanged
};

TEST(HeadlessLoop, ReadsEveryRefreshOnThePlatformsClockAndSaysAFileGoneInWords) {
  TestBbs bbs(2, "REFRESH=5\r\n");
  bbs.WriteNode(1, Caller("ANN"));
  Reader r(bbs);
  const double start = r.tc.vm.clock->SecondsSinceMidnight();
  const std::string file = bbs.dir.File("NODEINFO.DAT"), kept = bbs.dir.File("NODEINFO.KEPT");
  EXPECT_EQ(r.Run(4,
                  [&](int waits) {
                    if (waits == 0) std::filesystem::rename(file, kept);  // gone for two readings
                    if (waits == 2) {
                      std::filesystem::rename(kept, file);
                      bbs.WriteNode(1, Caller("BOB"));
                    }
                  }),
            0);
  ASSERT_EQ(r.a.times.size(), 4u);
  EXPECT_DOUBLE_EQ(r.a.times[0], start);
  EXPECT_DOUBLE_EQ(r.a.times[1], start + 15);  // the readings of +5 and +10 found no file
  EXPECT_EQ(r.a.times, r.b.times);
  EXPECT_EQ(r.a.kinds, (std::vector<std::string>{"logoff 1", "logon 1"}));
  EXPECT_EQ(r.a.kinds, r.b.kinds);
  const std::string path = r.settings.nodeInfoPath;
  EXPECT_EQ(r.Err(), "MVMON: " + path +
                         " could not be opened (DOS error 53 (file not found)); trying again every 5 s\n" +
                         "MVMON: " + path + " can be read again\n");
}

// A node's write is read a moment after it, not at the next REFRESH; a file proven unchanged
// since a whole reading is not read again, and one whose times are a share's always is.
TEST(HeadlessLoop, AChangeIsReadAtOnceAndAnUnchangedFileIsNotReadAgain) {
  for (const bool exact : {true, false}) {
    SCOPED_TRACE(exact ? "exact times" : "a share's times");
    TestBbs bbs(2, "REFRESH=5\r\n");
    Reader r(bbs);
    r.tc.vm.changes->times.exact = exact;
    const double start = r.tc.vm.clock->SecondsSinceMidnight();
    EXPECT_EQ(r.Run(5,
                    [&](int waits) {
                      if (waits != 0) return;
                      r.tc.vm.clock->Advance(1);
                      bbs.WriteNode(1, Caller("BOB"));
                      r.tc.vm.changes->Wrote(bbs.dir.File("NODEINFO.DAT"));
                    }),
              0);
    ASSERT_EQ(r.a.times.size(), 5u);
    EXPECT_NEAR(r.a.times[1], start + 1 + mvfile::kChangeSettle, 1e-6);
    EXPECT_DOUBLE_EQ(r.a.times[2], start + 5);
    EXPECT_EQ(r.a.kinds, (std::vector<std::string>{"logon 1"}));
    // The reading at +5 began within a tick of the file's times: the two after it rest on it.
    EXPECT_EQ(r.proven, exact ? 2u : 0u);
  }
}

// A caller in chat who changes partner keeps the chat code: the partner alone is the change.
TEST(HeadlessLoop, AChatPartnerChangeIsAChatEvent) {
  TestBbs bbs(3);
  mvfile::NodeRecord ann = Caller("ANN");
  ann.chatCode = 3;  // INCH
  ann.chatWith = 2;
  bbs.WriteNode(1, ann);
  Reader r(bbs);
  EXPECT_EQ(r.Run(2,
                  [&](int waits) {
                    if (waits != 0) return;
                    ann.chatWith = 3;
                    bbs.WriteNode(1, ann);
                  }),
            0);
  EXPECT_EQ(r.a.kinds, std::vector<std::string>{"chat 1"});
  EXPECT_EQ(r.a.texts, std::vector<std::string>{"Node 1: ANN chat INCH with node 2 -> INCH with node 3"});
}

TEST(HeadlessLoop, AReadingsLockWaitsPassOnThePlatformsClock) {
  TestBbs bbs(3);
  bbs.WriteNode(2, Caller("LOCKED"));
  Reader r(bbs);
  const testing_support::HeldLock lock(bbs.dir.File("NODEINFO.DAT"), 3);  // node 2's record
  const double start = r.tc.vm.clock->SecondsSinceMidnight();
  const auto real = std::chrono::steady_clock::now();
  Snapshot s;
  ASSERT_EQ(mvmon::TakeSnapshot(r.host, r.settings, s), 0);
  EXPECT_EQ(s.nodes[1].state, mvfile::RecordState::kUnreadable);
  EXPECT_EQ(s.nodes[2].state, mvfile::RecordState::kOk);
  EXPECT_GE(r.tc.vm.clock->SecondsSinceMidnight() - start, mvmon::SnapshotLimits{}.lockWait);
  EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - real).count(), 0.04);
}

}  // namespace
