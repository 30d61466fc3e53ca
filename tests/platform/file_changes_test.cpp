/*
 * Checks the host file watcher against real files in a temporary directory. A test first calls
 * Watch on a path, which gives an id, then changes the file and calls Take, which returns the
 * pending changes as bits and clears them. Writes made through a DosFiles joined to the watcher by
 * SetChanges must not be reported, while those made around it must be. The last test covers file
 * times: which file system types have exact ones, and the stamp of an open file.
 */
#include "platform/file_changes.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "platform/files.h"
#include "support/temp_dir.h"

namespace platform {
namespace {

using testing_support::TempDir;

// Another program's write: its own descriptor, not the watcher's files.
void OtherWrites(const std::string& path, const std::string& bytes) {
  // "r+b" needs an existing file and overwrites from its first byte without truncating. Closing
  // flushes the bytes, so the write has happened before the caller's next Take.
  std::FILE* f = std::fopen(path.c_str(), "r+b");
  ASSERT_NE(f, nullptr);
  std::fwrite(bytes.data(), 1, bytes.size(), f);
  std::fclose(f);
}

struct Case {
  const char* name;
  std::function<void(const TempDir&)> act;
  bool seen;
};

TEST(HostFileChanges, SeesOtherWritersAndFollowsTheNameButNotOtherFiles) {
  const std::vector<Case> cases = {
      {"written", [](const TempDir& d) { OtherWrites(d.File("NODE.DAT"), "x"); }, true},
      {"replaced",
       [](const TempDir& d) {
         d.Write("NEW.TMP", "new");
         std::rename(d.File("NEW.TMP").c_str(), d.File("NODE.DAT").c_str());
       },
       true},
      {"deleted", [](const TempDir& d) { std::remove(d.File("NODE.DAT").c_str()); }, true},
      {"moved away",
       [](const TempDir& d) { std::rename(d.File("NODE.DAT").c_str(), d.File("OLD.DAT").c_str()); }, true},
      {"another file", [](const TempDir& d) { d.Write("CHAT.001", "line"); }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    dir.Write("NODE.DAT", "0123456789");
    auto changes = MakeHostFileChanges();
    ASSERT_GE(changes->Descriptor(), 0);
    const int id = changes->Watch(dir.File("NODE.DAT"));
    ASSERT_GE(id, 0);
    // Watching the same path twice gives the same id, not a second bit.
    EXPECT_EQ(changes->Watch(dir.File("NODE.DAT")), id);
    EXPECT_EQ(changes->Take(), 0u);
    c.act(dir);
    // The result is a mask with bit number id set, so an id of 2 would show as 4.
    EXPECT_EQ(changes->Take(), c.seen ? 1u << id : 0u);
    // Whatever happened to it, the file of that name is watched from now on.
    dir.Write("NODE.DAT", "again");
    // Putting the file back may itself be reported; this Take discards that, so the last check
    // sees only the write after it.
    changes->Take();
    OtherWrites(dir.File("NODE.DAT"), "y");
    EXPECT_EQ(changes->Take(), 1u << id);
  }
}

TEST(HostFileChanges, OwnWritesAreNoChangeButAWriteBeforeThemStays) {
  TempDir dir;
  dir.Write("NODE.DAT", std::string(256, ' '));
  auto changes = MakeHostFileChanges();
  DosFiles files;
  files.SetChanges(changes.get());
  const int id = changes->Watch(dir.File("NODE.DAT"));
  int handle = -1;
  ASSERT_EQ(files.Open(dir.File("NODE.DAT"), Access::kReadWrite, Share::kDenyNone, handle), 0);
  const std::uint8_t bytes[4] = {1, 2, 3, 4};
  std::size_t put = 0;
  ASSERT_EQ(files.WriteAt(handle, 128, bytes, put), 0);
  ASSERT_EQ(files.Truncate(handle, 256), 0);
  EXPECT_EQ(changes->Take(), 0u);

  OtherWrites(dir.File("NODE.DAT"), "n");
  // The watcher's own write follows the foreign one before any Take. Discarding everything pending
  // at an own write would lose the other program's change.
  ASSERT_EQ(files.WriteAt(handle, 128, bytes, put), 0);
  EXPECT_EQ(changes->Take(), 1u << id);
  files.Close(handle);
  files.SetChanges(nullptr);
}

TEST(HostFileChanges, ProvesTimesOnlyOnLocalFileSystemsThatSetThem) {
  struct Row {
    std::int64_t type;
    bool exact;
  };
  for (const Row& r : {Row{0x01021994, true}, Row{0x58465342, true}, Row{0xEF53, true}, Row{0x6969, false},
                       Row{0xFF534D42, false}, Row{0x65735546, false}, Row{0, false}})
    EXPECT_EQ(TimesOfFileSystem(r.type).exact, r.exact) << std::hex << r.type;
  // An ext file system may keep whole seconds; the proof waits that long.
  EXPECT_GE(TimesOfFileSystem(0xEF53).granularityNs, 1'000'000'000);

  TempDir dir;
  dir.Write("NODE.DAT", "x");
  auto changes = MakeHostFileChanges();
  DosFiles files;
  int handle = -1;
  ASSERT_EQ(files.Open(dir.File("NODE.DAT"), Access::kRead, Share::kDenyNone, handle), 0);
  FileStamp stamp;
  FileTimes times;
  ASSERT_EQ(changes->StampOf(files, handle, stamp, times), 0);
  EXPECT_EQ(stamp.size, 1);
  EXPECT_GT(times.granularityNs, 0);  // at least the kernel's tick, whatever the file system
  // Stamp and NowNs must be comparable: a file already written cannot be newer than now.
  EXPECT_LE(stamp.modifiedNs, changes->NowNs());
  files.Close(handle);
}

}  // namespace
}  // namespace platform
