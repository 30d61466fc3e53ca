// External programs (F8), the command shell and the node batch files (Alt-F1, Alt-Enter) in
// the headless console: the command lines the command processor is given, the log lines,
// the screen before and after, and the directory the console is left in.
#include "MVMON/programs.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "common/format.h"
#include "support/test_bbs.h"

namespace {

using testing_support::Caller;
using testing_support::TestBbs;
using testing_support::TestConsole;
namespace sc = platform::scan;
namespace fs = std::filesystem;

// A command processor that notes the screen's first two rows when a command starts and,
// like a DOS program, leaves the console in another directory.
class WatchingShell final : public platform::CommandProcessor {
 public:
  int Run(std::string_view commandLine, std::string_view, const std::string&) override {
    commands.emplace_back(commandLine);
    row1 = platform::RowText(pf->video, 1);
    row2 = platform::RowText(pf->video, 2);
    if (!wanderTo.empty()) pf->files().ChangeDir(wanderTo);
    return 0;
  }
  platform::Platform* pf = nullptr;
  std::vector<std::string> commands;
  std::string row1, row2, wanderTo;
};

void ChooseProgram(platform::VirtualTerminal& term, int item) {
  term.Extended(sc::F(8));
  for (int i = 1; i < item; ++i) term.Extended(sc::kDown);
  term.Keys("\r");
}

int Count(const std::string& text, const std::string& what) {
  int n = 0;
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

const char* kTwoPrograms =
    "PROG=Editor;edit c:\\notes.txt >nul\r\nPROG=Backup;BACKUP.BAT %1 && ECHO DONE\r\n";

TEST(ProgramsList, ListsTheShellFirstThenEveryProgram) {
  TestBbs bbs(2, kTwoPrograms);
  TestConsole tc(bbs);
  tc.vm.terminal->Extended(sc::F(8));
  tc.Run();  // the script ends with the list open
  // Three names of 25 characters: the box spans columns 27-55, names from (9, 29).
  EXPECT_EQ(tc.Row(9, 29, 25), common::Pad("Shell To Dos", 25));
  EXPECT_EQ(tc.Row(10, 29, 25), common::Pad("EDITOR", 25));
  EXPECT_EQ(tc.Row(11, 29, 25), common::Pad("BACKUP", 25));
  EXPECT_EQ(tc.Row(13, 28, 21), "Select Program to Run");
  EXPECT_EQ(tc.Row(8, 29, 10), std::string(10, '\xC4'));  // no title on the top line
}

TEST(ProgramsList, AProgramRunsAsConfiguredAndTheConsoleComesBack) {
  TestBbs bbs(3, kTwoPrograms);
  auto watching = std::make_unique<WatchingShell>();
  WatchingShell& shell = *watching;
  TestConsole tc(bbs.dir, std::move(watching));
  shell.pf = tc.vm.platform.get();
  fs::create_directory(bbs.dir.File("WORK"));
  shell.wanderTo = bbs.dir.File("WORK");
  tc.Run();
  bbs.WriteNode(3, Caller("CAROL KING"));  // on line while the program ran
  ChooseProgram(*tc.vm.terminal, 3);
  tc.vm.terminal->Keys("\r");  // read what it printed, then back: the key does nothing else
  tc.Run();
  // The sysop's own command line, as the loader read it, with nothing added.
  ASSERT_EQ(shell.commands, std::vector<std::string>{"BACKUP.BAT %1 && ECHO DONE"});
  EXPECT_EQ(shell.row1, std::string(80, ' '));  // a cleared screen, no hint
  EXPECT_EQ(tc.vm.terminal->said, std::vector<std::string>{mvmon::kPressKeyHint});
  EXPECT_EQ(tc.vm.terminal->plainClears, 0);  // the program's output stays under the prompt
  EXPECT_EQ(tc.vm.terminal->awaitedKeys, 1);
  EXPECT_EQ(tc.con->state.viewMode, console::kViewNodeList);
  EXPECT_EQ(tc.vm.platform->files().CurrentDir(), bbs.dir.path());
  EXPECT_EQ(tc.Row(8, 32, 10), "CAROL KING");
  EXPECT_EQ(tc.vm.terminal->suspends, 1);
  const std::string log = bbs.Log();
  const std::size_t ran = log.find(" Running external program BACKUP.BAT %1 && ECHO DONE\r\n");
  ASSERT_NE(ran, std::string::npos);
  EXPECT_NE(log.find(" Back from external program\r\n", ran), std::string::npos);
  EXPECT_EQ(Count(log, "external program"), 2);
}

TEST(ProgramsList, ShellToDosShowsTheExitHintFirst) {
  TestBbs bbs(2);
  auto watching = std::make_unique<WatchingShell>();
  WatchingShell& shell = *watching;
  TestConsole tc(bbs.dir, std::move(watching));
  shell.pf = tc.vm.platform.get();
  ChooseProgram(*tc.vm.terminal, 1);
  tc.Run();
  ASSERT_EQ(shell.commands, std::vector<std::string>{"/bin/sh"});  // COMSPEC
  // On the terminal the shell gets, not on the console's screen, which is put away.
  EXPECT_EQ(tc.vm.terminal->said, std::vector<std::string>{mvmon::kShellHint});
  EXPECT_EQ(tc.vm.terminal->plainClears, 1);  // on the first line of a cleared screen
  EXPECT_EQ(tc.vm.terminal->awaitedKeys, 0);  // EXIT is the way back
  EXPECT_EQ(shell.row1, std::string(80, ' '));
  EXPECT_NE(bbs.Log().find(" Running external program /bin/sh\r\n"), std::string::npos);
  EXPECT_NE(tc.Row(1), shell.row1);  // the node list is back
  EXPECT_EQ(tc.Row(6, 6, 4), " UP ");
}

TEST(ProgramsList, EscapeRunsNothing) {
  TestBbs bbs(2, kTwoPrograms);
  TestConsole tc(bbs);
  tc.vm.terminal->Extended(sc::F(8));
  tc.vm.terminal->Keys("\x1b");
  tc.Run();
  EXPECT_TRUE(tc.vm.shell->commands.empty());
  EXPECT_EQ(tc.vm.terminal->suspends, 0);
  EXPECT_EQ(Count(bbs.Log(), "external program"), 0);
  EXPECT_NE(tc.Row(13, 28, 21), "Select Program to Run");
}

TEST(ProgramsList, EveryViewOpensIt) {
  for (const char* toView : {"", "\r"}) {  // node list, node detail; statistics below
    TestBbs bbs(2, kTwoPrograms);
    TestConsole tc(bbs);
    tc.vm.terminal->Keys(toView);
    ChooseProgram(*tc.vm.terminal, 2);
    tc.Run();
    EXPECT_EQ(tc.vm.shell->commands, std::vector<std::string>{"edit c:\\notes.txt >nul"});
  }
  TestBbs bbs(2, kTwoPrograms);
  TestConsole tc(bbs);
  tc.vm.terminal->Extended(sc::F(2));
  ChooseProgram(*tc.vm.terminal, 2);
  tc.Run();
  EXPECT_EQ(tc.vm.shell->commands.size(), 1u);
  EXPECT_EQ(tc.con->state.viewMode, console::kViewStats);
}

TEST(NodeBatch, TheCurrentNodesFileRunsFromAltF1OrAltEnter) {
  const struct {
    std::uint8_t scan;
    bool detail;
    const char* fileName;  // as it lies on disk
  } cases[] = {
      {sc::kAltF1, false, "NODE2.BAT"}, {sc::kEnter, false, "NODE2.BAT"}, {sc::kAltF1, true, "node2.bat"}};
  for (const auto& c : cases) {
    TestBbs bbs(3, "NODEBATPREF=node\r\n");
    bbs.dir.Write(c.fileName, "MVFRONT 2\r\n");
    bbs.dir.Write("NODE1.BAT", "MVFRONT 1\r\n");
    TestConsole tc(bbs);
    tc.vm.terminal->Extended(sc::kDown);
    if (c.detail) tc.vm.terminal->Keys("\r");
    tc.vm.terminal->Extended(c.scan);
    tc.Run();
    EXPECT_EQ(tc.vm.shell->commands, std::vector<std::string>{bbs.dir.File(c.fileName)}) << c.fileName;
    EXPECT_EQ(tc.con->state.viewMode, c.detail ? console::kViewDetail : console::kViewNodeList);
    EXPECT_EQ(Count(bbs.Log(), "external program"), 0);  // batch files are not logged
    EXPECT_TRUE(tc.vm.terminal->said.empty());           // nor waited for
    EXPECT_EQ(tc.vm.terminal->awaitedKeys, 0);
  }
}

TEST(NodeBatch, WithoutTheFileOrThePrefixNothingHappens) {
  const struct {
    const char* config;
    const char* file;
  } cases[] = {{"NODEBATPREF=NODE\r\n", "NODE1.BAT"}, {"", "2.BAT"}};
  for (const auto& c : cases) {
    TestBbs bbs(3, c.config);
    bbs.dir.Write(c.file, "");  // not node 2's file under the prefix in force
    TestConsole tc(bbs);
    tc.vm.terminal->Extended(sc::kDown);
    tc.Run();
    std::vector<std::string> before;
    for (int r = 1; r <= 25; ++r) before.push_back(tc.Row(r));
    tc.vm.terminal->Extended(sc::kAltF1);
    tc.vm.terminal->Extended(sc::kEnter);
    tc.Run();
    EXPECT_TRUE(tc.vm.shell->commands.empty()) << c.file;
    EXPECT_EQ(tc.vm.terminal->suspends, 0);
    for (int r = 1; r <= 25; ++r) EXPECT_EQ(tc.Row(r), before[static_cast<std::size_t>(r - 1)]) << r;
  }
}

// A home directory with blanks and quotes still names exactly its batch file, which the
// real command processor then runs.
TEST(NodeBatch, AnAwkwardHomeDirectoryReachesTheShellAsOneWord) {
  TestBbs bbs(1, "NODEBATPREF=NODE\r\n");
  const std::string home = bbs.dir.File("it's my $HOME");
  fs::create_directory(home);
  const std::string batch = home + "/NODE1.BAT";
  std::ofstream(batch) << "#!/bin/sh\necho ran > \"$(dirname \"$0\")/ran.txt\"\n";
  fs::permissions(batch, fs::perms::owner_all);
  TestConsole tc(bbs);
  tc.Run();
  tc.vm.platform->homeDir = home + "/";
  ASSERT_NE(mvmon::RunNodeBatch(*tc.con, 1), console::Redraw::kNothing);
  ASSERT_EQ(tc.vm.shell->commands.size(), 1u);
  EXPECT_NE(tc.vm.shell->commands[0], batch);
  platform::SystemCommandProcessor real;
  EXPECT_EQ(real.Run(tc.vm.shell->commands[0], "", bbs.dir.path()), 0);
  EXPECT_TRUE(fs::exists(home + "/ran.txt"));
  EXPECT_EQ(mvmon::RunNodeBatch(*tc.con, 2), console::Redraw::kNothing);  // no such file
  EXPECT_EQ(tc.vm.shell->commands.size(), 1u);
}

}  // namespace
