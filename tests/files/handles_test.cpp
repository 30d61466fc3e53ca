// Sharing modes between handles, record and sequential I/O, and the error codes of the
// file calls.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>

#include "platform/virtual.h"
#include "support/temp_dir.h"

namespace platform {
namespace {

using testing_support::TempDir;

// Runs the file calls of DosFiles on real files in a temporary directory and checks both the DOS
// code returned and what is left behind: the handle variable, the file's content and LastError.
// The DenyModes and FileErrors tests build their own DosFiles and pass full host paths; the
// RecordTest cases use the one inside a virtual machine made over the directory, so bare names
// land there. Two tests fork, because they change a limit or the user id of the whole process.
std::span<const std::uint8_t> Bytes(std::string_view s) {
  return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
}

// Sharing is checked in both directions: the second open's access against what the first denies,
// and the second's own denial against the access the first already holds. Row 2 is of the latter
// kind: a plain reader is open, so asking to deny all fails. A reader does not stop kDenyWrite, as
// it holds no write access.
TEST(DenyModes, BetweenHandlesOfThisProgram) {
  const struct {
    Access firstAccess;
    Share firstShare;
    Access secondAccess;
    Share secondShare;
    int code;
  } cases[] = {
      {Access::kReadWrite, Share::kDenyAll, Access::kRead, Share::kDenyNone, doserr::kSharing},
      {Access::kRead, Share::kDenyNone, Access::kRead, Share::kDenyAll, doserr::kSharing},
      {Access::kRead, Share::kDenyWrite, Access::kRead, Share::kDenyNone, 0},
      {Access::kRead, Share::kDenyWrite, Access::kReadWrite, Share::kDenyNone, doserr::kSharing},
      {Access::kRead, Share::kDenyWrite, Access::kWrite, Share::kDenyNone, doserr::kSharing},
      {Access::kWrite, Share::kDenyRead, Access::kRead, Share::kDenyNone, doserr::kSharing},
      {Access::kWrite, Share::kDenyRead, Access::kWrite, Share::kDenyNone, 0},
      {Access::kReadWrite, Share::kDenyNone, Access::kRead, Share::kDenyWrite, doserr::kSharing},
      {Access::kRead, Share::kDenyNone, Access::kRead, Share::kDenyWrite, 0},
      {Access::kReadWrite, Share::kDenyNone, Access::kReadWrite, Share::kDenyNone, 0},
      {Access::kReadWrite, Share::kCompat, Access::kReadWrite, Share::kCompat, 0},
  };
  TempDir dir;
  dir.Write("f.dat", "data");
  for (const auto& c : cases) {
    SCOPED_TRACE(&c - cases);
    // Each row needs a fresh object, because the open at the end of the row is not closed. Row 2
    // leaves a deny-all handle behind, and row 3 could not open the file if that still counted.
    DosFiles files;
    int a = -1, b = -1;
    ASSERT_EQ(files.Open(dir.File("f.dat"), c.firstAccess, c.firstShare, a), 0);
    EXPECT_EQ(files.Open(dir.File("F.DAT"), c.secondAccess, c.secondShare, b), c.code);
    EXPECT_EQ(b == -1, c.code != 0);
    ASSERT_EQ(files.Close(a), 0);
    if (b != -1) files.Close(b);
    EXPECT_EQ(files.Open(dir.File("f.dat"), c.secondAccess, c.secondShare, b), 0);  // free once closed
  }
}

TEST(DenyModes, RefusedCreateLeavesTheFileAlone) {
  TempDir dir;
  dir.Write("f.dat", "data");
  DosFiles files;
  int a = -1, b = -1;
  ASSERT_EQ(files.Open(dir.File("f.dat"), Access::kRead, Share::kDenyAll, a), 0);
  // The code alone would not show a file emptied before the refusal, so the content is read back
  // too.
  EXPECT_EQ(files.Create(dir.File("f.dat"), b), doserr::kSharing);
  EXPECT_EQ(dir.Read("f.dat"), "data");
}

class RecordTest : public ::testing::Test {
 protected:
  // Members are initialised in the order declared below: dir must exist before the machine takes
  // its path, and vm before pf is bound to its platform. Reordering them breaks this.
  RecordTest() : vm(MakeVirtualMachine(dir.path())), pf(*vm.platform) {}
  TempDir dir;
  VirtualMachine vm;
  Platform& pf;
};

TEST_F(RecordTest, SequentialAccessKeepsAPositionPerHandle) {
  DosFiles& files = pf.files();
  int a = -1, b = -1;
  ASSERT_EQ(files.Create("LOG.TXT", a), 0);
  std::size_t n = 0;
  ASSERT_EQ(files.Write(a, Bytes("abc"), n), 0);
  ASSERT_EQ(files.Write(a, Bytes("def"), n), 0);
  ASSERT_EQ(files.Open("log.txt", Access::kRead, Share::kDenyNone, b), 0);
  std::array<std::uint8_t, 4> buf{};
  // The file holds abcdef. From position 1 the first read takes bcde and moves b to 5, so the next
  // finds a single byte and still returns 0, with the count in n.
  ASSERT_EQ(files.Seek(b, 1), 0);
  ASSERT_EQ(files.Read(b, buf, n), 0);
  EXPECT_EQ(std::string(buf.begin(), buf.end()), "bcde");
  ASSERT_EQ(files.Read(b, buf, n), 0);
  EXPECT_EQ(n, 1u);  // only "f" was left
  ASSERT_EQ(files.Truncate(a, 2), 0);
  ASSERT_EQ(files.Commit(a), 0);
  std::int64_t size = 0;
  ASSERT_EQ(files.SizeOf(b, size), 0);
  EXPECT_EQ(size, 2);
  ASSERT_EQ(files.SizeAtOpen(b, size), 0);
  EXPECT_EQ(size, 6);  // as b found the file
  EXPECT_EQ(files.SizeAtOpen(99, size), doserr::kBadFileName);
}

TEST_F(RecordTest, HandlesAreSmallAndReused) {
  DosFiles& files = pf.files();
  int a = -1, b = -1, c = -1;
  ASSERT_EQ(files.Create("A", a), 0);
  ASSERT_EQ(files.Create("B", b), 0);
  // Numbers start at 5, as DOS gives 0 to 4 to the standard devices. A freed number is handed out
  // again, so C gets 5 while B keeps 6.
  EXPECT_EQ(a, 5);
  EXPECT_EQ(b, 6);
  ASSERT_EQ(files.Close(a), 0);
  ASSERT_EQ(files.Create("C", c), 0);
  EXPECT_EQ(c, 5);
}

TEST_F(RecordTest, ErrorCodesOfTheFileCalls) {
  dir.Write("there.dat", "x");
  dir.Write("other.dat", "y");
  dir.MakeDir("sub");
  DosFiles& files = pf.files();
  int h = -1;
  ASSERT_EQ(files.Open("THERE.DAT", Access::kRead, Share::kDenyNone, h), 0);
  std::array<std::uint8_t, 1> buf{};
  std::size_t n = 0;
  std::vector<FindEntry> found;
  auto open = [&](const char* path) {
    int x;
    return files.Open(path, Access::kRead, Share::kDenyNone, x);
  };
  auto create = [&](const char* path) {
    int x;
    return files.Create(path, x);
  };
  const struct {
    const char* what;
    std::function<int()> call;
    int code;
  } cases[] = {
      {"open missing", [&] { return open("NONE.DAT"); }, doserr::kNotFound},
      {"open in missing dir", [&] { return open("NODIR\\A.DAT"); }, doserr::kPathMissing},
      {"unmapped drive", [&] { return create("Q:\\A.DAT"); }, doserr::kDeviceUnavailable},
      {"open a directory", [&] { return open("SUB"); }, doserr::kPathFileAccess},
      {"create over a directory", [&] { return create("SUB"); }, doserr::kPathFileAccess},
      {"bad handle", [&] { return files.ReadAt(99, 0, buf, n); }, doserr::kBadFileName},
      {"close bad handle", [&] { return files.Close(-1); }, doserr::kBadFileName},
      {"write read-only", [&] { return files.WriteAt(h, 0, Bytes("z"), n); }, doserr::kBadFileMode},
      {"negative offset", [&] { return files.ReadAt(h, -1, buf, n); }, doserr::kBadFileMode},
      {"lock nothing", [&] { return files.Lock(h, 0, 0); }, doserr::kBadFileMode},
      {"unlock unlocked", [&] { return files.Unlock(h, 0, 1); }, doserr::kPermissionDenied},
      {"rename onto a file", [&] { return files.Rename("THERE.DAT", "OTHER.DAT"); }, doserr::kAlreadyExists},
      {"rename missing", [&] { return files.Rename("NONE.DAT", "X.DAT"); }, doserr::kNotFound},
      {"delete missing", [&] { return files.Delete("NONE.DAT"); }, doserr::kNotFound},
      {"delete a directory", [&] { return files.Delete("SUB"); }, doserr::kPathFileAccess},
      {"make existing dir", [&] { return files.MakeDir("SUB"); }, doserr::kPathFileAccess},
      {"size of missing",
       [&] {
         std::int64_t s;
         return files.Size("NONE.DAT", s);
       },
       doserr::kNotFound},
      {"find nothing", [&] { return files.Find("*.XYZ", found); }, doserr::kNotFound},
      {"find in missing dir", [&] { return files.Find("NODIR\\*.*", found); }, doserr::kPathMissing},
      {"change to missing dir", [&] { return files.ChangeDir("NODIR"); }, doserr::kPathMissing},
      {"read ok", [&] { return files.ReadAt(h, 0, buf, n); }, 0},
  };
  // The calls run here, in table order, and LastError is asked right after each one, before
  // another call can change it. The last row succeeds after a failure, which shows that success
  // sets LastError back to 0.
  for (const auto& c : cases) {
    EXPECT_EQ(c.call(), c.code) << c.what;
    EXPECT_EQ(files.LastError(), c.code) << c.what;
  }
}

TEST_F(RecordTest, FileCallsByName) {
  DosFiles& files = pf.files();
  std::int64_t size = 0;
  int h = -1;
  EXPECT_FALSE(files.Exists("MVMON.T00"));
  EXPECT_EQ(files.Size("MVMON.T00", size), doserr::kNotFound);
  EXPECT_EQ(files.LastError(), doserr::kNotFound);
  ASSERT_EQ(files.Create("MVMON.T00", h), 0);
  ASSERT_EQ(files.Close(h), 0);
  EXPECT_TRUE(files.Exists("mvmon.t00"));
  EXPECT_EQ(files.Size("MVMON.T00", size), 0);
  EXPECT_EQ(size, 0);
  ASSERT_EQ(files.Rename("MVMON.T00", "MVMON.T01"), 0);
  // The target exists and the source is gone: the missing source is what gets reported, not
  // kAlreadyExists.
  EXPECT_EQ(files.Rename("MVMON.T00", "MVMON.T01"), doserr::kNotFound);
  EXPECT_EQ(files.Delete("mvmon.t01"), 0);
  EXPECT_EQ(files.LastError(), 0);
  EXPECT_EQ(files.Delete("MVMON.T01"), doserr::kNotFound);

  dir.Write("MVMON.CFG", "old");
  dir.Write("MVMON.NEW", "new");
  // Replace overwrites an existing target, where Rename refuses with kAlreadyExists.
  ASSERT_EQ(pf.files().Replace("MVMON.NEW", "MVMON.CFG"), 0);
  EXPECT_EQ(dir.Read("MVMON.CFG"), "new");
}

TEST(FileErrors, RunningOutOfHandlesIs67) {
  TempDir dir;
  dir.Write("f.dat", "x");
  const pid_t pid = fork();
  if (pid == 0) {
    const rlimit low{16, 16};
    setrlimit(RLIMIT_NOFILE, &low);
    DosFiles files;
    int h = -1, rc = 0;
    // No handle is closed, so with a limit of 16 the descriptors run out before 32 opens. By then
    // h has held good handles; the check for -1 means that a failing Open must reset it.
    for (int i = 0; i < 32 && rc == 0; ++i)
      rc = files.Open(dir.File("f.dat"), Access::kRead, Share::kDenyNone, h);
    _exit(rc == doserr::kTooManyFiles && h == -1 && files.LastError() == rc ? 0 : 1);
  }
  int status = -1;
  waitpid(pid, &status, 0);
  EXPECT_EQ(status, 0);
}

TEST(FileErrors, AFifoInTheWayDoesNotHang) {
  TempDir dir;
  ASSERT_EQ(mkfifo((dir.File("nodeinfo.dat")).c_str(), 0666), 0);
  DosFiles files;
  int h = -1;
  // Opening a FIFO for reading normally waits for a writer, and there is none yet, so Open has to
  // return without waiting.
  ASSERT_EQ(files.Open(dir.File("NODEINFO.DAT"), Access::kRead, Share::kDenyNone, h), 0);
  std::array<std::uint8_t, 4> buf{};
  std::size_t got = 0;
  EXPECT_NE(files.ReadAt(h, 0, buf, got), 0);
  // Without waiting, a FIFO can be opened for writing only while it has a reader. The handle from
  // the first open is still open, although h is overwritten here.
  EXPECT_EQ(files.Open(dir.File("NODEINFO.DAT"), Access::kWrite, Share::kDenyNone, h),
            0);  // a reader is there now
}

TEST(FileErrors, ReadOnlyFileRefusesWriteAccess) {
  TempDir dir;
  dir.Write("ro.dat", "x");
  chmod(dir.path().c_str(), 0755);
  chmod((dir.File("ro.dat")).c_str(), 0444);
  const pid_t pid = fork();
  if (pid == 0) {
    // Permission bits do not stop root, so the child gives up that identity for good, which the
    // test program itself could not afford. Exit code 77 tells the parent to skip instead of fail.
    if (geteuid() == 0 && setuid(65534) != 0) _exit(77);  // root may write anything
    DosFiles files;
    int h = -1;
    const bool refused =
        files.Open(dir.File("ro.dat"), Access::kReadWrite, Share::kDenyNone, h) == doserr::kPathFileAccess &&
        h == -1;
    _exit(refused && files.Open(dir.File("RO.DAT"), Access::kRead, Share::kDenyNone, h) == 0 ? 0 : 1);
  }
  int status = -1;
  waitpid(pid, &status, 0);
  if (WEXITSTATUS(status) == 77) GTEST_SKIP() << "cannot leave root";
  EXPECT_EQ(status, 0);
}

}  // namespace
}  // namespace platform
