// DOS paths to host paths: drive map, case-blind components, relative and absolute paths.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <ctime>
#include <filesystem>

#include "platform/files.h"
#include "support/temp_dir.h"

namespace platform {
namespace {

using testing_support::TempDir;

// Checks how DosFiles turns DOS-style paths, with drive letters, either slash and any letter case,
// into the host path that exists, or into a DOS error code. The ResolveTest fixture lays out a
// small tree under two mapped drives; its tests change the directory, drive, map or the tree
// itself between calls and look at the answers through Resolve, Exists or a file's first byte.
// Together with the folder listing test they make sure that remembered results are dropped once
// they no longer hold. The last tests cover the drive map's text form.
std::string Upper(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::toupper(c); });
  return s;
}

class ResolveTest : public ::testing::Test {
 protected:
  ResolveTest() {
    dir.Write("bbs/nodeinfo.dat", "x");
    dir.Write("bbs/Chat/chat.001", "x");
    dir.Write("bbs/DATA.DAT", "1");
    dir.Write("bbs/Data.dat", "2");
    dir.Write("bbs/data.dat", "3");
    dir.Write("other/file", "x");
    DriveMap map;
    map.roots['C'] = dir.File("bbs");
    map.roots['D'] = dir.File("other/");
    files.SetDriveMap(map);
  }
  TempDir dir;
  DosFiles files;
};

// A folder that has not changed for a while is listed once for the names it lacks; a change
// of its entries is seen at once, and a folder that changed just now is listed every time, as
// a second change in the same tick of its clock would not show.
TEST(FolderListing, KeptWhileTheFolderStaysAsItWas) {
  TempDir dir;
  dir.Write("quiet/node1.dat", "x");
  const std::string quiet = dir.File("quiet");
  const timespec old[2] = {{std::time(nullptr) - 60, 0}, {std::time(nullptr) - 60, 0}};
  // Adding the file above set the folder's time to now, so the time is put back a minute only
  // afterwards; with a fresh time the folder would be listed at every miss.
  ASSERT_EQ(utimensat(AT_FDCWD, quiet.c_str(), old, 0), 0);
  DosFiles files;
  EXPECT_FALSE(files.Exists(quiet + "/MISSING.DAT"));
  // The first miss has listed the folder already, so the five that follow must leave the count as
  // it is.
  const std::uint64_t reads = files.DirectoryReads();
  for (int i = 0; i < 5; ++i) EXPECT_FALSE(files.Exists(quiet + "/MISSING.DAT"));
  EXPECT_EQ(files.DirectoryReads(), reads);
  dir.Write("quiet/missing.dat", "x");
  EXPECT_TRUE(files.Exists(quiet + "/MISSING.DAT"));
  std::filesystem::remove(dir.File("quiet/missing.dat"));
  EXPECT_FALSE(files.Exists(quiet + "/MISSING.DAT"));

  dir.Write("busy/a.dat", "x");
  const std::string busy = dir.File("busy");
  EXPECT_FALSE(files.Exists(busy + "/B.DAT"));
  dir.Write("busy/b.dat", "x");  // most likely in the same tick as a.dat
  EXPECT_TRUE(files.Exists(busy + "/B.DAT"));
  const std::uint64_t before = files.DirectoryReads();
  EXPECT_FALSE(files.Exists(busy + "/C.DAT"));
  EXPECT_FALSE(files.Exists(busy + "/C.DAT"));
  EXPECT_EQ(files.DirectoryReads(), before + 2);
}

// Only the last name may be missing: C:\NEW.DAT comes back as written, while C:\NOPE\X.DAT gives
// kPathMissing, and so does a file used as a folder. No entry is spelled dAtA.DaT; capitals sort
// before small letters, so DATA.DAT is taken ahead of Data.dat and data.dat.
TEST_F(ResolveTest, TableOfPaths) {
  struct Case {
    const char* dos;
    int code;
    const char* host;  // below the temp dir, when code is 0
  } const cases[] = {
      {"C:\\NODEINFO.DAT", 0, "bbs/nodeinfo.dat"},
      {"c:/chat/CHAT.001", 0, "bbs/Chat/chat.001"},
      {"C:\\CHAT\\\\.\\CHAT.001", 0, "bbs/Chat/chat.001"},
      {"C:\\CHAT\\..\\NODEINFO.DAT", 0, "bbs/nodeinfo.dat"},
      {"C:\\..\\..\\..\\NODEINFO.DAT", 0, "bbs/nodeinfo.dat"},  // never above the drive's root
      {"C:\\NEW.DAT", 0, "bbs/NEW.DAT"},                        // may be created
      {"C:\\CHAT\\", 0, "bbs/Chat"},
      {"C:\\DATA.DAT", 0, "bbs/DATA.DAT"},  // exact wins
      {"C:\\data.dat", 0, "bbs/data.dat"},
      {"C:\\Data.dat", 0, "bbs/Data.dat"},
      {"C:\\dAtA.DaT", 0, "bbs/DATA.DAT"},  // else the first in sorted order
      {"D:FILE", 0, "other/file"},
      {"d:\\FILE", 0, "other/file"},
      {"C:\\NOPE\\X.DAT", doserr::kPathMissing, nullptr},
      {"C:\\NODEINFO.DAT\\X", doserr::kPathMissing, nullptr},
      {"E:\\X", doserr::kDeviceUnavailable, nullptr},
      {"", doserr::kBadFileName, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dos);
    std::string host;
    EXPECT_EQ(files.Resolve(c.dos, host), c.code);
    EXPECT_EQ(files.LastError(), c.code);
    if (c.code == 0) {
      EXPECT_EQ(host, dir.File(c.host));
    }
  }
}

TEST_F(ResolveTest, UpperCasedHostPathFindsLowerCaseDirectories) {
  std::string host;
  // Upper also changes the temporary directory's own path, which lies above the mapped roots, so
  // the components of a host path must be matched without regard to case there too.
  ASSERT_EQ(files.Resolve(Upper(dir.File("bbs/chat/chat.001")), host), 0);
  EXPECT_EQ(host, dir.File("bbs/Chat/chat.001"));
  ASSERT_EQ(files.Resolve(Upper(dir.File("BBS\\NODEINFO.DAT")), host), 0);
  EXPECT_EQ(host, dir.File("bbs/nodeinfo.dat"));
  EXPECT_TRUE(files.Exists(Upper(dir.File("bbs/nodeinfo.dat"))));
  EXPECT_EQ(files.Resolve(Upper(dir.File("nodir/x")), host), doserr::kPathMissing);
}

TEST_F(ResolveTest, FollowsARenameToAnotherCase) {
  std::string host;
  ASSERT_EQ(files.Resolve("C:\\NODEINFO.DAT", host), 0);
  EXPECT_EQ(host, dir.File("bbs/nodeinfo.dat"));
  std::filesystem::rename(dir.File("bbs/nodeinfo.dat"), dir.File("bbs/NodeInfo.dat"));
  ASSERT_EQ(files.Resolve("C:\\NODEINFO.DAT", host), 0);
  EXPECT_EQ(host, dir.File("bbs/NodeInfo.dat"));
  dir.Write("bbs/NODEINFO.DAT", "");
  ASSERT_EQ(files.Resolve("C:\\NODEINFO.DAT", host), 0);  // as written wins at once
  EXPECT_EQ(host, dir.File("bbs/NODEINFO.DAT"));
}

TEST_F(ResolveTest, RelativePathsFollowTheOwnCurrentDirectory) {
  const std::string processDir = files.CurrentDir();
  ASSERT_EQ(files.ChangeDir("C:\\CHAT"), 0);  // the current drive is not C: yet
  EXPECT_EQ(files.CurrentDir(), processDir);
  std::string host;
  ASSERT_EQ(files.Resolve("C:CHAT.001", host), 0);  // drive C's own directory
  EXPECT_EQ(host, dir.File("bbs/Chat/chat.001"));

  ASSERT_EQ(files.ChangeDrive('c'), 0);
  EXPECT_EQ(files.CurrentDir(), dir.File("bbs/Chat"));
  ASSERT_EQ(files.Resolve("CHAT.001", host), 0);
  EXPECT_EQ(host, dir.File("bbs/Chat/chat.001"));
  // From C:\CHAT the first .. reaches the drive's root and the other two stay there, so the limit
  // holds for relative paths as well.
  ASSERT_EQ(files.Resolve("..\\..\\..\\NODEINFO.DAT", host), 0);
  EXPECT_EQ(host, dir.File("bbs/nodeinfo.dat"));

  ASSERT_EQ(files.ChangeDrive('D'), 0);
  EXPECT_EQ(files.CurrentDir(), dir.File("other"));
  ASSERT_EQ(files.ChangeDrive('C'), 0);
  EXPECT_EQ(files.CurrentDir(), dir.File("bbs/Chat"));  // each drive keeps its directory

  ASSERT_EQ(files.ChangeDir(dir.path()), 0);  // a host directory outside every drive
  ASSERT_EQ(files.Resolve("BBS\\CHAT", host), 0);
  EXPECT_EQ(host, dir.File("bbs/Chat"));
  EXPECT_EQ(files.ChangeDir("NOSUCH"), doserr::kPathMissing);
  EXPECT_EQ(files.ChangeDir("BBS\\NODEINFO.DAT"), doserr::kPathMissing);
  EXPECT_EQ(files.ChangeDrive('Q'), doserr::kDeviceUnavailable);
  EXPECT_EQ(files.CurrentDir(), dir.path());
}

// A file opened once opens again by the host path found then; a file gone, another working
// directory or another drive map is looked for afresh.
TEST_F(ResolveTest, OpenAgainUsesThePathFoundWhileItHolds) {
  // Opens, reads and closes in one go, so no handle is left to affect the next open. got is 0 or 1
  // and serves as the string's length: an empty file gives an empty string, which differs from the
  // "none" of a failed open.
  const auto firstByte = [this](std::string_view path) {
    int handle = -1;
    if (files.Open(path, Access::kRead, Share::kDenyNone, handle) != 0) return std::string("none");
    std::array<std::uint8_t, 1> byte{};
    std::size_t got = 0;
    files.ReadAt(handle, 0, byte, got);
    files.Close(handle);
    return std::string(got, static_cast<char>(byte[0]));
  };
  dir.Write("bbs/Chat/nodeinfo.dat", "c");
  dir.Write("other/nodeinfo.dat", "o");
  EXPECT_EQ(firstByte("C:\\NODEINFO.DAT"), "x");
  std::filesystem::rename(dir.File("bbs/nodeinfo.dat"), dir.File("bbs/NodeInfo.dat"));
  EXPECT_EQ(firstByte("C:\\NODEINFO.DAT"), "x");  // followed to its other case
  std::filesystem::remove(dir.File("bbs/NodeInfo.dat"));
  EXPECT_EQ(firstByte("C:\\NODEINFO.DAT"), "none");
  // The failed open just before must not be remembered: the same name is back with other content.
  dir.Write("bbs/nodeinfo.dat", "n");
  EXPECT_EQ(firstByte("C:\\NODEINFO.DAT"), "n");

  // One relative name means two files here, n in bbs and c in Chat, so a path remembered by name
  // alone would give the wrong one after ChangeDir.
  ASSERT_EQ(files.ChangeDir(dir.File("bbs")), 0);
  EXPECT_EQ(firstByte("NODEINFO.DAT"), "n");
  ASSERT_EQ(files.ChangeDir("CHAT"), 0);
  EXPECT_EQ(firstByte("NODEINFO.DAT"), "c");
  ASSERT_EQ(files.ChangeDir(dir.File("bbs")), 0);
  EXPECT_EQ(firstByte("NODEINFO.DAT"), "n");
  DriveMap map;
  map.roots['C'] = dir.File("other");
  // Filling the map changes nothing yet; the drive moves only with SetDriveMap.
  EXPECT_EQ(firstByte("C:\\NODEINFO.DAT"), "n");
  files.SetDriveMap(map);
  EXPECT_EQ(firstByte("C:\\NODEINFO.DAT"), "o");
}

TEST(DriveMapParse, ReadsBothFormsAndComments) {
  DriveMap map;
  std::string error;
  ASSERT_TRUE(map.Parse("; drives\r\nC: /srv/bbs\r\n\n  d:=/mnt/node 2  # second\r\n#E: /x\n", error))
      << error;
  // Counted before the lookups, as operator[] would add a missing key. The small d is stored as D,
  // and the blank inside /mnt/node 2 stays while those before the # are cut off.
  EXPECT_EQ(map.roots.size(), 2u);
  EXPECT_EQ(map.roots['C'], "/srv/bbs");
  EXPECT_EQ(map.roots['D'], "/mnt/node 2");
}

TEST(DriveMapParse, NamesTheBadLineAndKeepsTheOldMap) {
  const struct {
    const char* text;
    const char* message;
  } cases[] = {
      {"C: /a\nCC /b\n", "line 2: expected a drive letter and a directory, as in \"C: /srv/bbs\""},
      {"C:\n", "line 1: drive C: has no directory"},
      {"\n\nc: relative/dir", "line 3: the directory of drive C: must be an absolute path"},
      {"C: /a\nc:=/b", "line 2: drive C: is mapped twice"},
      {"1: /a", "line 1: expected a drive letter and a directory, as in \"C: /srv/bbs\""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    DriveMap map;
    map.roots['Z'] = "/z";
    std::string error;
    EXPECT_FALSE(map.Parse(c.text, error));
    EXPECT_EQ(error, c.message);
    EXPECT_EQ(map.roots.size(), 1u);
  }
  DriveMap map;
  std::string error;
  // The length is given because a plain C string would end at the NUL and pass as a good line; 7
  // takes in the NUL and the b after it.
  EXPECT_FALSE(map.Parse(std::string_view("C: /a\0b", 7), error));
  EXPECT_EQ(error, "line 1: the directory contains a NUL byte");
}

}  // namespace
}  // namespace platform
