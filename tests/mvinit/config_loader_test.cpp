// LoadConfiguration over a BBS directory on the virtual machine: real files, the screen and
// MVMON.LOG checked after each run.
#include "MVINIT/config_loader.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <stdexcept>

#include "MVFILE/shared_io.h"
#include "MVINIT/bbs_files.h"
#include "MVINIT/startup.h"
#include "common/format.h"
#include "console/console.h"
#include "platform/virtual.h"
#include "support/test_bbs.h"

namespace mvinit {
namespace {

using testing_support::TempDir;

std::string ShortString(std::string_view text, std::size_t field) {
  std::string out(field, '\0');
  out[0] = static_cast<char>(text.size());
  out.replace(1, text.size(), text);
  return out;
}

std::string MakemorvBytes(std::string_view first, std::string_view last, std::string_view dir) {
  std::string r(6, 'z');  // bytes the console does not read
  r += ShortString(first, 16) + ShortString(last, 16);
  r.resize(231, 'z');
  r += ShortString(dir, 60);
  r.resize(400, 'z');  // the BBS's file is longer than the part we read
  return r;
}

std::string LevelBytes(std::string_view name, int minutes) {
  std::string r = ShortString(name, 578);
  r += static_cast<char>(minutes & 0xFF);
  r += static_cast<char>((minutes >> 8) & 0xFF);
  r.resize(kSecLevelRecordLength, '\0');
  return r;
}

class LoaderTest : public ::testing::Test {
 protected:
  LoaderTest() {
    vm.platform->environment = {"PATH=C:\\DOS", "COMSPEC=C:\\DOS\\COMMAND.COM"};
    SetColours(con);
    SetStartupState(con);
  }

  // A complete BBS below bbs/: MAKEMORV.DAT naming it in lower case, three levels, NODEINFO.DAT.
  void WriteBbs() {
    dir.Write("bbs/MAKEMORV.DAT", MakemorvBytes("jane", "Doe", "c:\\bbs\\"));
    dir.Write("bbs/SECLEVEL.DAT", LevelBytes("VISITOR", 30) + LevelBytes("", 5) + LevelBytes("NORMAL", 60) +
                                      LevelBytes("SYSOP", 999) + std::string(100, 'p'));
    dir.Write("bbs/NODEINFO.DAT", std::string(238 * 3, ' '));
  }
  void WriteConfig(const std::string& text) { dir.Write("MVMON.CFG", text); }
  // A complete set of files less one, a fresh log and the start-up state.
  void PrepareWithout(const char* file, const std::string& config) {
    WriteBbs();
    WriteConfig(config);
    std::filesystem::remove(dir.File(file));
    std::filesystem::remove(dir.File("MVMON.LOG"));
    SetStartupState(con);
  }
  std::string Log() const { return dir.Read("MVMON.LOG"); }
  std::string Row1() const { return platform::RowText(vm.platform->video, 1); }

  TempDir dir;
  testing_support::TestConsole tc{dir, {}};
  platform::VirtualMachine& vm = tc.vm;
  console::Console& con = *tc.con;
};

TEST_F(LoaderTest, ReadsConfigurationAndBbsFiles) {
  WriteBbs();
  WriteConfig("MVLOGDIR=C:\\bbs\r\nPROG=Editor;EDIT.COM\r\nMAXNODE=4\r\n");
  LoadConfiguration(con);
  const Settings& s = con.settings;
  EXPECT_FALSE(s.bbsDirGiven);
  EXPECT_EQ(s.bbsDir, "C:\\BBS\\");  // from MAKEMORV.DAT, upper-cased
  EXPECT_EQ(s.nodeInfoPath, "C:\\BBS\\NODEINFO.DAT");
  EXPECT_EQ(s.programDir, vm.platform->programDir);
  EXPECT_EQ(s.sysopFirstName, "JANE");
  EXPECT_EQ(s.sysopLastName, "DOE");
  EXPECT_EQ(s.maxNode, 4);
  ASSERT_EQ(s.programs.size(), 2u);
  EXPECT_EQ(s.programs[0].name, "Shell To Dos             ");
  EXPECT_EQ(s.programs[0].command, "C:\\DOS\\COMMAND.COM");
  // Sorted, the empty record skipped, the partial record at the end not read.
  EXPECT_EQ(s.securityLevels, (std::vector<std::string>{"NORMAL            60 Minutes per day ",
                                                        "SYSOP            999 Minutes per day ",
                                                        "VISITOR           30 Minutes per day "}));
  EXPECT_EQ(Log(), "");  // nothing was missing
}

TEST_F(LoaderTest, MvdirGivenWinsOverMakemorv) {
  WriteBbs();
  dir.Write("nodes/nodeinfo.dat", std::string(238, ' '));
  WriteConfig("MVLOGDIR=C:\\BBS\\\r\nMVDIR=C:\\Nodes\r\n");
  LoadConfiguration(con);
  EXPECT_TRUE(con.settings.bbsDirGiven);
  EXPECT_EQ(con.settings.bbsDir, "C:\\Nodes\\");
  EXPECT_EQ(con.settings.nodeInfoPath, "C:\\Nodes\\NODEINFO.DAT");
}

TEST_F(LoaderTest, HostPathsSurviveUpperCasing) {
  WriteBbs();
  dir.Write("Nodes/NodeInfo.Dat", std::string(238, ' '));
  WriteConfig("MVLOGDIR=" + dir.path() + "/bbs\r\nMVDIR=" + dir.path() + "/Nodes\r\n");
  LoadConfiguration(con);
  EXPECT_EQ(con.settings.sysopFirstName, "JANE");
  std::string host;
  ASSERT_EQ(con.pf.files().Resolve(con.settings.nodeInfoPath, host), 0);
  EXPECT_EQ(host, dir.path() + "/Nodes/NodeInfo.Dat");
}

// Host paths end with "/", so the log names the file as the sysop would type it.
TEST_F(LoaderTest, AHostPathNamesItsFilesWithSlashes) {
  const std::string bbs = dir.path() + "/bbs";
  PrepareWithout("bbs/NODEINFO.DAT", "MVLOGDIR=" + bbs + "\r\nMVDIR=" + bbs + "\r\n");
  con.upCalls.runConfigEditor = [&] { WriteBbs(); };
  LoadConfiguration(con);
  EXPECT_NE(Log().find(" Morvane Nodeinfo file [" + bbs + "/NODEINFO.DAT] was not found!\r\n"),
            std::string::npos)
      << Log();
  EXPECT_EQ(con.settings.nodeInfoPath, bbs + "/NODEINFO.DAT");
}

TEST_F(LoaderTest, ShortMakemorvGivesWhatItHoldsAndLimitsApply) {
  WriteBbs();
  dir.Write("bbs/MAKEMORV.DAT", MakemorvBytes("Al", "Bo", "").substr(0, 30));  // names only
  WriteConfig("MVLOGDIR=C:\\BBS\r\nMVDIR=C:\\BBS\r\nMAXNODE=0\r\nSAVER=0\r\n");
  LoadConfiguration(con);
  EXPECT_EQ(con.settings.sysopFirstName, "AL");
  EXPECT_EQ(con.settings.sysopLastName, "BO");
  EXPECT_EQ(con.settings.bbsDir, "C:\\BBS\\");
  EXPECT_EQ(con.settings.maxNode, 254);
  EXPECT_EQ(con.settings.saver, 30);
}

TEST_F(LoaderTest, MissingSecurityLevelsAreLoggedAndLeaveTheListEmpty) {
  WriteBbs();
  std::filesystem::remove(dir.File("bbs/SECLEVEL.DAT"));
  WriteConfig("MVLOGDIR=C:\\BBS\r\n");
  con.settings.securityLevels = {"OLD"};
  LoadConfiguration(con);
  EXPECT_TRUE(con.settings.securityLevels.empty());
  EXPECT_NE(Log().find(" Morvane Security definition file [C:\\BBS\\SECLEVEL.DAT] was not found!\r\n"),
            std::string::npos);
}

struct MissingCase {
  const char* file;  // below the temp dir
  const char* screen;
  const char* logLine;
  bool clearsScreen;
};

const MissingCase kMissing[] = {
    {"MVMON.CFG", "Morvane! Monitor Configuration file Missing!",
     "MVMON .CFG file [MVMON.CFG] was not found!", true},
    {"bbs/MAKEMORV.DAT", "Morvane! MAKEMORV.DAT Not found!",
     "Morvane Makemorv file [C:\\BBS\\MAKEMORV.DAT] was not found!", false},
    {"bbs/NODEINFO.DAT", "Morvane! NODEINFO.DAT Not found!",
     "Morvane Nodeinfo file [C:\\BBS\\NODEINFO.DAT] was not found!", false},
};

const std::string kConfig = "MVLOGDIR=C:\\BBS\r\nPROG=Editor;EDIT.COM\r\nUSER=Ann\r\n";

TEST_F(LoaderTest, MissingFileRunsTheEditorThenReadsAgain) {
  for (const MissingCase& c : kMissing) {
    SCOPED_TRACE(c.file);
    PrepareWithout(c.file, kConfig);
    vm.platform->video.at(5, 5).ch = '#';
    int editorRuns = 0;
    con.upCalls.runConfigEditor = [&] {
      ++editorRuns;
      // The editor is told why it opened, to keep over its screen.
      EXPECT_EQ(con.state.rowOneNotice, c.screen);
      // What the editor's answer amounts to: the file is there again.
      WriteBbs();
      WriteConfig(kConfig);
    };
    LoadConfiguration(con);
    EXPECT_EQ(editorRuns, 1);
    EXPECT_TRUE(con.state.rowOneNotice.empty());
    EXPECT_EQ(Row1().substr(0, std::string(c.screen).size()), c.screen);
    EXPECT_EQ(vm.platform->video.at(5, 5).ch == ' ', c.clearsScreen);
    const std::string log = Log();
    EXPECT_NE(log.find(std::string(" ") + c.logLine + "\r\n"), std::string::npos) << log;
    EXPECT_EQ(log.find("MVMON log created at "), 0u);
    // The reading after the editor starts from the start-up state: no entry twice.
    ASSERT_EQ(con.settings.programs.size(), 2u);
    EXPECT_EQ(con.settings.programs[1].command, "EDIT.COM");
    EXPECT_EQ(con.settings.vipCallers.size(), 1u);
  }
}

TEST_F(LoaderTest, MissingFileWithoutEditorEndsWithThePath) {
  for (const MissingCase& c : kMissing) {
    SCOPED_TRACE(c.file);
    PrepareWithout(c.file, kConfig);
    con.settings.exitMessage.clear();
    try {
      LoadConfiguration(con);
      ADD_FAILURE() << "no exit";
    } catch (const platform::ProgramExit& e) {
      EXPECT_EQ(e.code, kMissingFileExitCode);
    }
    const std::string& msg = con.settings.exitMessage;
    const std::string name = std::filesystem::path(c.file).filename().string();
    EXPECT_NE(msg.find(name + " was not found at "), std::string::npos) << msg;
    EXPECT_NE(msg.find(dir.File(c.file)), std::string::npos) << msg;  // where it was looked for
    EXPECT_EQ(Row1().substr(0, std::string(c.screen).size()), c.screen);
  }
}

TEST(ComspecEntry, FirstStringContainingComspec) {
  const struct {
    std::vector<std::string> env;
    std::optional<std::string> command;
  } cases[] = {
      {{"PATH=X", "COMSPEC=C:\\COMMAND.COM", "COMSPEC=OTHER"}, "C:\\COMMAND.COM"},
      {{"MYCOMSPEC=D:\\4DOS.COM"}, "D:\\4DOS.COM"},
      {{"COMSPEC="}, ""},
      {{"COMSPEC"}, ""},
      {{"PATH=X", "comspec=lower"}, std::nullopt},
      {{}, std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(ComspecEntry(c.env), c.command);
}

TEST_F(LoaderTest, ShellIsCommandWithoutComspec) {
  WriteBbs();
  WriteConfig("MVLOGDIR=C:\\BBS\r\n");
  vm.platform->environment = {"PATH=C:\\DOS"};
  LoadConfiguration(con);  // the file-sharing probe runs and passes on this file system
  EXPECT_EQ(con.settings.programs.at(0).command, "COMMAND");
  EXPECT_FALSE(std::filesystem::exists(dir.File("MVMON.T00")));
}

// Another program's lock on some bytes of a file, until it lets go.
class HeldLock {
 public:
  HeldLock(const std::string& path, off_t offset, off_t length) : fd_(open(path.c_str(), O_RDWR)) {
    struct flock fl {};
    fl.l_type = F_WRLCK;
    fl.l_whence = SEEK_SET;
    fl.l_start = offset;
    fl.l_len = length;
    EXPECT_EQ(fcntl(fd_, F_OFD_SETLK, &fl), 0) << path;
  }
  ~HeldLock() { Release(); }
  void Release() {
    if (fd_ >= 0) close(fd_);
    fd_ = -1;
  }

 private:
  int fd_;
};

// The loader on a machine whose frames the test watches while the BBS holds a record.
class BusyFileTest : public LoaderTest {
 protected:
  BusyFileTest() {
    watched.quiet->onRender = [this](const platform::VideoMemory& v) {
      const std::string row = platform::RowText(v, 1);
      if (row.rfind("waiting for ", 0) == 0) {
        notices.push_back(common::RTrim(row));
        if (releaseOnNotice && Now() >= releaseAt) releaseOnNotice->Release();
      }
    };
    SetColours(*busy);
    SetStartupState(*busy);
    busy->upCalls.runConfigEditor = [] { throw std::runtime_error("the editor was opened"); };
  }
  std::string BusyRow1() const { return platform::RowText(watched.vm.platform->video, 1); }
  double Now() const { return watched.vm.clock->SecondsSinceMidnight(); }
  std::size_t LogCount(const std::string& text) const {
    const std::string log = Log();
    std::size_t n = 0;
    for (std::size_t at = log.find(text); at != std::string::npos; at = log.find(text, at + 1)) ++n;
    return n;
  }

  std::vector<std::string> notices;
  HeldLock* releaseOnNotice = nullptr;  // let go at the first notice from releaseAt on
  double releaseAt = 0;
  testing_support::TestConsole watched{dir, testing_support::Time::kQuiet};
  std::unique_ptr<console::Console>& busy = watched.con;
};

// MAKEMORV.DAT held past several lock waits is waited for, with a notice, and not taken for
// a missing file: no editor on an empty BBS folder. The log has the start and the end of the
// wait, not a line a lock wait.
TEST_F(BusyFileTest, BusyMakemorvIsWaitedForNeverMissing) {
  WriteBbs();
  WriteConfig("MVLOGDIR=C:\\BBS\r\n");  // the BBS directory comes from MAKEMORV.DAT
  HeldLock lock(dir.File("bbs/MAKEMORV.DAT"), 0, kBbsConfigRecordLength);
  releaseOnNotice = &lock;
  releaseAt = Now() + 3.5 * mvfile::kLockRetryLimit;
  EXPECT_NO_THROW(LoadConfiguration(*busy));
  ASSERT_FALSE(notices.empty());
  EXPECT_EQ(notices.front(), "waiting for MAKEMORV.DAT");
  EXPECT_GE(Now(), releaseAt);
  EXPECT_EQ(busy->settings.bbsDir, "C:\\BBS\\");
  EXPECT_EQ(busy->settings.sysopFirstName, "JANE");
  const std::string log = Log();
  EXPECT_EQ(log.find("was not found"), std::string::npos) << log;
  EXPECT_EQ(LogCount("C:\\BBS\\MAKEMORV.DAT record 1 is locked by another program (DOS error 70 (locked or "
                     "write-protected)); waiting for it\r\n"),
            1u)
      << log;
  EXPECT_EQ(LogCount("C:\\BBS\\MAKEMORV.DAT record 1 is no longer locked and was read\r\n"), 1u) << log;
  EXPECT_EQ(LogCount("FILE LOCK FAILED"), 0u) << log;
  EXPECT_EQ(BusyRow1().find("waiting"), std::string::npos);  // row 1 is given back
}

// A level that stays locked is waited for a while, then left out with a word on the
// screen and in the log; the other levels are read.
TEST_F(BusyFileTest, LevelThatStaysLockedIsReportedNotDroppedSilently) {
  WriteBbs();
  WriteConfig("MVLOGDIR=C:\\BBS\r\nMVDIR=C:\\BBS\r\n");
  HeldLock lock(dir.File("bbs/SECLEVEL.DAT"), 2 * kSecLevelRecordLength, kSecLevelRecordLength);  // NORMAL
  EXPECT_NO_THROW(LoadConfiguration(*busy));
  EXPECT_EQ(busy->settings.securityLevels,
            (std::vector<std::string>{"SYSOP            999 Minutes per day ",
                                      "VISITOR           30 Minutes per day "}));
  ASSERT_FALSE(notices.empty());
  EXPECT_EQ(notices.front(), "waiting for SECLEVEL.DAT");
  EXPECT_NE(Log().find("Morvane Security definition file [C:\\BBS\\SECLEVEL.DAT] record 3 could not be read "
                       "(DOS error 70 (locked or write-protected)); that level is not in the lists\r\n"),
            std::string::npos)
      << Log();
  EXPECT_EQ(LogCount("C:\\BBS\\SECLEVEL.DAT record 3 is locked by another program (DOS error 70 (locked or "
                     "write-protected)); waiting for it\r\n"),
            1u)
      << Log();
  EXPECT_EQ(LogCount("FILE LOCK FAILED"), 0u) << Log();
  EXPECT_EQ(common::RTrim(BusyRow1()), "1 level of SECLEVEL.DAT could not be read, see MVMON.LOG");
}

}  // namespace
}  // namespace mvinit
