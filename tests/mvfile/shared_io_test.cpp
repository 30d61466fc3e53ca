// Locked record access: waiting for another program's lock, the bounded retries and their
// failure reports, append mode and the chat records.
#include "MVFILE/shared_io.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>

#include "MVFILE/refresh.h"
#include "common/format.h"
#include "rig.h"

namespace mvfile {
namespace {

using mvfile_test::LoggedOn;
using mvfile_test::NodeFile;
using mvfile_test::Rig;
using mvfile_test::Time;

constexpr std::int64_t kRec = kNodeRecordLength;

// Another program holds the lock of record 3, writes into it and lets go after a while; the
// console's update waits for it and keeps what that program wrote.
TEST(UpdateNodeRecord, WaitsForAnotherProgramsLockAndKeepsItsWrite) {
  Rig rig(4, Time::kReal);
  rig.WriteNodeFile(NodeFile({{}, {}, {}, {}}));
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  const pid_t child = fork();
  if (child == 0) {
    const int fd = open(rig.NodeInfoHost().c_str(), O_RDWR);
    struct flock fl = {};
    fl.l_type = F_WRLCK;
    fl.l_start = 2 * kRec;
    fl.l_len = kRec;
    if (fd < 0 || fcntl(fd, F_OFD_SETLKW, &fl) != 0) _exit(1);
    const char mark = 'X';
    if (pwrite(fd, &mark, 1, 2 * kRec + 200) != 1) _exit(2);
    if (write(ready[1], &mark, 1) != 1) _exit(3);
    usleep(300'000);
    fl.l_type = F_UNLCK;
    fcntl(fd, F_OFD_SETLK, &fl);
    _exit(0);
  }
  char c;
  ASSERT_EQ(read(ready[0], &c, 1), 1);
  const auto start = std::chrono::steady_clock::now();
  const int rc = UpdateNodeRecord(*rig.con, 3, [](RecordSpan r) { PutNodeFlag(r, kFlagNextDown, true); });
  const double waited = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  int status = 0;
  waitpid(child, &status, 0);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_EQ(rc, 0);
  EXPECT_GE(waited, 0.2);
  const RecordBytes r = rig.FileRecord(3);
  EXPECT_EQ(r[200], 'X');
  EXPECT_TRUE(GetNodeFlag(r, kFlagNextDown));
  EXPECT_EQ(rig.Screen(2, 60, 7), "       ");
  EXPECT_EQ(rig.Log(), "");
}

// Another program holding a write lock of some bytes of a file (an open file description
// lock, as a DOS node's) until the object goes.
class OtherProgramLock {
 public:
  OtherProgramLock(const std::string& path, std::int64_t start, std::int64_t length) {
    int ready[2], release[2];
    if (pipe(ready) != 0 || pipe(release) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
      close(ready[0]);
      close(release[1]);
      const int fd = open(path.c_str(), O_RDWR);
      struct flock fl = {};
      fl.l_type = F_WRLCK;
      fl.l_start = start;
      fl.l_len = length;
      const char ok = fd >= 0 && fcntl(fd, F_OFD_SETLK, &fl) == 0 ? 'y' : 'n';
      char c;
      if (write(ready[1], &ok, 1) == 1) (void)!read(release[0], &c, 1);  // until let go, or the test ends
      _exit(0);
    }
    close(ready[1]);
    close(release[0]);
    release_ = release[1];
    char ok = 'n';
    locked_ = read(ready[0], &ok, 1) == 1 && ok == 'y';
    close(ready[0]);
  }
  ~OtherProgramLock() {
    if (pid_ <= 0) return;
    close(release_);
    waitpid(pid_, nullptr, 0);
  }
  bool locked() const { return locked_; }

 private:
  pid_t pid_ = -1;
  int release_ = -1;
  bool locked_ = false;
};

// One byte locked by another program at the edges of record 3 (node 2): the console's lock
// of that record covers exactly its 238 bytes, so the first and the last byte hold it up
// and the bytes just outside (the neighbours' records) do not.
struct EdgeLock {
  const char* where;
  std::int64_t start;
  int heldNode;  // the node whose record holds the byte
};
constexpr std::int64_t kRecord3 = 2 * kRec;
constexpr EdgeLock kEdgeLocks[] = {
    {"first byte", kRecord3, 2},
    {"last byte", kRecord3 + kRec - 1, 2},
    {"byte before", kRecord3 - 1, 1},
    {"byte after", kRecord3 + kRec, 3},
};

TEST(UpdateNodeRecord, WaitsForALockOfAnyOneByteOfTheRecordAndNoOther) {
  for (const EdgeLock& e : kEdgeLocks) {
    SCOPED_TRACE(e.where);
    Rig rig;
    rig.WriteNodeFile(NodeFile({{}, {}, {}, {}}));
    const RecordBytes before = rig.FileRecord(3);
    const OtherProgramLock lock(rig.NodeInfoHost(), e.start, 1);
    ASSERT_TRUE(lock.locked());
    const double start = rig.clock->SecondsSinceMidnight();
    const int rc = UpdateNodeRecord(*rig.con, 3, [](RecordSpan r) { PutNodeFlag(r, kFlagNextDown, true); });
    const double waited = rig.clock->SecondsSinceMidnight() - start;
    if (e.heldNode == 2) {
      EXPECT_EQ(rc, platform::doserr::kPermissionDenied);
      EXPECT_GE(waited, kLockRetryLimit);
      EXPECT_EQ(rig.FileRecord(3), before);
      EXPECT_EQ(rig.LogLines("FILE LOCK FAILED, FILE=C:\\NODEINFO.DAT RECORD= 3"), 1);
      EXPECT_EQ(rig.Screen(2, 60, 7), "UPDFAIL");
    } else {
      EXPECT_EQ(rc, 0);
      EXPECT_LT(waited, 0.01);
      EXPECT_TRUE(GetNodeFlag(rig.FileRecord(3), kFlagNextDown));
      EXPECT_EQ(rig.Log(), "");
    }
  }
}

TEST(RefreshNodeInfo, ReadsEachRecordUnderALockOfExactlyItsBytes) {
  for (const EdgeLock& e : kEdgeLocks) {
    SCOPED_TRACE(e.where);
    Rig rig(3);
    rig.WriteNodeFile(NodeFile({LoggedOn("ONE"), LoggedOn("TWO"), LoggedOn("THREE")}));
    RefreshNodeInfo(*rig.con);
    rig.WriteNodeFile(NodeFile({LoggedOn("ONE AGAIN"), LoggedOn("TWO AGAIN"), LoggedOn("THREE AGAIN")}));
    const OtherProgramLock lock(rig.NodeInfoHost(), e.start, 1);
    ASSERT_TRUE(lock.locked());
    RefreshNodeInfo(*rig.con);
    // A record the pass could not lock keeps what the first pass read.
    const char* names[] = {"ONE", "TWO", "THREE"};
    for (int n = 1; n <= 3; ++n) {
      const std::string name = names[n - 1] + std::string(n == e.heldNode ? "" : " AGAIN");
      EXPECT_EQ(rig.con->nodes[n].callerName, common::Pad(name, 25)) << n;
    }
  }
}

TEST(UpdateNodeRecord, GivesUpOnALockHeldForFiveSeconds) {
  Rig rig;
  rig.WriteNodeFile(NodeFile({{}, {}}));
  const RecordBytes before = rig.FileRecord(2);
  rig.HoldLock("C:\\NODEINFO.DAT", kRec, kRec);
  const double start = rig.clock->SecondsSinceMidnight();
  bool changed = false;
  const int rc = UpdateNodeRecord(*rig.con, 2, [&](RecordSpan) { changed = true; });
  EXPECT_EQ(rc, platform::doserr::kPermissionDenied);
  EXPECT_FALSE(changed);
  const double waited = rig.clock->SecondsSinceMidnight() - start;
  EXPECT_GE(waited, kLockRetryLimit);
  EXPECT_LT(waited, kLockRetryLimit + 1.5);  // and the one-second failure wait
  EXPECT_EQ(rig.FileRecord(2), before);
  EXPECT_EQ(rig.LogLines("FILE LOCK FAILED, FILE=C:\\NODEINFO.DAT RECORD= 2 ERROR= 70"), 1);
  EXPECT_EQ(rig.Screen(2, 60, 7), "UPDFAIL");
}

TEST(UpdateNodeRecord, OpenFailingForFiveSecondsIsLoggedAndShown) {
  Rig rig;
  const double start = rig.clock->SecondsSinceMidnight();
  const int rc = UpdateNodeRecord(*rig.con, 2, [](RecordSpan) {});
  EXPECT_EQ(rc, platform::doserr::kNotFound);
  const double waited = rig.clock->SecondsSinceMidnight() - start;
  EXPECT_GE(waited, kOpenRetryLimit + 1.0);  // the retries, then the failure wait
  EXPECT_LT(waited, kOpenRetryLimit + 1.5);
  EXPECT_EQ(rig.LogLines(" FILE OPEN FAILED, FILE=C:\\NODEINFO.DAT HANDLE=-1 ERROR= 53\r\n"), 1);
  EXPECT_EQ(rig.Screen(2, 60, 7), "UPDFAIL");
  EXPECT_FALSE(std::filesystem::exists(rig.NodeInfoHost()));
}

TEST(UpdateNodeRecord, OpenLimitEndsWhenTheClockWrapsAtMidnight) {
  Rig rig;
  rig.clock->Set({2026, 12, 22}, platform::kSecondsPerDay - 0.015);
  UpdateNodeRecord(*rig.con, 2, [](RecordSpan) {});
  // Past midnight the difference from the start is almost a day: the retries stop at once.
  EXPECT_LT(rig.clock->SecondsSinceMidnight(), 1.2);
  EXPECT_EQ(rig.LogLines("FILE OPEN FAILED"), 1);
}

TEST(UpdateNodeRecord, ARecordThatCannotBeReadWholeIsNotWritten) {
  Rig rig;
  rig.WriteNodeFile(NodeFile({{}, {}}));
  std::filesystem::resize_file(rig.NodeInfoHost(), 3 * mvfile::kNodeRecordLength - 100);  // record 3 torn
  const auto size = std::filesystem::file_size(rig.NodeInfoHost());
  bool changed = false;
  EXPECT_EQ(UpdateNodeRecord(*rig.con, 3, [&](RecordSpan) { changed = true; }), platform::doserr::kShortRead);
  EXPECT_FALSE(changed);
  EXPECT_EQ(std::filesystem::file_size(rig.NodeInfoHost()), size);
  EXPECT_EQ(rig.LogLines("FILE READ FAILED, FILE=C:\\NODEINFO.DAT RECORD= 3 ERROR= 62"), 1);
  EXPECT_EQ(rig.Screen(2, 60, 7), "UPDFAIL");
}

// MAXNODE above the nodes the BBS has: their records are not there, and a flag for them is
// dropped at once, silently, instead of stalling every refresh pass.
TEST(UpdateNodeRecord, ARecordPastTheEndIsSkippedQuietly) {
  Rig rig;
  rig.WriteNodeFile(NodeFile({{}, {}}));
  const auto size = std::filesystem::file_size(rig.NodeInfoHost());
  const double start = rig.pf->clock().SecondsSinceMidnight();
  bool changed = false;
  EXPECT_EQ(UpdateNodeRecord(*rig.con, 7, [&](RecordSpan) { changed = true; }), platform::doserr::kShortRead);
  EXPECT_FALSE(changed);
  EXPECT_EQ(std::filesystem::file_size(rig.NodeInfoHost()), size);
  EXPECT_EQ(rig.Log(), "");
  EXPECT_EQ(rig.Screen(2, 60, 7), "       ");
  EXPECT_LT(rig.pf->clock().SecondsSinceMidnight() - start, 0.1);
}

// Another writer holds the lock of the record after the end and appends it; on the next try
// the console's append goes after that record instead of over it.
class AppendAfterOtherWriter : public ::testing::Test {
 protected:
  AppendAfterOtherWriter() {
    rig.dir.Write("CHAT.001", std::string(3 * kChatRecordLength, 'a'));
    other = rig.HoldLock("C:\\CHAT.001", 3 * kChatRecordLength, kChatRecordLength);
    mine = rig.OpenFile("C:\\CHAT.001");
    rig.terminal->onWait = [this] {
      if (released) return;
      const std::string line(kChatRecordLength, 'b');
      std::size_t put = 0;
      rig.pf->files().WriteAt(other, 3 * kChatRecordLength,
                              {reinterpret_cast<const std::uint8_t*>(line.data()), line.size()}, put);
      rig.pf->files().Unlock(other, 3 * kChatRecordLength, kChatRecordLength);
      released = true;
    };
  }
  void ExpectFileEnds() {
    EXPECT_TRUE(released);
    const std::string bytes = rig.dir.Read("CHAT.001");
    ASSERT_EQ(bytes.size(), 5u * kChatRecordLength);
    EXPECT_EQ(bytes.substr(3 * kChatRecordLength, kChatRecordLength), std::string(kChatRecordLength, 'b'));
    EXPECT_EQ(bytes.substr(4 * kChatRecordLength, 5), "mine ");
  }
  Rig rig;
  int other = -1, mine = -1;
  bool released = false;
};

TEST_F(AppendAfterOtherWriter, SharedRecordIOMovesToTheNewEnd) {
  std::string line = "mine" + std::string(kChatRecordLength - 4, ' ');
  std::int32_t recno = 4;
  EXPECT_EQ(SharedRecordIO(*rig.con, "C:\\CHAT.001", mine,
                           {reinterpret_cast<std::uint8_t*>(line.data()), line.size()}, recno, kModeAppend),
            0);
  EXPECT_EQ(recno, 5);
  ExpectFileEnds();
}

TEST_F(AppendAfterOtherWriter, ChatRecordAccessMovesToTheNewEnd) {
  std::string text = "mine";
  std::int32_t recno = 0, count = 0;
  EXPECT_EQ(ChatRecordAccess(*rig.con, mine, text, recno, kModeAppend, &count), 0);
  EXPECT_EQ(recno, 5);
  EXPECT_EQ(count, 5);
  ExpectFileEnds();
  EXPECT_EQ(rig.LogLines("FILE READ/WRITE FAILED,  ERROR= 70 ON LINE  2"), 1);  // the one refusal
}

TEST(ChatRecordAccess, GivesUpAfterElevenAttempts) {
  Rig rig;
  rig.dir.Write("CHAT.GRP", std::string(2 * kChatRecordLength, 'a'));
  rig.HoldLock("C:\\CHAT.GRP", kChatRecordLength, kChatRecordLength);
  const int mine = rig.OpenFile("C:\\CHAT.GRP");
  std::string text = "keep";
  std::int32_t recno = 2;
  EXPECT_EQ(ChatRecordAccess(*rig.con, mine, text, recno, kModeRead), platform::doserr::kPermissionDenied);
  EXPECT_EQ(text, "keep");
  EXPECT_EQ(rig.LogLines("FILE READ/WRITE FAILED,  ERROR= 70 ON LINE  2\r\n"), kChatAttempts);
  EXPECT_EQ(rig.Screen(2, 60, 7), "UpdFAIL");
}

TEST(ChatRecordAccess, ReadFitsTheRecordToTheTextsLength) {
  Rig rig;
  rig.dir.Write("CHAT.002", std::string(kChatRecordLength, 'x') + "0123456789" + std::string(68, 'y'));
  const int h = rig.OpenFile("C:\\CHAT.002");
  std::string shorter(4, ' '), longer(100, '-');
  std::int32_t recno = 2;
  EXPECT_EQ(ChatRecordAccess(*rig.con, h, shorter, recno, kModeRead), 0);
  EXPECT_EQ(shorter, "0123");
  EXPECT_EQ(ChatRecordAccess(*rig.con, h, longer, recno, kModeRead), 0);
  EXPECT_EQ(longer, "0123456789" + std::string(68, 'y') + std::string(22, ' '));
  // A written record is the text cut or padded to 78.
  std::string line(90, 'z');
  recno = 1;
  EXPECT_EQ(ChatRecordAccess(*rig.con, h, line, recno, kModeWrite), 0);
  EXPECT_EQ(rig.dir.Read("CHAT.002").substr(0, kChatRecordLength + 1),
            std::string(kChatRecordLength, 'z') + "0");
}

TEST(ProbeFileSharing, LocksTheProbeFileAndRemovesItWithoutASync) {
  Rig rig;
  const std::uint64_t syncs = rig.con->pf.files().Commits();
  ProbeFileSharing(*rig.con);
  EXPECT_EQ(rig.con->pf.files().Commits(), syncs) << "a file deleted at once needs no sync";
  EXPECT_FALSE(std::filesystem::exists(rig.dir.File("MVMON.T00")));
  EXPECT_TRUE(rig.speaker->played.empty());
  EXPECT_EQ(rig.Log(), "");
}

}  // namespace
}  // namespace mvfile
