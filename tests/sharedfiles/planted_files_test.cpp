// The console's own files in folders others can write to: a symbolic link (or a folder)
// planted where the console makes a file is never written through and the refusal is told;
// the BBS's own files and a linked BBS folder still work. Outside texts reach the log as one
// line each.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

#include "MVDISP/chat_window.h"
#include "MVFILE/shared_io.h"
#include "MVINIT/config_file.h"
#include "MVMON/node_control.h"
#include "MVMON/system_menu.h"
#include "console/monitor_log.h"
#include "support/test_bbs.h"

namespace {

namespace fs = std::filesystem;
using testing_support::Caller;
using testing_support::TempDir;
using testing_support::TestBbs;
using testing_support::TestConsole;

constexpr const char* kPrecious = "PRECIOUS\n";
constexpr int kDownNowAndReboot = 3;  // System Control Menu items
constexpr int kDownNow = 2;

enum class Planted { kLink, kDangling };

struct PlantCase {
  const char* name;  // where the console makes its file, in the BBS folder
  std::function<void(TestConsole&)> act;
  std::string logged;  // what the log says ("" for the log itself)
  bool saves = false;  // a work file of the configuration: the link is removed and the save made
};

void SaveConfig(TestConsole& tc) {
  const mvinit::ReplaceResult r = mvinit::ReplaceConfigFile(tc.con->pf.files(), "MAXNODE=1\r\n");
  EXPECT_TRUE(r.ok());
  EXPECT_EQ(r.backupError, 0);
}

const PlantCase kOwnFiles[] = {
    {"MVMDN.1", [](TestConsole& tc) { mvmon::RunSystemControlItem(*tc.con, kDownNowAndReboot); },
     "Sysop: node 1 down now and marked for a reboot failed (DOS error 88 (not a plain file))"},
    {"CHAT.001",
     [](TestConsole& tc) {
       tc.con->state.ChatNode = 1;
       mvdisp::ChatWindow w;
       EXPECT_FALSE(mvdisp::OpenChatFile(*tc.con, w));
     },
     "CHAT.001 ERROR= 88 (not a plain file)"},
    {"MVMON.T00", [](TestConsole& tc) { mvfile::ProbeFileSharing(*tc.con); },
     "FILE OPEN FAILED, FILE=MVMON.T00 HANDLE=-1 ERROR= 88"},
    {"MVMON.LOG", [](TestConsole& tc) { console::WriteLogLine(*tc.con, "anything"); }, ""},
    {"MVMON.CF$", SaveConfig, "", true},
    {"MVMON.CB$", SaveConfig, "", true},
};

bool IsLink(const std::string& path) {
  return fs::is_symlink(fs::symlink_status(path));
}

TEST(PlantedFiles, ALinkWhereTheConsoleWritesIsRefusedAndItsTargetKept) {
  for (const PlantCase& c : kOwnFiles) {
    for (const Planted planted : {Planted::kLink, Planted::kDangling}) {
      SCOPED_TRACE(std::string(c.name) + (planted == Planted::kLink ? " linked" : " dangling"));
      TestBbs bbs(1);
      const std::string config = bbs.dir.Read("MVMON.CFG");
      bbs.dir.Write("MVMON.CF1", "OLD BACKUP\r\n");
      TestConsole tc(bbs);
      tc.Run();
      TempDir elsewhere;
      const std::string target = elsewhere.File("target");
      if (planted == Planted::kLink) elsewhere.Write("target", kPrecious);
      fs::remove(bbs.dir.File(c.name));
      fs::create_symlink(target, bbs.dir.File(c.name));
      tc.con->state.logFailureShown = false;

      c.act(tc);

      if (planted == Planted::kLink)
        EXPECT_EQ(elsewhere.Read("target"), kPrecious);
      else
        EXPECT_FALSE(fs::exists(fs::symlink_status(target)));
      EXPECT_FALSE(IsLink(bbs.dir.File("MVMON.CFG")));
      EXPECT_FALSE(IsLink(bbs.dir.File("MVMON.CF1")));
      EXPECT_EQ(bbs.dir.Read("MVMON.CFG"), c.saves ? "MAXNODE=1\r\n" : config);
      EXPECT_EQ(bbs.dir.Read("MVMON.CF1"), c.saves ? config : "OLD BACKUP\r\n");
      EXPECT_EQ(IsLink(bbs.dir.File(c.name)), !c.saves);
      if (std::string(c.name) == "MVMON.LOG") {
        EXPECT_EQ(tc.Row(1).rfind("MVMON.LOG could not be written (DOS error 88", 0), 0u) << tc.Row(1);
      } else if (!c.logged.empty()) {
        EXPECT_NE(bbs.Log().find(c.logged), std::string::npos) << bbs.Log();
      }
      if (std::string(c.name) == "MVMDN.1") {
        EXPECT_EQ(tc.Row(1),
                  "node 1 down now and marked for a reboot failed (DOS error 88 (not a plain file))");
      }
    }
  }
}

// A folder of the request's name: the request cannot be made, and the console says so and
// keeps the node's request standing.
TEST(PlantedFiles, ADownRequestThatCannotBeWrittenIsToldAndHeld) {
  TestBbs bbs(1);
  bbs.WriteNode(1, Caller("ANN LEE"));
  TestConsole tc(bbs);
  tc.Run();
  bbs.dir.MakeDir("MVMDN.1");
  mvmon::RunSystemControlItem(*tc.con, kDownNow);
  const std::string line = "Sysop: node 1 down now failed (DOS error 88 (not a plain file))";
  EXPECT_NE(bbs.Log().find(line), std::string::npos) << bbs.Log();
  EXPECT_EQ(tc.Row(1).rfind(line.substr(std::string("Sysop: ").size()), 0), 0u) << tc.Row(1);
  EXPECT_TRUE(mvmon::DownFileExists(*tc.con, 1));
  EXPECT_TRUE(fs::is_directory(bbs.dir.File("MVMDN.1")));
}

// The BBS's files may be links the sysop made, and the BBS folder itself may be one.
TEST(PlantedFiles, TheBbsFilesAndALinkedBbsFolderAreFollowed) {
  TestBbs bbs(1);
  TempDir elsewhere;
  fs::rename(bbs.dir.File("NODEINFO.DAT"), elsewhere.File("NODEINFO.DAT"));
  fs::create_symlink(elsewhere.File("NODEINFO.DAT"), bbs.dir.File("NODEINFO.DAT"));
  TestConsole tc(bbs);
  tc.Run();
  fs::create_directory_symlink(elsewhere.path(), bbs.dir.File("LINKED"));
  tc.con->settings.bbsDir = bbs.dir.File("LINKED") + "/";
  EXPECT_EQ(mvmon::NodeDownNow(*tc.con, 1), 0);
  EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(elsewhere.File("MVMDN.1"))));
  EXPECT_TRUE(IsLink(bbs.dir.File("NODEINFO.DAT")));
  EXPECT_TRUE(bbs.ReadNode(1).flags[mvfile::kFlagNextDown]);
}

// A caller's name holding line ends, escape sequences and a bell: the entry stays one line.
TEST(LogText, ControlBytesFromTheNodeFileNeverSplitAnEntry) {
  TestBbs bbs(1);
  mvfile::NodeRecord rec = Caller("EVIL\r\n12-22-2026 F\x1b[2J\x07");
  rec.flags[mvfile::kFlagPagingSysop] = true;  // the page alarm logs the name
  bbs.WriteNode(1, rec);
  TestConsole tc(bbs);
  tc.vm.terminal->Pass(2);
  tc.Run();
  console::WriteLogLine(*tc.con, std::string("end\r\nof\x1b]0;test\x07 it"));
  const std::string log = bbs.Log();
  ASSERT_NE(log.find("EVIL12-22-2026 F[2J"), std::string::npos) << log;
  ASSERT_NE(log.find("endof]0;test it"), std::string::npos) << log;
  std::size_t lines = 0;
  for (std::size_t at = 0; at < log.size(); ++lines) {
    const std::size_t end = log.find("\r\n", at);
    ASSERT_NE(end, std::string::npos) << "the log ends inside a line";
    const std::string line = log.substr(at, end - at);
    EXPECT_TRUE(line.rfind("12-22-2026 ", 0) == 0 || line.rfind("MVMON log created", 0) == 0) << line;
    for (const char ch : line) EXPECT_GE(static_cast<unsigned char>(ch), 0x20) << line;
    at = end + 2;
  }
  EXPECT_GE(lines, 3u);
}

}  // namespace
