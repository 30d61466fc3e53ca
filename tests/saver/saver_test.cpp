// The screen saver on the headless console: when it starts, what the box shows, how it
// moves, what stops it and that the screen comes back as it was.
#include "MVDISP/saver.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "MVDISP/popup.h"
#include "MVDISP/views.h"
#include "MVFILE/refresh.h"
#include "common/dates.h"
#include "common/format.h"
#include "common/screen.h"
#include "support/test_bbs.h"

namespace {

using mvdisp::SaverRecord;
using testing_support::TestBbs;
using testing_support::TestConsole;

const std::string kTitle = "Screen Saver Active...";

// Copies the whole screen, so that it can be held against the screen after the saver has drawn
// over it and gone.
std::vector<platform::Cell> Cells(const TestConsole& tc) {
  const auto& c = tc.vm.platform->video.cells;
  return {c.begin(), c.end()};
}

// Where the box's top line is: its row and left column, {0, 0} when no box shows.
struct BoxAt {
  int row = 0, left = 0;
  bool operator==(const BoxAt&) const = default;
};
// Finds the box by its title, which starts two columns right of the corner. The search counts from
// 0 and columns from 1: a title at offset 11 starts in column 12, so the left edge is column 10.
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
  // The widths before the text are 10 + 10 + 5 + 5 + 9 = 39 bytes, so the first message line
  // starts at offset 39 and the next one 40 bytes later. The nine bytes of numbers hold three
  // fields of three characters.
  std::string r = common::Pad(first, 10) + common::Pad(last, 10) + common::Pad(from, 5) + common::Pad(to, 5) +
                  common::Pad(numbers, 9);
  for (const std::string& line : lines) r += common::Pad(line, 40);
  return common::Pad(r, mvdisp::kSaverRecordSize);
}

// The console idle until the saver has just started.
void IdleIntoSaver(TestConsole& tc) {
  // The tests that call this leave SAVER out of their configuration and rely on its default. The
  // saver is then up for less than the shortest message interval used here, 5 seconds, so its
  // first message still shows.
  tc.vm.terminal->Pass(31.5);  // SAVER is 30 seconds
  tc.Run();
}

// The script's time adds up over the runs: 19 seconds are short of SAVER=20, 21 are past it, at 22
// the clock has ticked and at 42 the box has moved.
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
  // The place is not fixed, so only its limits are checked. The box is 43 columns wide: with its
  // left edge in column 35 it ends in column 77.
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

  // The default message moves at the SAVER interval, 20 seconds. The box must show at another
  // place and not merely be gone, hence the check against row 0.
  tc.vm.terminal->Pass(20);  // past the interval the box moves
  tc.Run();
  EXPECT_NE(FindBox(tc), box);
  EXPECT_NE(FindBox(tc).row, 0);

  tc.vm.terminal->Keys("\x1b");
  tc.Run();
  EXPECT_FALSE(tc.con->state.SaverActive);
  // Cells lie row by row from index 0, so column 70 of row 2 is at kScreenCols + 69. The clock ran
  // on between the first picture and the saver's start, so its eight cells are left out of the
  // comparison.
  std::vector<platform::Cell> after = Cells(tc);
  // Everything is back; only the console's clock shows the second the saver started.
  for (int col = 70; col < 78; ++col)
    after[platform::kScreenCols + col - 1] = before[platform::kScreenCols + col - 1];
  EXPECT_EQ(after, before);
  // The saver started at 20 seconds and the box was read at 21, so the clock stored with the
  // screen is one second behind the one read.
  EXPECT_EQ(tc.Row(2, 70, 8), common::SecsToTime(common::TimeToSecs(started) - 1));
}

// After the movement 29 seconds are too few for a new start and 31 are enough. Had the idle time
// not started again, the saver would be back within those 29.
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

// The alarms are set directly in the console's state, and one more second lets the loop see them.
TEST(SaverScreen, RaisedAlarmsWakeItButASecurityAlarmDoesNot) {
  struct Case {
    const char* name;
    void (*raise)(console::Console&, double now);
    bool wakes;
  };
  const Case cases[] = {
      {"page", [](console::Console& c, double now) { c.state.pageAlarmStart = now; }, true},
      {"vip", [](console::Console& c, double now) { c.state.vipAlarmStart = now; }, true},
      {"hung", [](console::Console& c, double) { c.state.HungAlarmState = console::HungAlarm::kRaised; },
       true},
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
    // Checked for the security alarm too: it shows that the alarm was at work, and not overlooked,
    // when the saver stayed.
    EXPECT_FALSE(tc.vm.speaker->played.empty()) << k.name;
  }
}

// Calls Saver directly, over a window drawn by hand. The saver must keep its copy of the screen
// outside the dialog slot, or closing the dialog afterwards would bring back the wrong picture.
TEST(SaverScreen, StopPutsBackAnOpenWindowAndLeavesTheDialogSlotAlone) {
  TestBbs bbs(2);
  TestConsole tc(bbs);
  tc.Run();
  console::Console& con = *tc.con;
  mvdisp::ScreenRect under{8, 20, 14, 60};
  // The arguments are source, then destination, with 0 for the visible screen: the area goes into
  // the dialog slot before the window is drawn over it.
  mvdisp::StoreScreen(con, 0, mvdisp::kSlotDialog, under);
  const console::SavedScreen dialogSlot = con.state.screenSlots[0];
  mvdisp::DrawWindow(con.pf, 8, 20, 14, 60, 1, con.colours.window);
  common::FastPrint(con.pf, "Bring Node Down?", 9, 22, con.colours.window);
  common::Locate(con.pf, 9, 39);
  const std::vector<platform::Cell> withWindow = Cells(tc);

  mvdisp::Saver(con, true);
  ASSERT_TRUE(con.state.SaverActive);
  // Without this, a saver that drew nothing would pass the check that the screen is restored.
  ASSERT_NE(Cells(tc), withWindow);
  mvdisp::Saver(con, false);
  EXPECT_FALSE(con.state.SaverActive);
  EXPECT_EQ(Cells(tc), withWindow);
  EXPECT_EQ(con.state.screenSlots[0].cells, dialogSlot.cells);
  EXPECT_EQ(con.pf.video.cursorRow, 9);
  EXPECT_EQ(con.pf.video.cursorCol, 39);
  // Stopping counts as activity, so the next start is a full idle period away.
  EXPECT_DOUBLE_EQ(con.state.LastActivityTime, tc.vm.clock->SecondsSinceMidnight());
  mvdisp::Saver(con, false);  // a second stop changes nothing
  EXPECT_EQ(Cells(tc), withWindow);
}

// No piece of a window and no saver clock anywhere on the node list.
void ExpectCleanNodeList(const TestConsole& tc, const std::string& where) {
  EXPECT_FALSE(tc.con->state.SaverActive) << where;
  EXPECT_EQ(tc.con->state.viewMode, console::kViewNodeList) << where;
  EXPECT_NE(tc.Row(6).find("ADA LOVELACE"), std::string::npos) << where;
  // This time belongs in row 2, so the search for a stray clock begins at row 3.
  const std::string clock = tc.Row(2, 70, 8);
  for (int row = 3; row <= platform::kScreenRows; ++row) {
    const std::string text = tc.Row(row);
    EXPECT_EQ(text.find(kTitle), std::string::npos) << where << " row " << row;
    EXPECT_EQ(text.find("Time Due off"), std::string::npos) << where << " row " << row;
    EXPECT_EQ(text.find("[PGUP]"), std::string::npos) << where << " row " << row;
    EXPECT_EQ(text.find("[ENTER]-Save"), std::string::npos) << where << " row " << row;
    EXPECT_EQ(text.find(clock), std::string::npos) << where << " row " << row;
  }
  EXPECT_EQ(tc.Row(2, 60, 7), "       ") << where;  // no "Refresh" left behind
}

// The case as the sysop met it: 35 seconds of Up in the due-off editor (F7, "Modify Users
// Time") with SAVER=30; the refresh on Enter started the saver over the open window.
TEST(SaverScreen, KeysInAWindowAreActivity) {
  TestBbs bbs(2, "SAVER=30\r\n");
  bbs.WriteNode(1, testing_support::Caller("ADA LOVELACE"));
  TestConsole tc(bbs);
  tc.Run();
  platform::VirtualTerminal& term = *tc.vm.terminal;
  term.Extended(platform::scan::F(7));
  term.Extended(platform::scan::kDown);
  term.Keys("\r");
  // Up is pressed 35 times, a second apart: longer than SAVER=30 in all, but never 30 seconds
  // without a key.
  for (int i = 0; i < 35; ++i) {
    term.Extended(platform::scan::kUp);
    term.Pass(1);
  }
  term.Keys("\r");
  tc.Run();
  ExpectCleanNodeList(tc, "after Enter");
  // Had a saver stored the screen with the editor open, the key that ends it would draw the closed
  // editor over the list, so the list is checked again after a key.
  term.Pass(2);
  term.Keys("x");
  tc.Run();
  ExpectCleanNodeList(tc, "after a key");
}

// A refresh inside a window runs the periodic work; the saver waits for the loop.
TEST(SaverScreen, NeverStartsInAWindowAndNeverRestoresAClosedOne) {
  TestBbs bbs(2, "SAVER=30\r\n");
  bbs.WriteNode(1, testing_support::Caller("ADA LOVELACE"));
  TestConsole tc(bbs);
  tc.Run();
  console::Console& con = *tc.con;
  mvdisp::ScreenRect under{8, 20, 13, 60};
  mvdisp::StoreScreen(con, 0, mvdisp::kSlotDialog, under);
  mvdisp::DrawWindow(con.pf, 8, 20, 13, 60, 1, con.colours.window);
  common::FastPrint(con.pf, "Time Due off", 9, 22, con.colours.window);
  // Moves the clock without running the loop, so the direct refresh below finds 40 idle seconds
  // against SAVER=30 while the window is open.
  tc.vm.clock->Advance(40);
  mvfile::RefreshNodeInfo(con);
  EXPECT_FALSE(con.state.SaverActive);
  EXPECT_EQ(tc.Row(9, 22, 12), "Time Due off");

  // Closes the window by copying the slot back to the visible screen. Neither this nor the refresh
  // counts as activity, so the 40 idle seconds still stand and one more pass starts the saver.
  mvdisp::StoreScreen(con, mvdisp::kSlotDialog, 0, under);
  mvdisp::ShowView(con);
  tc.vm.terminal->Pass(1);
  tc.Run();
  EXPECT_TRUE(con.state.SaverActive);  // the next pass of the loop
  tc.vm.terminal->Keys("x");
  tc.Run();
  ExpectCleanNodeList(tc, "after a key");
}

// An event that runs while the saver shows leaves the saver alone; the stop brings the
// screen of the saver's start back, with the frame's texts as they are now.
TEST(SaverScreen, AnEventRunUnderItLeavesItAloneAndTheFrameIsCurrentAfter) {
  // The fields are joined without separators, the two times running together, so the padded widths
  // matter. The event is due at the first time, 02:00.
  const std::string event = common::Pad("NIGHTLY BACKUP", 20) + common::Pad("12-19-2026", 10) +
                            "02:0002:30D" + common::Pad("1 1 1 1", 7) + "  " + common::Pad("BACKUP.BAT", 20);
  TestBbs bbs(2, "EVENT=" + event + "\r\nSAVER=30\r\n");
  TestConsole tc(bbs);
  // This sets 7200 - 50 seconds, or 01:59:10. After 45 seconds it is 01:59:55, with the saver up
  // and the event not yet due; 10 more make 02:00:05.
  tc.vm.clock->Set({2026, 12, 22}, 2 * 3600 - 50);
  tc.vm.terminal->Pass(45);
  tc.Run();
  ASSERT_TRUE(tc.con->state.SaverActive);
  tc.vm.terminal->Pass(10);  // past 02:00:00
  tc.Run();
  ASSERT_EQ(tc.vm.shell->commands.size(), 1u);
  EXPECT_TRUE(tc.con->state.SaverActive);
  EXPECT_NE(FindBox(tc).row, 0);
  EXPECT_EQ(tc.Row(1, 3, 19), std::string(19, ' '));  // no frame drawn under the saver
  tc.vm.terminal->Keys("x");
  tc.Run();
  // The width 19 is the length of "Next Event at 02:00". The stored screen still held that text,
  // so putting it back is not enough: the stop has to draw the frame's line anew.
  EXPECT_EQ(tc.Row(1, 3, 19), std::string(19, '\xC4'));  // "Next Event at 02:00" is gone
}

// The saver a window starts itself (the editor's F4): at once, over the window, until the
// first input, which only wakes it.
TEST(SaverScreen, AWindowCanRunItUntilTheFirstInput) {
  const struct {
    const char* name;
    void (*wake)(platform::VirtualTerminal&);
  } cases[] = {
      {"key", [](platform::VirtualTerminal& t) { t.Keys("q"); }},
      {"mouse movement", [](platform::VirtualTerminal& t) { t.MouseMove(40, 12); }},
      {"click", [](platform::VirtualTerminal& t) { t.Click(1, 1); }},
      {"Alt", [](platform::VirtualTerminal& t) { t.Alt(true); }},
  };
  for (const auto& c : cases) {
    TestBbs bbs(2);
    TestConsole tc(bbs);
    tc.Run();
    console::Console& con = *tc.con;
    mvdisp::ScreenRect under{8, 20, 14, 60};
    mvdisp::StoreScreen(con, 0, mvdisp::kSlotDialog, under);
    mvdisp::DrawWindow(con.pf, 8, 20, 14, 60, 1, con.colours.window);
    const std::vector<platform::Cell> withWindow = Cells(tc);
    tc.vm.terminal->Pass(3);
    // RunSaver waits for input. When the three seconds are used up the script is empty and
    // ScriptEnded is thrown, which leaves the saver active on the screen for the checks below.
    try {
      mvdisp::RunSaver(con);
    } catch (const platform::ScriptEnded&) {
    }
    ASSERT_TRUE(con.state.SaverActive) << c.name;
    const BoxAt box = FindBox(tc);
    ASSERT_NE(box.row, 0) << c.name;
    EXPECT_EQ(tc.Row(box.row, box.left + 34, 8), Now(tc)) << c.name;  // it ticked meanwhile

    c.wake(*tc.vm.terminal);
    // Called again while the saver is active, it must go on with it and not store the saver's own
    // picture, or the window could not come back.
    mvdisp::RunSaver(con);
    EXPECT_FALSE(con.state.SaverActive) << c.name;
    EXPECT_EQ(Cells(tc), withWindow) << c.name;
    // The waking input is used up; left in the queue, the q would go to the window.
    EXPECT_TRUE(con.pf.keys.Empty()) << c.name;
  }
}

TEST(SaverTable, RecordFieldsAreCutAndReadAsNumbers) {
  // The numbers are read as " 78", " 79" and "  5". Leading blanks of a line are kept, trailing
  // ones cut, and the first blank line ends the message, so "after the gap" is dropped.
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

  // "abc-5 +7x" splits into "abc", "-5 " and "+7x", giving 0, 0 and 7; "99925600 " splits into
  // 999, 256 and 00. An attribute above 255 becomes 0, while an interval may be 999.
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
  // 45 bytes are the 39 before the text and six of the first line, which leaves "  Merr".
  const std::string cut = bytes.substr(0, 45);  // a record cut short reads the rest as blanks
  const SaverRecord c =
      mvdisp::ParseSaverRecord({reinterpret_cast<const std::uint8_t*>(cut.data()), cut.size()});
  EXPECT_EQ(c.lines, (std::vector<std::string>{"  Merr"}));
}

// Days without a year come round again each year, those with one do not. A last day or hour that
// lies before the first makes a span across the new year or midnight: 22:00 to 06:00 takes in
// 03:00 but not 12:00.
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
  // No field restricts this record, yet without a message line it is not shown.
  const SaverRecord noMessage{"", "", "", "", 0, 0, 0, {}};
  EXPECT_FALSE(mvdisp::SaverRecordValid(noMessage, {2026, 5, 1}, 0));
}

TEST(SaverTable, MessagesRotateWithTheirLooksAndIntervals) {
  TestBbs bbs(1);
  // The first record is out of date and the torn tail is shorter than a record, so just the two in
  // the middle take turns.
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

  // The third record has no interval of its own, so SAVER's 30 seconds hold: 10 are too few, and
  // with the 21 that follow 31 are enough.
  tc.vm.terminal->Pass(10);  // the SAVER interval now: no move yet
  tc.Run();
  EXPECT_EQ(FindBox(tc), box);
  tc.vm.terminal->Pass(21);  // round again, past the out-of-date first record
  tc.Run();
  box = FindBox(tc);
  EXPECT_EQ(tc.Row(box.row + 1, box.left + 1, 18), "Welcome to the BBS");
}

// A message shows through its last day and its last minute, and not a minute after. The
// virtual clock is at noon on 12-22-2026.
TEST(SaverTable, AMessageShowsUntilTheEndOfItsLastDayAndHour) {
  struct Case {
    const char* name;
    std::string record;
    bool shown;
  };
  const Case cases[] = {
      {"last day, short", Record("12-20", "12-22", "", "", "", {"On the day"}), true},
      {"last day, full", Record("12-01-2026", "12-22-2026", "", "", "", {"On the day"}), true},
      {"the day before was the last", Record("12-01-2026", "12-21-2026", "", "", "", {"On the day"}), false},
      {"last minute", Record("", "", "11:00", "12:00", "", {"On the day"}), true},
      {"the minute before was the last", Record("", "", "11:00", "11:59", "", {"On the day"}), false},
  };
  for (const Case& c : cases) {
    TestBbs bbs(1);
    bbs.dir.Write("SAVER.TBL", c.record);
    TestConsole tc(bbs);
    IdleIntoSaver(tc);
    // 31.5 seconds past noon is still within 12:00, so a record ending at 12:00 is in its last
    // minute and one ending at 11:59 is over.
    ASSERT_EQ(Now(tc).substr(0, 5), "12:00") << c.name;
    const BoxAt box = FindBox(tc);
    // A box shows in the refused cases too, with another text, so the message decides and not the
    // box.
    ASSERT_NE(box.row, 0) << c.name;
    EXPECT_EQ(tc.Row(box.row + 1, box.left + 1, 10) == "On the day", c.shown) << c.name;
  }
}

// "113 78" is padded to nine characters, giving 113, 78 and a blank interval. The last record has
// no message and so is not valid itself, yet its two colours are used for the default line.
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
