// The console's home folder: the folder it was started in, where MVMON.CFG is, and not the
// folder of the program. Every way out (a log view, a program, a node batch file) comes
// back there, and the console's own files are read and written there.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "MVDISP/screens.h"
#include "common/format.h"
#include "support/test_bbs.h"

namespace {

using testing_support::TestBbs;
using testing_support::TestConsole;
namespace sc = platform::scan;
namespace fs = std::filesystem;

std::string Home(const TestBbs& bbs) { return bbs.dir.path() + "/"; }

bool Empty(const std::string& folder) { return fs::is_empty(folder); }

TEST(HomeFolder, EveryWayOutComesBackAndTheConsolesFilesStayThere) {
  // An event due at 12:01, whose run is recorded in MVMON.CFG after all the outings.
  const std::string event = "EVENT=" + common::Pad("NIGHTLY", 30) + "12:0112:30D1111111  echo done\r\n";
  TestBbs bbs(2, "NODEBATPREF=NODE\r\nPROG=List;ls -l\r\n" + event);
  bbs.dir.Write("NODE1.BAT", "MVFRONT 1\r\n");
  TestConsole tc(bbs);
  platform::VirtualTerminal& term = *tc.vm.terminal;
  term.Extended(sc::F(9));  // node 1 has no activity log: the viewer ends at once
  term.Extended(sc::kAltF9);
  term.Keys("\x1b");
  term.Extended(sc::F(8));
  term.Extended(sc::kDown);
  term.Keys("\r");
  term.Keys(" ");  // the key that returns from the program
  term.Extended(sc::kAltF1);
  term.Pass(70);
  term.Extended(sc::kAltF4);
  term.Pass(0.5);  // the editor empties the keyboard when it opens
  term.Extended(sc::F(2));  // the editor writes MVMON.CFG and the console reads it again
  tc.Run();
  EXPECT_EQ(tc.vm.platform->files().CurrentDir() + "/", Home(bbs));
  EXPECT_EQ(tc.vm.shell->commands, (std::vector<std::string>{"ls -l", bbs.dir.File("NODE1.BAT"), "echo done           "}));
  const std::string log = bbs.Log();
  EXPECT_NE(log.find("MVMON Started"), std::string::npos);
  EXPECT_EQ(log.find("could not be recorded"), std::string::npos) << log;
  EXPECT_EQ(log.find("MVMON.CFG] was not found"), std::string::npos) << log;
  // The editor started from MVMON.CFG, not from its defaults (MAXNODE 10).
  const std::string cfg = bbs.dir.Read("MVMON.CFG");
  EXPECT_NE(cfg.find("MAXNODE=2\r\n"), std::string::npos) << cfg;
  EXPECT_NE(cfg.find("NIGHTLY             12-22-2026"), std::string::npos) << cfg;
  EXPECT_TRUE(bbs.dir.Exists("MVMON.CF1"));
  EXPECT_EQ(tc.con->state.viewMode, console::kViewNodeList);
  EXPECT_TRUE(Empty(tc.programFolder.path()));
}

// MVMON.SLB is looked for at home, then beside the program, then in the installed data
// folder; a file there that is no library does not hide the next one.
TEST(HomeFolder, ScreenLibraryAtHomeThenBesideTheProgramThenInstalled) {
  for (int where = 0; where < 3; ++where) {
    SCOPED_TRACE(where);
    TestBbs bbs(1);
    const std::string library = bbs.dir.Read("MVMON.SLB");
    ASSERT_FALSE(library.empty());
    TestConsole tc(bbs);
    testing_support::TempDir installed;
    tc.vm.platform->dataDir = installed.path() + "/";
    const testing_support::TempDir* folders[] = {&bbs.dir, &tc.programFolder, &installed};
    for (int i = 0; i < 3; ++i) folders[i]->Write("MVMON.SLB", i == where ? library : "not a library");
    EXPECT_TRUE(mvdisp::ShowLibraryScreen(*tc.con, "MVMON"));
    EXPECT_EQ(tc.Row(2, 32, 9), "Node List");
  }
}

}  // namespace
