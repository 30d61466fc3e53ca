// The screen saver on the headless console: when it starts, what the box shows, how it
// moves, what stops it and that the screen comes back as it was.
#include "MVDISP/saver.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "MVDISP/popup.h"
#include "common/dates.h"
#include "common/format.h"
#include "common/screen.h"
#include "support/test_bbs.h"

namespace {

using mvdisp::SaverRecord;
using testing_support::TestBbs;
using testing_support::TestConsole;

const std::string kTitle = "Screen Saver Active...";

std::vector<platform::Cell> Cells(const TestConsole& tc) {
  const auto& c = tc.vm.platform->video.cells;
  return {c.begin(), c.end()};
}

// Where the box's top line is: its row and left column, {0, 0} when no box shows.
struct BoxAt {
  int row = 0, left = 0;
  bool operator==(const BoxAt&) const = default;
};
BoxAt FindBox(const TestConsole& tc) {
  for (int row = 1; row <= platform::kScreenRows; ++row) {
    const std::size_t at = tc.Row(row).find(kTitle);
    if (at != std::string::npos) return {row, static_cast<int>(at) - 1};
  }
  return {};
}

std::string Now(const TestConsole& tc) {
  return common::SecsToTime(tc.vm.clock->SecondsSinceMidnight());
}

// A SAVER.TBL record: fields blank-padded to their widths.
std::string Record(const std::string& first, const std::string& last, const std::string& from,
                   const std::string& to, const std::string& numbers, const std::vector<std::string>& lines) {
  std::string r = common::Pad(first, 10) + common::Pad(last, 10) + common::Pad(from, 5) + common::Pad(to, 5) +
                  common::Pad(numbers, 9);
  for (const std::string& line : lines) r += common::Pad(line, 40);
  return common::Pad(r, mvdisp::kSaverRecordSize);
}

// The console idle until the saver has just started.
void IdleIntoSaver(TestConsole& tc) {
  tc.vm.terminal->Pass(31.5);  // SAVER is 30 seconds
  tc.Run();
}

TEST(SaverScreen, StartsAfterSaverSecondsTicksEachSecondAndEscapeBringsTheScreenBack) {
  TestBbs bbs(3, "SAVER=20\r\n");
  TestConsole tc(bbs);
  tc.vm.terminal->Pass(19);
  tc.Run();
  ASSERT_FALSE(tc.con->state.SaverActive);
  const std::vector<platform::Cell> before = Cells(tc);

  tc.vm.terminal->Pass(2);
  tc.Run();
  ASSERT_TRUE(tc.con->state.SaverActive);
  const BoxAt box = FindBox(tc);
  ASSERT_NE(box.row, 0);
  EXPECT_GE(box.row, 3);
  EXPECT_LE(box.left, 35);
  EXPECT_EQ(tc.Row(box.row + 1, box.left + 1, 28), "Morvane! System Monitor 2.16");
  EXPECT_EQ(tc.Row(box.row, box.left + 34, 8), Now(tc));
  EXPECT_EQ(tc.Row(box.row + 2, box.left, 43), "\xC0" + std::string(41, '\xC4') + "\xD9");
  EXPECT_EQ(tc.Attr(box.row + 1, box.left + 1), tc.con->colours.field);
  EXPECT_EQ(tc.Attr(1, 1), 31);
  EXPECT_EQ(tc.Row(2, 70, 8).find(':'), std::string::npos);  // the console's clock is gone
  const std::string started = tc.Row(box.row, box.left + 34, 8);

  tc.vm.terminal->Pass(1);  // a second later the clock goes on, the box stays
  tc.Run();
  EXPECT_EQ(FindBox(tc), box);
  EXPECT_EQ(tc.Row(box.row, box.left + 34, 8), Now(tc));
  EXPECT_NE(Now(tc), started);

  tc.vm.terminal->Pass(20);  // past the interval the box moves
  tc.Run();
  EXPECT_NE(FindBox(tc), box);
  EXPECT_NE(FindBox(tc).row, 0);

  tc.vm.terminal->Keys("\x1b");
  tc.Run();
  EXPECT_FALSE(tc.con->state.SaverActive);
  std::vector<platform::Cell> after = Cells(tc);
  // Everything is back; only the console's clock shows the second the saver started.
  for (int col = 70; col < 78; ++col)
    after[platform::kScreenCols + col - 1] = before[platform::kScreenCols + col - 1];
  EXPECT_EQ(after, before);
  EXPECT_EQ(tc.Row(2, 70, 8), common::SecsToTime(common::TimeToSecs(started) - 1));
}

TEST(SaverScreen, MouseMovementStopsItAndTheIdleTimeStartsAgain) {
  TestBbs bbs(2);
  TestConsole tc(bbs);
  IdleIntoSaver(tc);
  ASSERT_TRUE(tc.con->state.SaverActive);
  tc.vm.terminal->MouseMove(40, 12);
  tc.vm.terminal->Pass(29);
  tc.Run();
  EXPECT_FALSE(tc.con->state.SaverActive);
  EXPECT_EQ(tc.Row(4, 1, 80).find(kTitle), std::string::npos);
  tc.vm.terminal->Pass(2);
  tc.Run();
  EXPECT_TRUE(tc.con->state.SaverActive);
}

TEST(SaverScreen, RaisedAlarmsWakeItButASecurityAlarmDoesNot) {
  struct Case {
    const char* name;
    void (*raise)(console::Console&, double now);
    bool wakes;
  };
  const Case cases[] = {
      {"page", [](console::Console& c, double now) { c.state.pageAlarmStart = now; }, true},
      {"vip", [](console::Console& c, double now) { c.state.vipAlarmStart = now; }, true},
      {"hung", [](console::Console& c, double) { c.state.HungAlarmState = -1; }, true},
      {"security", [](console::Console& c, double now) { c.state.secAlarmStart = now; }, false},
  };
  for (const Case& k : cases) {
    TestBbs bbs(1, "HUNGALARM=10,ON\r\nPAGEALARM=10,ON\r\nCALLERALARM=10,ON\r\nSECALARM=10,ON\r\n");
    TestConsole tc(bbs);
    IdleIntoSaver(tc);
    ASSERT_TRUE(tc.con->state.SaverActive) << k.name;
    tc.vm.speaker->played.clear();
    k.raise(*tc.con, tc.vm.clock->SecondsSinceMidnight());
    tc.vm.terminal->Pass(1);
    tc.Run();
    EXPECT_EQ(tc.con->state.SaverActive, !k.wakes) << k.name;
    EXPECT_EQ(FindBox(tc).row == 0, k.wakes) << k.name;
    EXPECT_FALSE(tc.vm.speaker->played.empty()) << k.name;
  }
}

TEST(SaverScreen, StopPutsBackAnOpenWindowAndLeavesTheDialogSlotAlone) {
  TestBbs bbs(2);
  TestConsole tc(bbs);
  tc.Run();
  console::Console& con = *tc.con;
  mvdisp::ScreenRect under{8, 20, 14, 60};
  mvdisp::StoreScreen(con, 0, mvdisp::kSlotDialog, under);
  const console::SavedScreen dialogSlot = con.state.screenSlots[0];
  mvdisp::DrawWindow(con.pf, 8, 20, 14, 60, 1, con.colours.window);
  common::FastPrint(con.pf, "Bring Node Down?", 9, 22, con.colours.window);
  common::Locate(con.pf, 9, 39);
  const std::vector<platform::Cell> withWindow = Cells(tc);

  mvdisp::Saver(con, true);
  ASSERT_TRUE(con.state.SaverActive);
  ASSERT_NE(Cells(tc), withWindow);
  mvdisp::Saver(con, false);
  EXPECT_FALSE(con.state.SaverActive);
  EXPECT_EQ(Cells(tc), withWindow);
  EXPECT_EQ(con.state.screenSlots[0].cells, dialogSlot.cells);
  EXPECT_EQ(con.pf.video.cursorRow, 9);
  EXPECT_EQ(con.pf.video.cursorCol, 39);
  EXPECT_DOUBLE_EQ(con.state.LastActivityTime, tc.vm.clock->SecondsSinceMidnight());
  mvdisp::Saver(con, false);  // a second stop changes nothing
  EXPECT_EQ(Cells(tc), withWindow);
}

TEST(SaverTable, RecordFieldsAreCutAndReadAsNumbers) {
  const std::string bytes = Record("12-24", "12-26-2027", "22:00", "", " 78 79  5",
                                   {"  Merry Christmas   ", "line two", "", "after the gap"});
  const SaverRecord r =
      mvdisp::ParseSaverRecord({reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()});
  EXPECT_EQ(r.firstDay, "12-24");
  EXPECT_EQ(r.lastDay, "12-26-2027");
  EXPECT_EQ(r.earliest, "22:00");
  EXPECT_EQ(r.latest, "");
  EXPECT_EQ(r.screenAttr, 78);
  EXPECT_EQ(r.boxAttr, 79);
  EXPECT_EQ(r.interval, 5);
  EXPECT_EQ(r.lines, (std::vector<std::string>{"  Merry Christmas", "line two"}));

  const struct {
    std::string numbers;
    int screen, box, interval;
  } numbers[] = {
      {"         ", 0, 0, 0}, {"abc-5 +7x", 0, 0, 7}, {"99925600 ", 0, 0, 0}, {"255  1999", 255, 1, 999}};
  for (const auto& n : numbers) {
    const std::string b = Record("", "", "", "", n.numbers, {"x"});
    const SaverRecord p =
        mvdisp::ParseSaverRecord({reinterpret_cast<const std::uint8_t*>(b.data()), b.size()});
    EXPECT_EQ(p.screenAttr, n.screen) << n.numbers;
    EXPECT_EQ(p.boxAttr, n.box) << n.numbers;
    EXPECT_EQ(p.interval, n.interval) << n.numbers;
  }
  const std::string cut = bytes.substr(0, 45);  // a record cut short reads the rest as blanks
  const SaverRecord c =
      mvdisp::ParseSaverRecord({reinterpret_cast<const std::uint8_t*>(cut.data()), cut.size()});
  EXPECT_EQ(c.lines, (std::vector<std::string>{"  Merr"}));
}

TEST(SaverTable, RecordsAreShownOnlyOnTheirDaysAndHours) {
  const struct {
    std::string first, last, from, to;
    platform::Date today;
    const char* time;
    bool valid;
  } cases[] = {
      {"", "", "", "", {2026, 7, 4}, "03:00", true},  // blank fields do not restrict
      {"12-24", "12-26", "", "", {2026, 12, 23}, "12:00", false},
      {"12-24", "12-26", "", "", {2026, 12, 24}, "00:00", true},
      {"12-24", "12-26", "", "", {2031, 12, 26}, "23:59", true},
      {"12-24", "12-26", "", "", {2026, 12, 27}, "12:00", false},
      {"", "", "22:00", "", {2026, 5, 1}, "21:59", false},
      {"", "", "22:00", "", {2026, 5, 1}, "22:00", true},
      {"", "", "22:00", "", {2026, 5, 1}, "23:59", true},
      {"", "", "", "06:30", {2026, 5, 1}, "06:31", false},
      {"12-20-2025", "01-05-2026", "", "", {2026, 1, 2}, "12:00", true},  // across the new year
      {"12-20-2025", "01-05-2026", "", "", {2026, 1, 6}, "12:00", false},
      {"12-20-2025", "01-05-2026", "", "", {2025, 12, 19}, "12:00", false},
      {"02-01-2026", "", "", "", {2027, 1, 15}, "12:00", true},
      {"12-30", "01-02", "", "", {2027, 1, 1}, "12:00", true},  // every turn of the year
      {"12-30", "01-02", "", "", {2027, 6, 1}, "12:00", false},
      {"", "", "22:00", "06:00", {2026, 5, 1}, "03:00", true},  // overnight
      {"", "", "22:00", "06:00", {2026, 5, 1}, "12:00", false},
  };
  for (const auto& c : cases) {
    SaverRecord r{c.first, c.last, c.from, c.to, 0, 0, 0, {"hello"}};
    EXPECT_EQ(mvdisp::SaverRecordValid(r, c.today, static_cast<double>(common::TimeToSecs(c.time))), c.valid)
        << c.first << ".." << c.last << " " << c.from << ".." << c.to << " at " << c.time;
  }
  const SaverRecord noMessage{"", "", "", "", 0, 0, 0, {}};
  EXPECT_FALSE(mvdisp::SaverRecordValid(noMessage, {2026, 5, 1}, 0));
}

TEST(SaverTable, MessagesRotateWithTheirLooksAndIntervals) {
  TestBbs bbs(1);
  bbs.dir.Write("SAVER.TBL", Record("01-01-2020", "01-02-2020", "", "", "", {"Long ago"}) +
                                 Record("", "", "", "", "112 79  5", {"Welcome to the BBS", "Call again"}) +
                                 Record("", "", "", "", "", {"Third"}) + "a torn last record");
  TestConsole tc(bbs);
  IdleIntoSaver(tc);
  BoxAt box = FindBox(tc);
  ASSERT_NE(box.row, 0);
  EXPECT_EQ(tc.Row(box.row + 1, box.left + 1, 19), "Welcome to the BBS ");
  EXPECT_EQ(tc.Row(box.row + 2, box.left + 1, 10), "Call again");
  EXPECT_EQ(tc.Row(box.row + 3, box.left, 1), "\xC0");
  EXPECT_EQ(tc.Attr(1, 1), 112);
  EXPECT_EQ(tc.Attr(box.row + 1, box.left + 1), 79);

  tc.vm.terminal->Pass(6);  // its interval is 5 seconds
  tc.Run();
  box = FindBox(tc);
  ASSERT_NE(box.row, 0);
  EXPECT_EQ(tc.Row(box.row + 1, box.left + 1, 6), "Third ");
  EXPECT_EQ(tc.Attr(1, 1), 31);
  EXPECT_EQ(tc.Attr(box.row + 1, box.left + 1), tc.con->colours.field);

  tc.vm.terminal->Pass(10);  // the SAVER interval now: no move yet
  tc.Run();
  EXPECT_EQ(FindBox(tc), box);
  tc.vm.terminal->Pass(21);  // round again, past the out-of-date first record
  tc.Run();
  box = FindBox(tc);
  EXPECT_EQ(tc.Row(box.row + 1, box.left + 1, 18), "Welcome to the BBS");
}

TEST(SaverTable, NoValidRecordShowsTheDefaultLineInTheLastRecordsLooks) {
  TestBbs bbs(1);
  bbs.dir.Write("SAVER.TBL", Record("01-01-2020", "01-02-2020", "", "", "", {"Long ago"}) +
                                 Record("", "", "", "", "113 78", {}));
  TestConsole tc(bbs);
  IdleIntoSaver(tc);
  const BoxAt box = FindBox(tc);
  ASSERT_NE(box.row, 0);
  EXPECT_EQ(tc.Row(box.row + 1, box.left + 1, 28), "Morvane! System Monitor 2.16");
  EXPECT_EQ(tc.Attr(1, 1), 113);
  EXPECT_EQ(tc.Attr(box.row + 1, box.left + 1), 78);
}

}  // namespace
