// Node flags written into NODEINFO.DAT and the down-request files.
#include <gtest/gtest.h>

#include <filesystem>

#include "MVFILE/shared_io.h"
#include "MVMON/node_control.h"
#include "MVMON/system_menu.h"
#include "common/dates.h"
#include "rig.h"

namespace mvmon {
namespace {

using mvfile::GetNodeFlag;
using mvfile::RecordBytes;
using mvfile_test::NodeFile;
using mvfile_test::Rig;

TEST(SetNodeFlag, ChangesOneBitOfTheRecordAsItIsNow) {
  Rig rig(5);
  rig.WriteNodeFile(NodeFile({{}, {}, {}, {}, {}}));
  // The console's copy says every flag is off; since then the BBS set flag 12 and bits the
  // console does not know.
  RecordBytes r = rig.FileRecord(6);
  mvfile::PutNodeFlag(r, 12, true);
  r[144] |= 0xF0;
  r[145] = 0x5A;
  r[237] = 'e';
  std::vector<RecordBytes> file = NodeFile({{}, {}, {}, {}, {}});
  file[5] = r;
  rig.WriteNodeFile(file);

  // The console's own entry still has flag 12 off, so only a fresh read of the record keeps it.
  // Comparing whole records shows up a change to another byte, and record 5 staying zero rules out
  // a write to node 4.
  SetNodeFlag(*rig.con, mvfile::kFlagNextDown, -1, 5);
  EXPECT_EQ(rig.con->nodes[5].flag[mvfile::kFlagNextDown], -1);
  RecordBytes want = r;
  mvfile::PutNodeFlag(want, mvfile::kFlagNextDown, true);
  EXPECT_EQ(rig.FileRecord(6), want);
  EXPECT_EQ(rig.FileRecord(5), RecordBytes{});

  SetNodeFlag(*rig.con, 12, 0, 5);
  EXPECT_FALSE(GetNodeFlag(rig.FileRecord(6), 12));
  EXPECT_TRUE(GetNodeFlag(rig.FileRecord(6), mvfile::kFlagNextDown));
}

// Flags count from 1, so flag n is bit (n - 1) % 8 of byte 142 + (n - 1) / 8: flag 8 gives byte
// 142, flag 16 byte 143, both bit 7. Taking n % 8 would hit bit 0. Both -1 and 1 count as set.
TEST(SetNodeFlag, FlagsEightAndSixteenGoToBitSeven) {
  Rig rig(1);
  rig.WriteNodeFile(NodeFile({{}}));
  SetNodeFlag(*rig.con, 8, -1, 1);
  SetNodeFlag(*rig.con, 16, 1, 1);
  const RecordBytes r = rig.FileRecord(2);
  EXPECT_EQ(r[142], 0x80);
  EXPECT_EQ(r[143], 0x80);
}

TEST(LogOffCaller, SetsFlagTenAndTheRequest) {
  Rig rig(2);
  rig.WriteNodeFile(NodeFile({{}, {}}));
  LogOffCaller(*rig.con, 2);
  EXPECT_TRUE(GetNodeFlag(rig.FileRecord(3), mvfile::kFlagLogoffCaller));
  EXPECT_EQ(rig.con->nodes[2].DownRequest, mvfile::kLogoffNow);
}

TEST(ResetSystemStats, TouchesOnlyThePeriodCountsAndTheStamp) {
  Rig rig(2);
  RecordBytes sys;
  // Giving byte i the value i, cut to 8 bits, makes the counts in bytes 55 to 62 nonzero
  // beforehand and lets a stray write show.
  for (std::size_t i = 0; i < sys.size(); ++i) sys[i] = static_cast<std::uint8_t>(i);
  std::vector<RecordBytes> file = NodeFile({{}, {}});
  file[0] = sys;
  rig.WriteNodeFile(file);
  rig.clock->Set({2026, 12, 22}, 3600.75);
  ResetSystemStats(*rig.con);

  RecordBytes want = sys;
  for (std::size_t i = 55; i < 63; ++i) want[i] = 0;
  const int day = mvfile::StoredDay(common::DateToDay("12-22-2026"));
  // Day and seconds are stored low byte first, in 16 and 32 bits. The clock's fraction is dropped:
  // 3600.75 becomes 3600, not 3601.
  want[191] = static_cast<std::uint8_t>(day & 0xFF);
  want[192] = static_cast<std::uint8_t>(day >> 8);
  want[193] = 0x10;  // 3600 = 0x0E10
  want[194] = 0x0E;
  want[195] = want[196] = 0;
  EXPECT_EQ(rig.FileRecord(1), want);
  // file[2] is record 3, node 2's, which resetting the system record must leave alone.
  EXPECT_EQ(rig.FileRecord(3), file[2]);
}

TEST(DownFile, NamesUseThePlainNodeNumber) {
  Rig rig(1);
  rig.con->settings.bbsDir = "C:\\BBS\\";
  EXPECT_EQ(DownFilePath(*rig.con, 7), "C:\\BBS\\MVMDN.7");
  EXPECT_EQ(DownFilePath(*rig.con, 12), "C:\\BBS\\MVMDN.12");
  EXPECT_EQ(DownFilePath(*rig.con, 123), "C:\\BBS\\MVMDN.123");
  // A missing final backslash is added, so both spellings of the folder give the same path.
  rig.con->settings.bbsDir = "C:\\BBS";
  EXPECT_EQ(DownFilePath(*rig.con, 7), "C:\\BBS\\MVMDN.7");
}

TEST(DownFile, CreateMarkAndDelete) {
  Rig rig(12);
  CreateDownFile(*rig.con, 12);
  EXPECT_EQ(rig.dir.Read("MVMDN.12"), "");
  // The content tells the requests apart: empty for a plain down, one blank for a reboot.
  MarkReboot(*rig.con, 12);
  EXPECT_EQ(rig.dir.Read("MVMDN.12"), " ");
  EXPECT_TRUE(DownFileExists(*rig.con, 12));
  CreateDownFile(*rig.con, 12);  // a later plain down request wins
  EXPECT_EQ(rig.dir.Read("MVMDN.12"), "");
  DeleteDownFile(*rig.con, 12);
  EXPECT_FALSE(std::filesystem::exists(rig.dir.File("MVMDN.12")));
  // Deleting again with the file already gone must do no harm.
  DeleteDownFile(*rig.con, 12);
  MarkReboot(*rig.con, 3);  // no file: nothing is created
  EXPECT_FALSE(std::filesystem::exists(rig.dir.File("MVMDN.3")));
}

}  // namespace
}  // namespace mvmon
