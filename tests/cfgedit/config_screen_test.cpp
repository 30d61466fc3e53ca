// The configuration screen with a value of its own in every place: lists of different
// lengths and two different folders, so that one value shown in another's place shows.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "cfgedit/editor_rig.h"
#include "common/format.h"

namespace {

using namespace editor_test;

TEST(ConfigScreen, EachListCountsItsOwnEntriesAndEachFolderIsItsOwn) {
  EditorRun run;
  std::filesystem::create_directories(run.bbs.dir.File("logs"));
  run.bbs.dir.Write("logs/MAKEMORV.DAT", run.bbs.dir.Read("MAKEMORV.DAT"));
  run.bbs.dir.Write("MVMON.CFG", Upper("MVDIR=" + run.Dir() + "\\\r\nMVLOGDIR=" + run.Dir() +
                                       "\\logs\\\r\nMAXNODE=3\r\nUSER=ONE VIP\r\n"
                                       "BADCALLER=BAD ONE\r\nBADCALLER=BAD TWO\r\n"
                                       "SYSNAME=SYSOP A\r\nSYSNAME=SYSOP B\r\nSYSNAME=SYSOP C\r\n"
                                       "SECURITY=L1\r\nSECURITY=L2\r\nSECURITY=L3\r\nSECURITY=L4\r\n"
                                       "PROG=A;A\r\nPROG=B;B\r\nPROG=C;C\r\nPROG=D;D\r\n"));
  EXPECT_EQ(run.tc.Run(), -1);  // the script ends inside the editor
  const struct {
    int row;
    std::string text;
  } cells[] = {{13, "1 Active  "}, {14, "2 Active  "}, {15, "3 Active  "},
               {16, "4 Active  "}, {18, "Inactive  "}, {19, "5 Active  "}};  // the shell counts
  for (const auto& c : cells) EXPECT_EQ(run.Cell(c.row, 30, c.text.size()), c.text) << c.row;
  // Host paths written with "\" by an older editor are shown with "/".
  EXPECT_EQ(run.Cell(5, 32, 43), common::Pad(Upper(run.Dir()) + "/", 43));
  EXPECT_EQ(run.Cell(6, 32, 43), common::Pad(Upper(run.Dir()) + "/LOGS/", 43));
}

}  // namespace
