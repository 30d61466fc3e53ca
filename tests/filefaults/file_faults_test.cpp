// The console when the BBS's node file misbehaves: a record or the whole file locked by
// another program for good, a read-only or vanished file, a record cut short, MAXNODE past
// the file's end. The lock holders are real processes with OFD locks on the real file.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "MVFILE/shared_io.h"
#include "MVMON/node_control.h"
#include "MVMON/periodic.h"
#include "common/dates.h"
#include "common/files.h"
#include "common/format.h"
#include "support/read_only_view.h"
#include "support/test_bbs.h"

namespace {

namespace fs = std::filesystem;
namespace sc = platform::scan;
using testing_support::Caller;
using testing_support::TestBbs;
using testing_support::TestConsole;

constexpr std::int64_t kRec = mvfile::kNodeRecordLength;

// Another program holding something of a file (a lock, a lease) until it is killed: take()
// runs in that program and says whether it has it.
class Holder {
 public:
  explicit Holder(const std::function<bool()>& take) {
    int ready[2];
    if (pipe(ready) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
      const char ok = 'H';
      if (!take() || write(ready[1], &ok, 1) != 1) _exit(1);
      for (;;) pause();
    }
    close(ready[1]);
    char c = 0;
    holding_ = pid_ > 0 && read(ready[0], &c, 1) == 1;
    close(ready[0]);
  }
  ~Holder() {
    if (pid_ <= 0) return;
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
  Holder(const Holder&) = delete;
  Holder& operator=(const Holder&) = delete;
  bool Holding() const { return holding_; }
  bool StillHolding() const { return pid_ > 0 && kill(pid_, 0) == 0; }

 private:
  pid_t pid_ = -1;
  bool holding_ = false;
};

// A write lock on bytes of the file; length 0 locks to the end of the file and past it, as
// a whole-file lock does.
std::function<bool()> WriteLock(const std::string& path, std::int64_t offset, std::int64_t length) {
  return [=] {
    const int fd = open(path.c_str(), O_RDWR);
    struct flock fl = {};
    fl.l_type = F_WRLCK;
    fl.l_whence = SEEK_SET;
    fl.l_start = offset;
    fl.l_len = length;
    return fd >= 0 && fcntl(fd, F_OFD_SETLKW, &fl) == 0;
  };
}

// A write lease, as Samba takes a kernel oplock for a Windows client: every open of the file
// by another program is refused (EWOULDBLOCK) until the lease is given up.
std::function<bool()> WriteLease(const std::string& path) {
  return [=] {
    signal(SIGIO, SIG_IGN);  // told of each open the lease refuses; it keeps the lease
    const int fd = open(path.c_str(), O_RDONLY);
    return fd >= 0 && fcntl(fd, F_SETLEASE, F_WRLCK) == 0;
  };
}

bool LeasesOff() {
  std::ifstream in("/proc/sys/fs/leases-enable");
  int on = 1;
  return (in >> on) && on == 0;
}

// Writes one node's record into a node file in place, as a node of the BBS does.
void PutNode(const std::string& path, int node, const mvfile::NodeRecord& node_record) {
  mvfile::RecordBytes rec{};
  mvfile::EncodeNodeRecord(node_record, rec);
  const int fd = open(path.c_str(), O_WRONLY);
  ASSERT_GE(fd, 0);
  EXPECT_EQ(pwrite(fd, rec.data(), rec.size(), node * kRec), static_cast<ssize_t>(rec.size()));
  close(fd);
}

double Clock(const TestConsole& tc) {
  return tc.vm.clock->SecondsSinceMidnight();
}

int Count(const std::string& text, const std::string& part) {
  int n = 0;
  for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

// One record locked for good by another program: keys are answered and the clock goes on.
// The console's own update of that record (the on-load settings) waits its bounded wait once,
// with the clock shown ticking meanwhile; the refresh passes after it cost no wait at all.
TEST(StuckLock, KeysAndClockGoOnWhileOneRecordIsLockedForGood) {
  TestBbs bbs(4, "REFRESH=1\r\n");
  bbs.WriteNode(2, Caller("ANNE"));
  TestConsole tc(bbs);
  std::vector<std::string> clockDuringWaits;
  tc.con->upCalls.keepAlive = [&] {
    mvmon::KeepAlive(*tc.con);
    clockDuringWaits.push_back(tc.Row(2, 70, 8));
  };
  tc.vm.terminal->Pass(2);
  tc.Run();
  Holder holder(WriteLock(bbs.dir.File("NODEINFO.DAT"), 2 * kRec, kRec));  // node 2, from now on
  ASSERT_TRUE(holder.Holding());
  tc.vm.terminal->Extended(sc::kDown);
  tc.vm.terminal->Pass(20);
  tc.vm.terminal->Extended(sc::kDown);
  tc.vm.terminal->Pass(0.5);
  const double start = Clock(tc);
  tc.Run();
  const double elapsed = Clock(tc) - start;

  EXPECT_TRUE(holder.StillHolding());
  EXPECT_EQ(tc.con->state.currentNode, 3);  // both keys were handled
  EXPECT_LT(elapsed, 22.5);                 // 20 passes, none waited (a lock wait each: 100 s)
  EXPECT_TRUE(clockDuringWaits.empty());
  EXPECT_EQ(tc.Row(2, 70, 8), common::SecsToTime(Clock(tc)));
  // Node 2's row: its last values, in grey as not current (the cursor is on node 3).
  EXPECT_EQ(tc.Row(7, 2, 4), "2  \xB3");
  EXPECT_EQ(tc.Row(7, 32, 4), "ANNE");
  EXPECT_EQ(tc.Attr(7, 2), 23);
  EXPECT_EQ(tc.Attr(7, 32), 23);
  EXPECT_EQ(tc.Attr(9, 2), mvinit::kListColour);
  EXPECT_EQ(Count(bbs.Log(), "could not be read (DOS error 70 (locked or write-protected)) for node 2:"), 1)
      << bbs.Log();

  // The console's own change of that record keeps its bounded wait, with the clock ticking.
  tc.vm.terminal->endWhenEmpty = false;
  const double before = Clock(tc);
  mvmon::SetNodeFlag(*tc.con, mvfile::kFlagNextDown, -1, 2);
  EXPECT_GE(Clock(tc) - before, mvfile::kLockRetryLimit);
  EXPECT_LT(Clock(tc) - before, mvfile::kLockRetryLimit + 1.5);
  ASSERT_GE(clockDuringWaits.size(), 5u);
  EXPECT_NE(clockDuringWaits.front(), clockDuringWaits.back());
  EXPECT_EQ(tc.Row(2, 60, 7), "UPDFAIL");
}

// A row of an earlier pass under the cursor bar is grey on the bar's colour, so it never
// looks like a live row under the bar; moved off, it is grey on the list's blue again.
TEST(StuckLock, AStaleRowUnderTheCursorBarStaysGrey) {
  TestBbs bbs(3, "REFRESH=1\r\n");
  bbs.WriteNode(1, Caller("ANNE"));
  bbs.WriteNode(2, Caller("BERT"));
  TestConsole tc(bbs);
  tc.vm.terminal->Pass(2);
  tc.Run();
  Holder holder(WriteLock(bbs.dir.File("NODEINFO.DAT"), kRec, kRec));  // node 1, from now on
  ASSERT_TRUE(holder.Holding());
  tc.vm.terminal->Pass(2);
  tc.Run();
  const int bar = tc.con->colours.highlight;
  const int staleBar = (bar & 0xF0) | 7;
  ASSERT_TRUE(tc.con->nodes[1].stale);
  EXPECT_EQ(tc.Row(6, 32, 4), "ANNE");
  for (const int col : {2, 32, 79}) EXPECT_EQ(tc.Attr(6, col), staleBar) << col;
  tc.vm.terminal->Extended(sc::kDown);
  tc.Run();
  EXPECT_EQ(tc.Attr(7, 32), bar);  // node 2 is live
  EXPECT_EQ(tc.Attr(6, 32), 23);
  tc.vm.terminal->Extended(sc::kUp);
  tc.Run();
  EXPECT_EQ(tc.Attr(6, 32), staleBar);
  EXPECT_EQ(tc.Attr(7, 32), mvinit::kListColour);
}

// The whole file locked for good: start-up and F10 each wait one bounded wait in all, and
// F10 ends the program while the lock is still held; the settings it could not write are
// logged once, by node.
TEST(StuckLock, F10EndsWhileTheWholeFileIsLocked) {
  TestBbs bbs(4, "DNPRINTER=ON\r\nDNBELL=OFF\r\n");
  Holder holder(WriteLock(bbs.dir.File("NODEINFO.DAT"), 0, 0));
  ASSERT_TRUE(holder.Holding());
  TestConsole tc(bbs);
  tc.vm.terminal->Pass(1);
  tc.vm.terminal->Extended(sc::kF10);
  const auto realStart = std::chrono::steady_clock::now();
  const double start = Clock(tc);
  EXPECT_EQ(tc.Run(), 0);
  const double real = std::chrono::duration<double>(std::chrono::steady_clock::now() - realStart).count();
  EXPECT_TRUE(holder.StillHolding());
  // Start: one bounded wait for the on-load writes; F10: one more; the 1 s script step.
  EXPECT_LT(Clock(tc) - start, 2 * mvfile::kLockRetryLimit + 2);
  EXPECT_LT(real, 10.0);
  const std::string log = bbs.Log();
  EXPECT_EQ(
      Count(log, "On-exit settings not written (DOS error 70 (locked or write-protected)) for nodes 1-4"), 1)
      << log;
  EXPECT_EQ(Count(log, "FILE LOCK FAILED"), 0) << log;
  // A lock over the whole file is no other console's: the console starts and says it
  // cannot keep a second one out.
  EXPECT_EQ(Count(log, "NODEINFO.DAT could not be claimed for this console (DOS error 70"), 1) << log;
}

// Once that program's lock is gone, the next refresh claims the BBS for the console.
TEST(StuckLock, TheBbsIsClaimedOnceAWholeFileLockIsGone) {
  TestBbs bbs(2);
  auto holder = std::make_unique<Holder>(WriteLock(bbs.dir.File("NODEINFO.DAT"), 0, 0));
  ASSERT_TRUE(holder->Holding());
  TestConsole tc(bbs);
  tc.Run();
  holder.reset();
  tc.vm.terminal->Pass(6);
  tc.Run();
  TestConsole second(bbs);
  EXPECT_EQ(second.Run(), 1);
}

// A node file cut inside its last record (a node writing it, a copy cut short): the part
// is not a record, so no caller of stray bytes, no hung alarm, an empty row.
TEST(ShortFile, APartialLastRecordRaisesNoAlarm) {
  TestBbs bbs(5);
  for (int n = 1; n <= 5; ++n) bbs.WriteNode(n, Caller("CALLER " + std::to_string(n)));
  mvfile::NodeRecord overdue = Caller("OVERDUE");
  overdue.dueOffStamp = {};  // due off long ago: hung at once, were it read
  bbs.WriteNode(5, overdue);
  fs::resize_file(bbs.dir.File("NODEINFO.DAT"), 5 * kRec + 100);
  TestConsole tc(bbs);
  tc.vm.terminal->Pass(6);
  tc.Run();
  EXPECT_EQ(tc.con->state.HungAlarmState, console::HungAlarm::kQuiet);
  EXPECT_EQ(bbs.Log().find("Hung"), std::string::npos);
  const auto& played = tc.vm.speaker->played;
  EXPECT_EQ(std::find(played.begin(), played.end(), mvinit::kHungTune), played.end());
  EXPECT_EQ(tc.Row(10, 2, 4), "5  \xB3");
  EXPECT_EQ(tc.Row(10, 6, 74).find_first_not_of(" \xB3"), std::string::npos) << tc.Row(10);
  EXPECT_EQ(tc.Row(9, 32, 8), "CALLER 4");
  EXPECT_EQ(fs::file_size(bbs.dir.File("NODEINFO.DAT")), 5u * kRec + 100);  // nothing written there
}

// MAXNODE left at 254 over a BBS of three nodes: rows past node 3 stay empty, /D asks only
// the three nodes down and ends once they are.
TEST(ShortFile, MaxnodePastTheFileAndTheSystemDown) {
  TestBbs bbs(3);
  bbs.dir.Write("MVMON.CFG", "MVDIR=" + bbs.dir.path() + "\r\nMVLOGDIR=" + bbs.dir.path() + "\r\n");
  for (int n = 1; n <= 3; ++n) bbs.WriteNode(n, {});  // every node DOWN
  {
    TestConsole tc(bbs);
    tc.vm.terminal->Pass(6);
    tc.Run();
    EXPECT_EQ(tc.Row(8, 2, 3), "3  ");
    for (int row = 9; row <= 21; ++row)
      EXPECT_EQ(tc.Row(row, 6, 74).find_first_not_of(" \xB3"), std::string::npos);
  }
  TestConsole tc(bbs, "/D");
  tc.vm.terminal->endWhenEmpty = false;
  tc.vm.terminal->Pass(30);
  EXPECT_EQ(tc.Run(), 0);  // ended by itself: every node the file holds is down
  for (int n = 1; n <= 3; ++n) EXPECT_TRUE(bbs.dir.Exists("MVMDN." + std::to_string(n))) << n;
  EXPECT_FALSE(bbs.dir.Exists("MVMDN.4"));
  EXPECT_FALSE(bbs.dir.Exists("MVMDN.254"));
}

// The node file deleted, or its folder gone: the screen and the log say so, each pass tries
// again, and the picture is live again once the file is back.
TEST(VanishedFile, SaidOnScreenAndInTheLogOnceAndRecovered) {
  struct Case {
    const char* name;
    bool wholeFolder;
  } cases[] = {{"file deleted", false}, {"folder gone", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestBbs bbs(2, "REFRESH=1\r\n");
    const std::string data = bbs.dir.File("data");
    fs::create_directory(data);
    fs::rename(bbs.dir.File("NODEINFO.DAT"), data + "/NODEINFO.DAT");
    fs::copy_file(bbs.dir.File("MAKEMORV.DAT"), data + "/MAKEMORV.DAT");
    bbs.dir.Write("MVMON.CFG", "MVDIR=" + data + "\r\nMVLOGDIR=" + data + "\r\nMAXNODE=2\r\nREFRESH=1\r\n");
    TestConsole tc(bbs);
    tc.vm.terminal->Pass(3);
    tc.Run();
    EXPECT_EQ(tc.Row(2, 60, 7), "       ");
    const std::string saved = bbs.dir.File("saved");
    if (c.wholeFolder)
      fs::rename(data, saved);
    else
      fs::rename(data + "/NODEINFO.DAT", saved);
    tc.vm.terminal->Pass(5);
    tc.Run();
    EXPECT_EQ(tc.Row(2, 60, 7), mvfile::kNoFileWord);
    EXPECT_EQ(tc.Attr(7, 2), 23);  // node 2, not under the cursor, in grey
    EXPECT_EQ(Count(bbs.Log(), "NODEINFO.DAT could not be opened (DOS error"), 1) << bbs.Log();

    if (c.wholeFolder)
      fs::rename(saved, data);
    else
      fs::rename(saved, data + "/NODEINFO.DAT");
    PutNode(data + "/NODEINFO.DAT", 1, Caller("BACK AGAIN"));
    tc.vm.terminal->Pass(3);
    tc.Run();
    EXPECT_EQ(tc.Row(2, 60, 7), "       ");
    EXPECT_EQ(tc.Attr(7, 2), mvinit::kListColour);
    EXPECT_EQ(tc.Row(6, 32, 10), "BACK AGAIN");
    EXPECT_EQ(Count(bbs.Log(), "NODEINFO.DAT can be read again"), 1);
  }
}

// The node file held open by another program (a lease): a sharing violation, not a device
// error, on screen as the file missing and in the log by its number and words.
TEST(LeasedFile, AnOpenRefusedIsASharingViolation) {
  TestBbs bbs(2, "REFRESH=1\r\n");
  // Taken before the console starts: the console keeps the file open from its start (its
  // claim on the BBS), and no lease is granted on a file someone else has open.
  Holder holder(WriteLease(bbs.dir.File("NODEINFO.DAT")));
  ASSERT_TRUE(holder.Holding() || LeasesOff()) << "a write lease on a file nobody has open";
  if (!holder.Holding()) GTEST_SKIP() << "file leases are turned off here (fs.leases-enable)";
  TestConsole tc(bbs);
  int handle = -1;
  EXPECT_EQ(tc.vm.platform->files().Open(bbs.dir.File("NODEINFO.DAT"), platform::Access::kRead,
                                         platform::Share::kDenyNone, handle),
            platform::doserr::kSharing);
  tc.vm.terminal->Pass(2);
  tc.Run();
  EXPECT_EQ(tc.Row(2, 60, 7), mvfile::kNoFileWord);
  EXPECT_EQ(Count(bbs.Log(), "NODEINFO.DAT could not be opened (DOS error 86 (sharing violation))"), 1)
      << bbs.Log();
}

// Makes folder `view` a read-only view of folder `data`. As root, permissions mean nothing,
// so the view is a read-only bind mount in a mount namespace of this test process alone.
// Otherwise the node file itself is made read-only. False when neither can be done.
bool ReadOnlyView(const std::string& data, const std::string& view) {
  if (geteuid() != 0) {
    fs::create_directory_symlink(data, view);
    return chmod((data + "/NODEINFO.DAT").c_str(), 0444) == 0;
  }
  fs::create_directory(view);
  return testing_support::BindReadOnly(data, view);
}

// A read-only node file (a share mounted read-only): the console still reads it, live,
// and says once that it cannot change the nodes; the indicator shows it from then on.
TEST(ReadOnlyFile, ReadLiveAndUpdatesShownAsImpossible) {
  TestBbs bbs(2, "REFRESH=1\r\n");
  const std::string data = bbs.dir.File("data"), view = bbs.dir.File("view");
  fs::create_directory(data);
  fs::rename(bbs.dir.File("NODEINFO.DAT"), data + "/NODEINFO.DAT");
  fs::copy_file(bbs.dir.File("MAKEMORV.DAT"), data + "/MAKEMORV.DAT");
  if (!ReadOnlyView(data, view)) GTEST_SKIP() << "no way to make a read-only file here";
  const testing_support::ReadOnlyBind unmount(view);
  {
    const int fd = open((view + "/NODEINFO.DAT").c_str(), O_RDWR);
    ASSERT_LT(fd, 0) << "the view is writable";
  }
  bbs.dir.Write("MVMON.CFG", "MVDIR=" + view + "\r\nMVLOGDIR=" + view + "\r\nMAXNODE=2\r\nREFRESH=1\r\n");
  TestConsole tc(bbs);
  tc.vm.terminal->Pass(3);
  tc.Run();
  EXPECT_EQ(tc.Row(2, 60, 7), mvfile::kReadOnlyWord);  // the on-load writes could not be made
  EXPECT_EQ(tc.Row(6, 32, 19), "Waiting For Calls..");

  // The BBS (writing through its own path) logs a caller on; the console sees it.
  if (geteuid() != 0) chmod((data + "/NODEINFO.DAT").c_str(), 0644);
  PutNode(data + "/NODEINFO.DAT", 1, Caller("LIVE CALLER"));
  if (geteuid() != 0) chmod((data + "/NODEINFO.DAT").c_str(), 0444);
  tc.vm.terminal->Pass(3);
  tc.Run();
  EXPECT_EQ(tc.Row(6, 32, 11), "LIVE CALLER");
  EXPECT_EQ(tc.Attr(7, 2), mvinit::kListColour);

  const double start = Clock(tc);
  mvmon::SetNodeFlag(*tc.con, mvfile::kFlagNextDown, -1, 1);
  mvmon::SetNodeFlag(*tc.con, mvfile::kFlagNextDown, -1, 2);
  EXPECT_LT(Clock(tc) - start, 0.5);  // no point waiting for a file that cannot be written
  EXPECT_EQ(tc.Row(2, 60, 7), mvfile::kReadOnlyWord);
  EXPECT_EQ(Count(bbs.Log(), "NODEINFO.DAT can only be read (DOS error"), 1) << bbs.Log();
  EXPECT_EQ(Count(bbs.Log(), "FILE OPEN FAILED, FILE="), 1) << bbs.Log();
  EXPECT_EQ(Count(bbs.Log(), "NODEINFO.DAT can only be read here (DOS error"), 1) << bbs.Log();
}

TEST(DosErrorText, NumbersKeepTheirWords) {
  const struct {
    int code;
    const char* text;
  } cases[] = {{61, "DOS error 61 (disk full)"},
               {53, "DOS error 53 (file not found)"},
               {70, "DOS error 70 (locked or write-protected)"},
               {76, "DOS error 76 (path not found)"},
               {999, "DOS error 999"}};
  for (const auto& c : cases) EXPECT_EQ(common::DosErrorText(c.code), c.text);
}

}  // namespace
