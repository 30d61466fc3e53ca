// MVMON.LOG on a disk that fills up: a small tmpfs mounted in a private mount namespace of
// a child process (root only), so the disk really is full and nothing else sees it.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <string>

#include "console/monitor_log.h"
#include "support/test_bbs.h"

namespace {

using testing_support::TempDir;
using testing_support::TestBbs;
using testing_support::TestConsole;

constexpr const char* kNoTmpfs = "no tmpfs here";

// Every line of the log a whole entry: a date (or the creation line) and a line end.
std::string TornLines(const std::string& log) {
  std::string faults;
  for (std::size_t at = 0; at < log.size();) {
    const std::size_t end = log.find("\r\n", at);
    if (end == std::string::npos) return faults + "the log ends inside a line: " + log.substr(at) + "\n";
    const std::string line = log.substr(at, end - at);
    if (line.rfind("12-22-2026 ", 0) != 0 && line.rfind("MVMON log created", 0) != 0)
      faults += "not a whole entry: " + line + "\n";
    at = end + 2;
  }
  return faults;
}

std::string ReadAll(const std::string& path) {
  std::string text;
  const int fd = open(path.c_str(), O_RDONLY);
  char buf[4096];
  for (ssize_t n; fd >= 0 && (n = read(fd, buf, sizeof buf)) > 0;)
    text.append(buf, static_cast<std::size_t>(n));
  if (fd >= 0) close(fd);
  return text;
}

// Fills the disk of dir to the last byte.
void Fill(const std::string& dir) {
  const int fd = open((dir + "/filler").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  const std::string page(4096, 'F');
  while (write(fd, page.data(), page.size()) > 0) {
  }
  while (write(fd, "F", 1) > 0) {
  }
  close(fd);
}

// In the child: the log in a 64 KiB tmpfs over dir. What went wrong, or kNoTmpfs.
std::string LogOnAFullDisk(console::Console& con, const std::string& dir) {
  if (unshare(CLONE_NEWNS) != 0 || mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
      mount("tmpfs", dir.c_str(), "tmpfs", 0, "size=64k") != 0)
    return kNoTmpfs;
  con.pf.homeDir = dir + "/";
  const std::string log = dir + "/MVMON.LOG";
  console::WriteLogLine(con, "entry 0");
  Fill(dir);
  std::string faults;
  for (int i = 1; i <= 100; ++i) {
    con.state.rowOneNotice.clear();
    console::WriteLogLine(con, "entry " + std::to_string(i) + " " + std::string(60, 'x'));
    if (i == 100 && !con.state.rowOneNotice.empty()) faults += "the failure was shown again\n";
  }
  if (!con.state.logFailureShown) faults += "the failure was not shown\n";
  faults += TornLines(ReadAll(log));
  const std::string full = ReadAll(log);
  unlink((dir + "/filler").c_str());
  con.state.rowOneNotice.clear();
  console::WriteLogLine(con, "entry after");
  const std::string after = ReadAll(log);
  const std::string added = after.substr(std::min(full.size(), after.size()));
  if (after.compare(0, full.size(), full) != 0 || added.rfind("12-22-2026 ", 0) != 0 ||
      added.find(" entry after\r\n") != added.size() - 14)
    faults += "once there is room: " + added + "\n";
  if (con.state.logFailureShown) faults += "a log that works again is still taken for failing\n";
  return faults;
}

TEST(LogOnAFullDisk, AnEntryIsWrittenWholeOrNotAtAllAndTheFailureShownOnce) {
  if (geteuid() != 0) GTEST_SKIP() << "a private mount namespace needs root";
  TestBbs bbs(1);
  TestConsole tc(bbs);
  tc.Run();
  tc.con->state.logFailureShown = false;
  TempDir dir;
  int out[2];
  ASSERT_EQ(pipe(out), 0);
  const pid_t pid = fork();
  if (pid == 0) {
    close(out[0]);
    const std::string faults = LogOnAFullDisk(*tc.con, dir.path());
    const bool sent = write(out[1], faults.data(), faults.size()) == static_cast<ssize_t>(faults.size());
    _exit(sent ? 0 : 1);
  }
  close(out[1]);
  std::string faults;
  char buf[4096];
  for (ssize_t n; (n = read(out[0], buf, sizeof buf)) > 0;) faults.append(buf, static_cast<std::size_t>(n));
  close(out[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  if (faults == kNoTmpfs) GTEST_SKIP() << kNoTmpfs;
  EXPECT_EQ(faults, "");
}

// A log another writer left inside a line: the next entry starts on a line of its own.
TEST(LogOnAFullDisk, TheNextEntryAfterATornOneStartsOnItsOwnLine) {
  TestBbs bbs(1);
  TestConsole tc(bbs);
  tc.Run();
  const std::string before = bbs.Log() + "12-22-2026 12:";
  bbs.dir.Write("MVMON.LOG", before);
  console::WriteLogLine(*tc.con, "entry next");
  const std::string log = bbs.Log();
  ASSERT_EQ(log.compare(0, before.size() + 13, before + "\r\n12-22-2026 "), 0) << log;
  EXPECT_EQ(log.substr(log.size() - 13), " entry next\r\n") << log;
}

}  // namespace
