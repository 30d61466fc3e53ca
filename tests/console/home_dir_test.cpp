// The console's home folder: the folder it was started in, where MVMON.CFG is, and not the
// folder of the program. Every way out (a log view, a program, a node batch file) comes
// back there, and the console's own files are read and written there.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "MVDISP/screens.h"
#include "common/format.h"
#include "support/screen_sources.h"
#include "support/test_bbs.h"

namespace {

using testing_support::TestBbs;
using testing_support::TestConsole;
namespace sc = platform::scan;
namespace fs = std::filesystem;

std::string Home(const TestBbs& bbs) {
  return bbs.dir.path() + "/";
}

bool Empty(const std::string& folder) {
  return fs::is_empty(folder);
}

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
  term.Pass(0.5);           // the editor empties the keyboard when it opens
  term.Extended(sc::F(2));  // the editor writes MVMON.CFG and the console reads it again
  tc.Run();
  EXPECT_EQ(tc.vm.platform->files().CurrentDir() + "/", Home(bbs));
  EXPECT_EQ(tc.vm.shell->commands,
            (std::vector<std::string>{"ls -l", bbs.dir.File("NODE1.BAT"), "echo done           "}));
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

// A library at home built from the console's own screens with the node list and the
// statistics marked as its own and the node detail left out.
void WriteHomeLibraryWithoutDetail(const TestBbs& bbs) {
  testing_support::BuildScreenLibrary(
      bbs.dir.File("MVMON.SLB"), [](const std::string& name, std::string& text) {
        if (name == "nodedetail.scr") return false;
        for (const auto& [from, to] : {std::pair<std::string, std::string>{"Node List", "Home List"},
                                       {"System Statistics", "Homely Statistics"}})
          if (const auto at = text.find(from); at != std::string::npos) text.replace(at, from.size(), to);
        return true;
      });
}

// A screen the home library lacks comes from the next library for that screen alone: every
// other screen is still the home library's.
TEST(HomeFolder, AScreenTheHomeLibraryLacksComesFromTheNextOneForItselfAlone) {
  TestBbs bbs(2);
  TestConsole tc(bbs);
  tc.programFolder.Write("MVMON.SLB", bbs.dir.Read("MVMON.SLB"));
  WriteHomeLibraryWithoutDetail(bbs);
  platform::VirtualTerminal& term = *tc.vm.terminal;
  tc.Run();
  EXPECT_EQ(tc.Row(2, 32, 9), "Home List");
  term.Keys("\r");
  tc.Run();
  EXPECT_EQ(tc.Row(2, 31, 11), "Node Detail");  // from beside the program
  term.Keys("\r");
  tc.Run();
  EXPECT_EQ(tc.Row(2, 32, 9), "Home List");
  term.Extended(sc::F(2));
  tc.Run();
  EXPECT_EQ(tc.Row(2, 28, 17), "Homely Statistics");
}

// Without a library at home, each screen still looks there first, and that costs no listing
// of the home folder while the folder stays as it was.
TEST(HomeFolder, LookingAtHomeFirstListsAnUnchangedFolderOnce) {
  TestBbs bbs(2);
  TestConsole tc(bbs);
  tc.programFolder.Write("MVMON.SLB", bbs.dir.Read("MVMON.SLB"));
  fs::remove(bbs.dir.File("MVMON.SLB"));
  tc.Run();  // the console's own files at home are made by now
  const timespec old[2] = {{std::time(nullptr) - 60, 0}, {std::time(nullptr) - 60, 0}};
  ASSERT_EQ(utimensat(AT_FDCWD, bbs.dir.path().c_str(), old, 0), 0);
  platform::VirtualTerminal& term = *tc.vm.terminal;
  term.Keys("\r");
  tc.Run();
  const std::uint64_t reads = tc.vm.platform->files().DirectoryReads();
  for (int i = 0; i < 5; ++i) {
    term.Keys("\r");
    term.Extended(sc::F(2));
    term.Keys("\r");
  }
  term.Extended(sc::F(2));
  tc.Run();
  EXPECT_EQ(tc.Row(2, 28, 17), "System Statistics");
  EXPECT_EQ(tc.vm.platform->files().DirectoryReads(), reads);
}

}  // namespace
