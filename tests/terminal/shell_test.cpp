// The command processor with real child processes.
#include "platform/shell.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "support/temp_dir.h"

namespace platform {
namespace {

namespace fs = std::filesystem;

// temp has to be declared before dir, which is initialised from it.
struct ShellTest : ::testing::Test {
  testing_support::TempDir temp;
  fs::path dir = temp.path();
  std::string Read(const std::string& name) { return temp.Read(name); }
  SystemCommandProcessor shell;
};

TEST_F(ShellTest, RunsInWorkDirAndReturnsTheExitCode) {
  EXPECT_EQ(shell.Run("pwd > where.txt; exit 3", "", dir.string()), 3);
  // The child's pwd may print the path with symbolic links resolved, hence the canonical form.
  EXPECT_EQ(Read("where.txt"), fs::canonical(dir).string() + "\n");
  EXPECT_EQ(shell.Run("COMMAND /C exit 4", "", dir.string()), 4);
  // The shell kills itself here. An end by a signal is reported as 128 plus its number, so 137.
  EXPECT_EQ(shell.Run("kill -9 $$", "", dir.string()), 128 + 9);
}

TEST_F(ShellTest, ComspecNamesTheShellWhenItIsAHostProgram) {
  const fs::path fake = dir / "myshell";
  std::ofstream(fake) << "#!/bin/sh\necho \"$1 $2\" > used.txt\nexit 7\n";
  fs::permissions(fake, fs::perms::owner_all);
  // Exit code 7 shows that the script ran: a real shell would return 0 for this echo.
  EXPECT_EQ(shell.Run("echo hi", fake.string(), dir.string()), 7);
  EXPECT_EQ(Read("used.txt"), "-c echo hi\n");
  // A DOS value cannot run here: /bin/sh does the work.
  EXPECT_EQ(shell.Run("exit 2", "C:\\COMMAND.COM", dir.string()), 2);
}

TEST_F(ShellTest, CommandAloneStartsTheUsersShell) {
  const fs::path fake = dir / "usershell";
  std::ofstream(fake) << "#!/bin/sh\necho started > started.txt\nexit 9\n";
  fs::permissions(fake, fs::perms::owner_all);
  const char* old = std::getenv("SHELL");
  // The value is copied because setenv may invalidate the pointer getenv returned.
  const std::string saved = old ? old : "";
  setenv("SHELL", fake.c_str(), 1);
  EXPECT_EQ(shell.Run("command", "", dir.string()), 9);
  EXPECT_EQ(Read("started.txt"), "started\n");
  // A variable that was not set before is removed again, not left empty, so later tests see the
  // environment as it was.
  if (old)
    setenv("SHELL", saved.c_str(), 1);
  else
    unsetenv("SHELL");
}

TEST_F(ShellTest, FailureToStartIsMinusOne) {
  // The command itself would return 0, so -1 can only come from the missing work directory.
  EXPECT_EQ(shell.Run("exit 0", "", (dir / "missing").string()), -1);
}

}  // namespace
}  // namespace platform
