// Byte-range locks between handles of one program and between programs.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <functional>

#include "platform/files.h"
#include "support/temp_dir.h"

namespace platform {
namespace {

using testing_support::TempDir;

// Checks that byte-range locks taken through DosFiles keep out other handles in the same process
// and other processes, and that errno values become the expected doserr codes. The fixture holds
// one DosFiles in the test process, while forked children build their own and report back by exit
// code or pipe. A child's locks end with the child, so a successful probe leaves nothing held for
// the next step. The two table tests at the end use no files.
constexpr std::int64_t kRecord = 238;

// Runs fn in a child process with its own file services and returns its result (the exit
// code), so that a lock is seen from another program as a node would see it.
int InChild(const std::function<int(DosFiles&)>& fn) {
  const pid_t pid = fork();
  if (pid == 0) {
    DosFiles files;
    // _exit ends the child without running destructors or flushing inherited buffers; returning
    // would run the rest of the test in a second process. Only the low 8 bits of the result reach
    // the parent.
    _exit(fn(files));
  }
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The lock is left for the child's exit to release. A failed open returns 100 + rc, so an rc of 5
// gives 105 and cannot pass for a refused lock.
int LockFromChild(const std::string& path, Access access, std::int64_t offset) {
  return InChild([&](DosFiles& files) {
    int h = -1;
    if (const int rc = files.Open(path, access, Share::kDenyNone, h)) return 100 + rc;
    return files.Lock(h, offset, kRecord);
  });
}

class LockTest : public ::testing::Test {
 protected:
  LockTest() : path(dir.File("nodeinfo.dat")) { dir.Write("nodeinfo.dat", std::string(3 * kRecord, ' ')); }
  int OpenRw() {
    int h = -1;
    EXPECT_EQ(files.Open(path, Access::kReadWrite, Share::kDenyNone, h), 0);
    return h;
  }
  // Declared before path, whose initializer calls dir.File, and before files, so files is
  // destroyed while the directory still exists.
  TempDir dir;
  std::string path;
  DosFiles files;
};

TEST_F(LockTest, SecondHandleIsRefusedWhileTheFirstHolds) {
  const int a = OpenRw(), b = OpenRw();
  ASSERT_EQ(files.Lock(a, kRecord, kRecord), 0);
  // Classic POSIX record locks belong to the process and would let b through, so exclusion cannot
  // rest on them alone.
  EXPECT_EQ(files.Lock(b, kRecord, kRecord), doserr::kPermissionDenied);
  EXPECT_EQ(files.LastError(), doserr::kPermissionDenied);
  EXPECT_EQ(files.Lock(b, kRecord + 10, 1), doserr::kPermissionDenied);   // any overlap
  EXPECT_EQ(files.Lock(a, kRecord, kRecord), doserr::kPermissionDenied);  // a region is locked once
  EXPECT_EQ(files.Lock(b, 0, kRecord), 0);                                // the neighbour is free
  EXPECT_EQ(files.Lock(b, 2 * kRecord, kRecord), 0);
  EXPECT_EQ(files.Unlock(b, kRecord, kRecord), doserr::kPermissionDenied);  // not b's lock
  EXPECT_EQ(files.Unlock(a, kRecord, 10), doserr::kPermissionDenied);       // not exactly the range
  EXPECT_EQ(files.Unlock(a, kRecord, kRecord), 0);
  EXPECT_EQ(files.Lock(b, kRecord, kRecord), 0);
}

TEST_F(LockTest, AnotherProgramIsRefusedUntilTheUnlock) {
  const int a = OpenRw();
  ASSERT_EQ(files.Lock(a, kRecord, kRecord), 0);
  EXPECT_EQ(LockFromChild(path, Access::kReadWrite, kRecord), doserr::kPermissionDenied);
  EXPECT_EQ(LockFromChild(path, Access::kReadWrite, 0), 0);
  ASSERT_EQ(files.Unlock(a, kRecord, kRecord), 0);
  EXPECT_EQ(LockFromChild(path, Access::kReadWrite, kRecord), 0);
}

// With classic POSIX record locks, closing any descriptor of a file drops the process's locks on
// it, so closing b would free a's range.
TEST_F(LockTest, ClosingAnotherHandleOfTheFileKeepsTheLock) {
  const int a = OpenRw(), b = OpenRw();
  ASSERT_EQ(files.Lock(a, 0, kRecord), 0);
  ASSERT_EQ(files.Close(b), 0);
  EXPECT_EQ(LockFromChild(path, Access::kReadWrite, 0), doserr::kPermissionDenied);
  ASSERT_EQ(files.Close(a), 0);  // closing the holder frees it
  EXPECT_EQ(LockFromChild(path, Access::kReadWrite, 0), 0);
}

// fcntl grants an exclusive lock only on a descriptor open for writing, yet a lock through a
// read-only handle must still refuse writers in both processes.
TEST_F(LockTest, ReadOnlyHandleLockExcludesWriters) {
  int r = -1;
  ASSERT_EQ(files.Open(path, Access::kRead, Share::kDenyNone, r), 0);
  ASSERT_EQ(files.Lock(r, 0, kRecord), 0);
  EXPECT_EQ(LockFromChild(path, Access::kReadWrite, 0), doserr::kPermissionDenied);
  EXPECT_EQ(LockFromChild(path, Access::kWrite, 0), doserr::kPermissionDenied);
  EXPECT_EQ(files.Lock(OpenRw(), 0, kRecord), doserr::kPermissionDenied);
}

TEST_F(LockTest, ChildHoldingALockRefusesUs) {
  int ready[2], done[2];
  ASSERT_EQ(pipe(ready), 0);
  ASSERT_EQ(pipe(done), 0);
  const pid_t pid = fork();
  if (pid == 0) {
    DosFiles child;
    int h = -1;
    char c = child.Open(path, Access::kReadWrite, Share::kDenyNone, h) == 0 && child.Lock(h, 0, kRecord) == 0;
    (void)!write(ready[1], &c, 1);
    (void)!read(done[0], &c, 1);
    _exit(0);
  }
  char ok = 0;
  // Blocks until the child has tried its lock, so the checks below cannot run too early. The child
  // then waits on the done pipe, still holding it.
  ASSERT_EQ(read(ready[0], &ok, 1), 1);
  ASSERT_TRUE(ok);
  const int a = OpenRw();
  EXPECT_EQ(files.Lock(a, 0, kRecord), doserr::kPermissionDenied);
  EXPECT_EQ(files.Lock(a, kRecord, kRecord), 0);
  (void)!write(done[1], &ok, 1);
  // The child exits without unlocking, so its end must be awaited before the range can be expected
  // free.
  waitpid(pid, nullptr, 0);
  EXPECT_EQ(files.Lock(a, 0, kRecord), 0);  // the child's end released it
  for (int fd : {ready[0], ready[1], done[0], done[1]}) close(fd);
}

TEST(LockErrors, HostErrorsMapToRefusedOrNoFileSharing) {
  const struct {
    int err, code;
  } cases[] = {
      {EAGAIN, doserr::kPermissionDenied},
      {EACCES, doserr::kPermissionDenied},
      {ENOLCK, doserr::kNoFileSharing},
      {EINVAL, doserr::kNoFileSharing},
      {ENOSYS, doserr::kNoFileSharing},
      {EOPNOTSUPP, doserr::kNoFileSharing},
      {EIO, doserr::kDeviceIo},
  };
  for (const auto& c : cases) EXPECT_EQ(LockErrorFromErrno(c.err), c.code) << c.err;
}

// These codes differ from the lock mapping: EACCES is kPathFileAccess here but kPermissionDenied
// in LockErrorFromErrno, so the two functions are not interchangeable.
TEST(FileErrors, HostErrorsMapToTheCodesOfTheFileCalls) {
  const struct {
    int err, code;
  } cases[] = {
      {ENOENT, doserr::kNotFound},          {ENOTDIR, doserr::kPathMissing},
      {EACCES, doserr::kPathFileAccess},    {EPERM, doserr::kPathFileAccess},
      {EROFS, doserr::kPermissionDenied},   {EEXIST, doserr::kAlreadyExists},
      {EMFILE, doserr::kTooManyFiles},      {ENOSPC, doserr::kShortWrite},
      {ENAMETOOLONG, doserr::kBadFileName}, {EIO, doserr::kDeviceIo},
      {ENXIO, doserr::kDeviceUnavailable},  {EHOSTDOWN, doserr::kDeviceIo},
  };
  for (const auto& c : cases) EXPECT_EQ(ErrorFromErrno(c.err), c.code) << c.err;
}

}  // namespace
}  // namespace platform
