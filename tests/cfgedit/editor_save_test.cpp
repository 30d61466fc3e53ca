// F2 when the files misbehave: MVMON.CF1 that cannot be made (a folder in its place, a share
// without hard links, no room for the copy), work files left by a crash, a full disk for
// MVMON.CFG itself. Only the last keeps the editor open; the backup's failure is told by its
// own name, on screen and in MVMON.LOG, and the old MVMON.CF1 stays.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>

#include "cfgedit/editor_rig.h"
#include "support/file_limit.h"

namespace {

using namespace editor_test;
namespace fs = std::filesystem;

const std::string kOldBackup = "REFRESH=99\r\n";

struct SaveRun : EditorRun {
  SaveRun() {
    before = KnownConfig(Dir());
    bbs.dir.Write("MVMON.CF1", kOldBackup);
    Keys("h7\r");  // REFRESH becomes 7
    Key(kF2);
  }
  std::string after() const { return KnownConfig(Dir(), "7"); }
  bool IsFolder(const char* name) const { return fs::is_directory(bbs.dir.File(name)); }
  std::string before;
};

TEST(EditorSave, ABackupThatCannotBeMadeKeepsTheOldOneAndTheSaveStands) {
  const struct {
    const char* what;
    bool refuseLinks;
    std::function<void(SaveRun&)> setUp;
    std::function<void(SaveRun&)> check;
    const char* error = "DOS error 75 (access denied)";
  } cases[] = {
      {"a folder named MVMON.CF1", false,
       [](SaveRun& r) {
         fs::remove(r.bbs.dir.File("MVMON.CF1"));
         fs::create_directory(r.bbs.dir.File("MVMON.CF1"));
       },
       [](SaveRun& r) { EXPECT_TRUE(r.IsFolder("MVMON.CF1")); }},
      {"a share without links, a folder named MVMON.CF1", true,
       [](SaveRun& r) {
         fs::remove(r.bbs.dir.File("MVMON.CF1"));
         fs::create_directory(r.bbs.dir.File("MVMON.CF1"));
       },
       [](SaveRun& r) { EXPECT_TRUE(r.IsFolder("MVMON.CF1")); }},
      {"a share without links, the copy cannot be made", true,
       [](SaveRun& r) { fs::create_directory(r.bbs.dir.File("MVMON.CB$")); },
       [](SaveRun& r) { EXPECT_EQ(r.bbs.dir.Read("MVMON.CF1"), kOldBackup); },
       "DOS error 88 (not a plain file)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    SaveRun run;
    if (c.refuseLinks) run.tc.vm.platform->files().RefuseLinks();
    c.setUp(run);
    run.tc.vm.terminal->Pass(15);  // the message goes by itself
    EXPECT_EQ(run.tc.Run(), -1);
    EXPECT_EQ(run.Config(), run.after());
    c.check(run);
    EXPECT_EQ(run.tc.con->state.viewMode, 0);  // the editor was left
    EXPECT_NE(run.bbs.Log().find(std::string("MVMON.CF1 could not be written (") + c.error +
                                 "); MVMON.CFG was saved; the old MVMON.CF1 is kept"),
              std::string::npos)
        << run.bbs.Log();
    EXPECT_FALSE(run.bbs.dir.Exists("MVMON.CF$"));
  }
}

TEST(EditorSave, TheBackupFailureIsShownByItsName) {
  SaveRun run;
  fs::remove(run.bbs.dir.File("MVMON.CF1"));
  fs::create_directory(run.bbs.dir.File("MVMON.CF1"));
  EXPECT_EQ(run.tc.Run(), -1);  // the script ends while the message waits
  EXPECT_TRUE(run.Shows("MVMON.CF1 could not be written (DOS error 75 (access denied))"));
  EXPECT_TRUE(run.Shows("MVMON.CFG was saved; the old MVMON.CF1 is kept"));
  EXPECT_FALSE(run.Shows("MVMON.CFG could not be written"));
}

TEST(EditorSave, TheOldFileBecomesTheBackupWithOrWithoutLinks) {
  for (const bool links : {true, false}) {
    SCOPED_TRACE(links ? "hard link" : "copy");
    SaveRun run;
    if (!links) run.tc.vm.platform->files().RefuseLinks();
    EXPECT_EQ(run.tc.Run(), -1);
    EXPECT_EQ(run.Config(), run.after());
    EXPECT_EQ(run.bbs.dir.Read("MVMON.CF1"), run.before);
    EXPECT_FALSE(run.bbs.dir.Exists("MVMON.CB$"));
    EXPECT_EQ(run.bbs.Log().find("MVMON.CF1"), std::string::npos);
  }
}

// After a crash MVMON.CB$ may be a second name of MVMON.CFG: it is removed, never written
// over (that would empty the configuration), and so is a half-written MVMON.CF$.
TEST(EditorSave, WorkFilesLeftByACrashAreRemoved) {
  SaveRun run;
  run.bbs.dir.Write("MVMON.CF$", "MVDIR=C:\\HALF");
  ASSERT_EQ(::link(run.bbs.dir.File("MVMON.CFG").c_str(), run.bbs.dir.File("MVMON.CB$").c_str()), 0);
  run.tc.vm.platform->files().RefuseLinks();  // the copy path writes MVMON.CB$ anew
  EXPECT_EQ(run.tc.Run(), -1);
  EXPECT_EQ(run.Config(), run.after());
  EXPECT_EQ(run.bbs.dir.Read("MVMON.CF1"), run.before);
  EXPECT_FALSE(run.bbs.dir.Exists("MVMON.CF$"));
  EXPECT_FALSE(run.bbs.dir.Exists("MVMON.CB$"));
}

TEST(EditorSave, AFullDiskForMVMONCFGKeepsBothFilesAndTheEditorOpen) {
  TestBbs small(1);  // a node file shorter than the limit, so the console's own writes go on
  TestConsole tc(small);
  std::string callers = "USER=ALICE SMITH";
  for (const char* name : {"BOB", "CAROL", "DAVE", "ERIN", "FRANK", "GRACE", "HEIDI", "IVAN"})
    callers += std::string("\r\nUSER=") + name + " OF THE LONG NAMES";
  const std::string before = WithLine(KnownConfig(small.dir.path()), "USER", callers);
  ASSERT_GT(before.size(), 600u);
  small.dir.Write("MVMON.CFG", before);
  small.dir.Write("MVMON.CF1", kOldBackup);
  tc.vm.terminal->Extended(sc::kAltF4);
  tc.vm.terminal->Pass(1);
  tc.vm.terminal->Keys("h7\r");
  tc.vm.terminal->Extended(kF2);
  {
    testing_support::FileSizeLimit limit(500);
    EXPECT_EQ(tc.Run(), -1);
  }
  EXPECT_EQ(small.dir.Read("MVMON.CFG"), before);
  EXPECT_EQ(small.dir.Read("MVMON.CF1"), kOldBackup);
  EXPECT_FALSE(small.dir.Exists("MVMON.CF$"));
  EXPECT_NE(tc.Row(13).find("MVMON.CFG could not be written (DOS error 61 (disk full))"), std::string::npos)
      << tc.Row(13);
  EXPECT_EQ(tc.con->state.viewMode, 4);
  EXPECT_EQ(tc.con->settings.refresh, 7);
}

// There is nothing to keep in MVMON.CF1 then: the backup of an earlier configuration stays.
TEST(EditorSave, WithoutMVMONCFGTheOldBackupStays) {
  TestBbs bbs(3);
  fs::remove(bbs.dir.File("MVMON.CFG"));
  bbs.dir.Write("MVMON.CF1", kOldBackup);
  TestConsole tc(bbs);
  tc.vm.terminal->Pass(1);
  tc.vm.terminal->Extended(kF2);
  EXPECT_EQ(tc.Run(), -1);
  EXPECT_TRUE(bbs.dir.Exists("MVMON.CFG"));
  EXPECT_EQ(bbs.dir.Read("MVMON.CF1"), kOldBackup);
}

}  // namespace
