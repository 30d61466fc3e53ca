// The configuration editor's list items run headless: scripted keys through the menu, the
// questions and the forms, checked against the settings in memory and the screen.
#include "MVCONFIG/list_editors.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/dates.h"
#include "common/format.h"
#include "common/screen.h"
#include "support/test_bbs.h"

namespace {

using common::Pad;
using testing_support::TestBbs;
using testing_support::TestConsole;
namespace sc = platform::scan;

// Gives each test a console whose keys are scripted up front: Pick and term.Keys queue input, then
// Run lets the editor consume it. The members are initialised in declaration order, so bbs must
// stay above tc, and tc above the references bound into it.
struct ListRig {
  TestBbs bbs{1};
  TestConsole tc{bbs};
  platform::VirtualTerminal& term = *tc.vm.terminal;
  console::Console& con = *tc.con;
  mvinit::Settings& s = con.settings;

  // Seeds the shell as programs[0], so in the 'P' tests menu entry 1 stands for programs[1].
  ListRig() { s.programs.push_back({Pad(mvinit::kShellEntryName, 25), "COMMAND"}); }

  // Picks menu entry n (1-based) with the arrow keys.
  void Pick(int n) {
    // Sends n - 1 Downs, so Pick(3) is two Downs and Enter, and Pick(1) is Enter alone. This
    // counts on the highlight starting at the first entry each time the menu takes keys.
    for (int i = 1; i < n; ++i) term.Extended(sc::kDown);
    term.Keys("\r");
  }
  // Runs the item; false when the script ended with something still open.
  bool Run(char item) {
    // The editor has no other way out when its keys run dry: the terminal throws ScriptEnded.
    // Settings and screen stay as they were at that moment, which lets a test inspect a window
    // that is still open.
    try {
      mvconfig::EditConfigList(con, item);
    } catch (const platform::ScriptEnded&) {
      return false;
    }
    return true;
  }
  // Searches row by row, so text that wraps onto a second row is not found.
  bool Shows(const std::string& text) const {
    for (int row = 1; row <= 25; ++row)
      if (tc.Row(row).find(text) != std::string::npos) return true;
    return false;
  }
  std::string Row(int row, int col, int length) const { return tc.Row(row, col, length); }
};

// Items K, L, M: the list, its entry width, its add entry's position.
struct PlainCase {
  char item;
  // A pointer to member, so one test body can run against three different lists of Settings.
  std::vector<std::string> mvinit::Settings::*list;
  // Entries are stored padded with blanks to this length, so expected values must go through Pad
  // as well.
  std::size_t width;
  const char* addText;
};
const PlainCase kPlain[] = {
    {'K', &mvinit::Settings::vipCallers, 25, "Add New User to List"},
    {'L', &mvinit::Settings::badCallers, 25, "Add Bad User to List"},
    {'M', &mvinit::Settings::sysopNames, 20, "Add Sysop to List"},
};

// Traced: FIRST, SECOND gains JOHN Q SMITH through entry 3, the one after the last name; FIRST
// becomes ALPHA; deleting entry 2 removes SECOND. ALPHA and JOHN Q SMITH remain.
TEST(PlainLists, AddModifyDeleteKeepWidthAndUpperCase) {
  for (const PlainCase& c : kPlain) {
    SCOPED_TRACE(c.item);
    ListRig rig;
    auto& list = rig.s.*c.list;
    list = {Pad("FIRST", c.width), Pad("SECOND", c.width)};
    rig.Pick(3);  // add
    rig.term.Keys("john q smith\r");
    rig.Pick(1);  // modify FIRST
    rig.term.Keys("\r");
    rig.term.Keys("\x1b");  // leave the field: nothing changes
    rig.Pick(1);
    rig.term.Keys("M");
    rig.term.Keys("alpha\r");
    rig.Pick(2);
    rig.term.Keys("d");  // lower-case answer deletes too
    rig.term.Keys("\x1b");
    // True means the last Escape closed the list itself; one key too few in the script would give
    // false here.
    ASSERT_TRUE(rig.Run(c.item));
    EXPECT_EQ(list, (std::vector<std::string>{Pad("ALPHA", c.width), Pad("JOHN Q SMITH", c.width)}));
  }
}

TEST(PlainLists, NameFillingTheFieldEndsItAtTheEntryWidth) {
  ListRig rig;
  rig.Pick(1);
  // Twenty letters fill the 20-column field and end it without Enter. An added "\r" would reach
  // the list menu and open an entry.
  rig.term.Keys("abcdefghijklmnopqrst");
  rig.term.Keys("\x1b");
  ASSERT_TRUE(rig.Run('M'));
  EXPECT_EQ(rig.s.sysopNames, std::vector<std::string>{"ABCDEFGHIJKLMNOPQRST"});
}

TEST(PlainLists, EmptyListShowsOnlyTheAddEntryAndEscapeLeavesItEmpty) {
  ListRig rig;
  // With no keys queued the menu is drawn and then the script ends, which leaves it on screen for
  // the checks below.
  EXPECT_FALSE(rig.Run('K'));  // the menu open, the script used up
  EXPECT_TRUE(rig.Shows(Pad("Add New User to List", 25)));
  EXPECT_TRUE(rig.Shows("VIP User List"));
  EXPECT_TRUE(rig.Shows("Select User to Edit"));
  ListRig again;
  again.term.Keys("\x1b");
  ASSERT_TRUE(again.Run('K'));
  EXPECT_TRUE(again.s.vipCallers.empty());
}

// The add entry stays at position 2 throughout, because a blank or escaped add must not lengthen
// the list. If one did, the later picks would land on the wrong entry.
TEST(PlainLists, BlankOrEscapedFieldsStoreNothing) {
  ListRig rig;
  rig.s.vipCallers = {Pad("KEEP ME", 25)};
  rig.Pick(2);
  rig.term.Keys("   \r");  // blank add
  rig.Pick(2);
  rig.term.Keys("escaped\x1b");  // add left with Escape
  rig.Pick(1);
  rig.term.Keys("M");
  // No Enter follows, since the 25th blank already ends the field; the old name must survive.
  for (int i = 0; i < 25; ++i) rig.term.Keys(" ");  // modify to blanks: the field fills
  rig.Pick(1);
  rig.term.Keys("\x1b");  // Escape in the question
  rig.term.Keys("\x1b");
  ASSERT_TRUE(rig.Run('K'));
  EXPECT_EQ(rig.s.vipCallers, std::vector<std::string>{Pad("KEEP ME", 25)});
}

TEST(PlainLists, AddWindowAndQuestionAreWhereTheyBelong) {
  ListRig rig;
  rig.s.badCallers = {Pad("EVIL", 25)};
  rig.Pick(1);
  EXPECT_FALSE(rig.Run('L'));  // waiting at the question
  const std::string q = "Modify or Delete this Bad User (M/D)?";
  // The question is centred: its 37 characters give 39 - 18, so it starts in column 21.
  EXPECT_EQ(rig.Row(14, 39 - static_cast<int>(q.size()) / 2, static_cast<int>(q.size())), q);
  EXPECT_EQ(rig.Row(12, 28, 25), Pad("EVIL", 25));  // column 40 - 25/2
  EXPECT_EQ(rig.tc.Attr(12, 28), rig.con.colours.highlight);
  EXPECT_EQ(rig.tc.Attr(11, 10), rig.con.colours.window);  // the window's frame
}

TEST(PlainLists, DeletingTheOnlyBadCallerEmptiesTheList) {
  ListRig rig;
  rig.s.badCallers = {Pad("EVIL", 25)};
  rig.Pick(1);
  rig.term.Keys("D\x1b");
  ASSERT_TRUE(rig.Run('L'));
  EXPECT_TRUE(rig.s.badCallers.empty());
}

// Each row gets a letter of its own, 'b' in row 1 to 'z' in row 25, so a row put back in the wrong
// place is noticed as well as one left overwritten.
TEST(PlainLists, ScreenUnderTheEditorComesBackWhole) {
  ListRig rig;
  for (int row = 1; row <= 25; ++row)
    common::FastPrint(rig.con.pf, std::string(80, 'a' + row % 26), row, 1, row);
  // A copy, not a reference: the editor draws into the same video memory while it runs.
  const platform::VideoMemory before = rig.con.pf.video;
  rig.Pick(1);
  rig.term.Keys("someone\r\x1b");
  ASSERT_TRUE(rig.Run('K'));
  for (int row = 1; row <= 25; ++row)
    for (int col = 1; col <= 80; ++col) {
      ASSERT_EQ(rig.con.pf.video.at(row, col).ch, before.at(row, col).ch) << row << "," << col;
      ASSERT_EQ(rig.con.pf.video.at(row, col).attr, before.at(row, col).attr) << row << "," << col;
    }
}

// Only "y" removes an entry here, and it removes NEW USER, so the add entry moves from 3 to 2. The
// level picked there is stored as its first 15 characters, "SYSOP LEVEL NAM", padded to 25, and
// the add entry is 3 again.
TEST(SecurityList, DeleteOnlyWithYesAndAddFromTheBbsLevels) {
  ListRig rig;
  rig.s.securityAlarms = {Pad("TWIT", 25), Pad("NEW USER", 25)};
  rig.s.securityLevels = {Pad("SYSOP LEVEL NAME IS LONG", 37), Pad("VALIDATED", 37)};
  rig.Pick(1);
  rig.term.Keys("\r");  // the default answer N keeps it
  rig.Pick(1);
  rig.term.Keys("n");
  rig.Pick(1);
  rig.term.Keys("M");  // not an answer here: refused, then Escape
  rig.term.Keys("\x1b");
  rig.Pick(2);
  rig.term.Keys("y");
  rig.Pick(2);  // add: the BBS levels
  rig.Pick(1);  // first 15 characters
  rig.Pick(3);
  rig.term.Keys("\x1b");  // escape the level menu
  rig.term.Keys("\x1b");
  ASSERT_TRUE(rig.Run('N'));
  EXPECT_EQ(rig.s.securityAlarms, (std::vector<std::string>{Pad("TWIT", 25), Pad("SYSOP LEVEL NAM", 25)}));
}

TEST(SecurityList, NoBbsLevelsAddsNothing) {
  ListRig rig;
  rig.Pick(1);
  // One Escape is enough to leave the list, so without levels no second menu may open; it would
  // take this key and Run would return false.
  rig.term.Keys("\x1b");
  ASSERT_TRUE(rig.Run('N'));
  EXPECT_TRUE(rig.s.securityAlarms.empty());
}

TEST(SecurityList, QuestionAsksToDelete) {
  ListRig rig;
  rig.s.securityAlarms = {Pad("TWIT", 25)};
  rig.Pick(1);
  EXPECT_FALSE(rig.Run('N'));
  EXPECT_TRUE(rig.Shows("Delete this Security (Y/N)?"));
}

// Each position in days is a weekday starting at Sunday, so "1 1 1 1" marks Sun, Tue, Thu and Sat.
// dayOfMonth is filled even for a daily event, so that a switch to monthly has an old value to
// keep.
mvinit::Event MakeEvent(const std::string& name, const std::string& freq = "D") {
  mvinit::Event e;
  e.name = Pad(name, 20);
  e.lastRan = "01-02-2026";
  e.startTime = "01:00";
  e.endTime = "02:00";
  e.frequency = freq;
  e.days = "1 1 1 1";
  e.dayOfMonth = "15";
  e.command = Pad("RUN.BAT", 20);
  return e;
}

TEST(EventsList, NewEventLeftAtOnceKeepsItsStartingValues) {
  ListRig rig;
  rig.Pick(1);
  // Adding opens the form directly, with no M/D question: the first Escape closes the form, the
  // second the list.
  rig.term.Keys("\x1b\x1b");
  ASSERT_TRUE(rig.Run('O'));
  ASSERT_EQ(rig.s.events.size(), 1u);
  const mvinit::Event& e = rig.s.events[0];
  EXPECT_EQ(e.name, Pad("Your New Event", 20));
  // The date comes from the console's own clock, so the expected value must be read from there
  // too.
  EXPECT_EQ(e.lastRan, common::DateText(rig.con.pf.clock().Today()));
  EXPECT_EQ(e.startTime, "00:00");
  EXPECT_EQ(e.endTime, "23:59");
  EXPECT_EQ(e.frequency, "D");
  EXPECT_EQ(e.days, "1111111");
  EXPECT_EQ(e.dayOfMonth, "  ");
  EXPECT_EQ(e.command, std::string(20, ' '));
}

TEST(EventsList, FormShowsTheFieldsAndTheDailyDetail) {
  ListRig rig;
  rig.s.events = {MakeEvent("NIGHTLY")};
  rig.Pick(1);
  rig.term.Keys("M");
  EXPECT_FALSE(rig.Run('O'));  // the form open
  EXPECT_EQ(rig.Row(11, 11, 42), "A -       Event name: " + Pad("NIGHTLY", 20));
  EXPECT_EQ(rig.Row(12, 11, 32), "B -   Event last ran: 01-02-2026");
  // The detail has room for seven days of four columns, 28 in all. Marked days are printed side by
  // side, without gaps for the unmarked ones, and blanks fill the rest.
  EXPECT_EQ(rig.Row(15, 11, 58), "E -  Event Frequency: Daily   " + Pad("Sun Tue Thu Sat ", 28));
  EXPECT_EQ(rig.Row(16, 11, 42), "F -    Event Command: " + Pad("RUN.BAT", 20));
}

TEST(EventsList, NameAndCommandAreStoredAtFullWidth) {
  ListRig rig;
  rig.s.events = {MakeEvent("NIGHTLY")};
  rig.Pick(1);
  rig.term.Keys("\r");           // M, the default
  rig.term.Keys("anew name\r");  // not a letter of the form: ignored, then A
  rig.term.Keys("f");
  rig.term.Keys("backup.bat\r");  // typed over the old command
  // Four digits fill the time field, so no Enter is sent; 1230 is stored as "12:30".
  rig.term.Keys("c1230");         // the colon is the mask's own
  rig.term.Keys("d0615");
  rig.term.Keys("x\x1b\x1b");
  ASSERT_TRUE(rig.Run('O'));
  EXPECT_EQ(rig.s.events[0].startTime, "12:30");
  EXPECT_EQ(rig.s.events[0].endTime, "06:15");
  EXPECT_EQ(rig.s.events[0].name, Pad("NEW NAME", 20));
  EXPECT_EQ(rig.s.events[0].command, Pad("backup.bat", 20));  // a command keeps the case as typed
}

TEST(EventsList, DaysToggleAndNoDayMarkedShowsEmptyDetail) {
  ListRig rig;
  rig.s.events = {MakeEvent("NIGHTLY")};
  rig.Pick(1);
  rig.term.Keys("M");
  rig.term.Keys("e");
  rig.Pick(1);                                 // daily
  // The day menu stays open after each toggle and starts again at its first entry, so every Pick
  // counts from Sunday.
  for (int day : {1, 3, 5, 7}) rig.Pick(day);  // all marked ones off
  rig.Pick(2);                                 // Monday on, then off again
  rig.Pick(2);
  // Closes only the day menu; the form stays open, and its row 15 can be read after the script
  // ends.
  rig.term.Keys("\x1b");
  EXPECT_FALSE(rig.Run('O'));
  EXPECT_EQ(rig.s.events[0].days, "       ");
  EXPECT_EQ(rig.Row(15, 11, 58), "E -  Event Frequency: Daily   " + std::string(28, ' '));
}

TEST(EventsList, DayMenuShowsYesAndNo) {
  ListRig rig;
  rig.s.events = {MakeEvent("NIGHTLY")};
  rig.Pick(1);
  // Both keys act without Enter: M answers the question and e opens the frequency item of the
  // form.
  rig.term.Keys("Me");
  rig.Pick(1);
  EXPECT_FALSE(rig.Run('O'));
  EXPECT_TRUE(rig.Shows("Run event Sun Yes"));
  EXPECT_TRUE(rig.Shows("Run event Mon No "));
}

TEST(EventsList, MonthlyRefusesDaysOutOfRangeAndKeepsTheDays) {
  ListRig rig;
  rig.s.events = {MakeEvent("NIGHTLY")};
  rig.Pick(1);
  rig.term.Keys("Me");
  rig.Pick(2);  // monthly
  // A refused day leaves the field open for another try. "0" needs Enter because it is one
  // character short, while "32" and "31" fill the two columns and end the field themselves.
  rig.term.Keys("0\r");
  rig.term.Keys("32");
  rig.term.Keys("31");
  rig.term.Keys("\x1b\x1b");
  ASSERT_TRUE(rig.Run('O'));
  const mvinit::Event& e = rig.s.events[0];
  EXPECT_EQ(e.frequency, "M");
  EXPECT_EQ(e.dayOfMonth, "31");
  // Switching to monthly leaves the weekday marks alone, which is what makes the way back to daily
  // below lossless.
  EXPECT_EQ(e.days, "1 1 1 1");

  // Back to daily: the old days show again.
  rig.Pick(1);
  rig.term.Keys("Me");
  rig.Pick(1);
  rig.term.Keys("\x1b");
  EXPECT_FALSE(rig.Run('O'));
  EXPECT_EQ(rig.s.events[0].frequency, "D");
  EXPECT_EQ(rig.Row(15, 33, 24), "Daily   Sun Tue Thu Sat ");
}

TEST(EventsList, MonthlyDetailAndEscapeKeepsTheOldDay) {
  ListRig rig;
  rig.s.events = {MakeEvent("NIGHTLY", "M")};
  rig.Pick(1);
  rig.term.Keys("Me");
  rig.Pick(2);
  // A single digit does not fill the field, so 7 is still unstored when Escape comes and 15
  // remains.
  rig.term.Keys("7\x1b");  // typed, then Escape: not stored
  EXPECT_FALSE(rig.Run('O'));
  EXPECT_EQ(rig.s.events[0].dayOfMonth, "15");
  EXPECT_EQ(rig.Row(15, 33, 10), "Monthly 15");
}

TEST(EventsList, DeleteMovesTheLaterEventsUp) {
  ListRig rig;
  rig.s.events = {MakeEvent("ONE"), MakeEvent("TWO"), MakeEvent("THREE")};
  rig.Pick(1);
  rig.term.Keys("\x1b");  // Escape in the question changes nothing
  rig.Pick(2);
  rig.term.Keys("D\x1b");
  ASSERT_TRUE(rig.Run('O'));
  ASSERT_EQ(rig.s.events.size(), 2u);
  EXPECT_EQ(rig.s.events[0].name, Pad("ONE", 20));
  EXPECT_EQ(rig.s.events[1].name, Pad("THREE", 20));
}

TEST(ProgramsList, ShellIsNeverShownAndStaysEntryOne) {
  ListRig rig;
  rig.s.programs.push_back({Pad("EDITOR", 25), "EDIT.COM"});
  rig.s.programs.push_back({Pad("GAMES", 25), "GAMES.BAT"});
  EXPECT_FALSE(rig.Run('P'));
  EXPECT_FALSE(rig.Shows("Shell To Dos"));
  EXPECT_TRUE(rig.Shows(Pad("EDITOR", 25)));
  EXPECT_TRUE(rig.Shows("External Prog List"));

  // A second rig, because the first run ended with its menu open. Entry 1 is EDITOR, so the
  // deletion must remove programs[1] and leave the shell at index 0.
  ListRig del;
  del.s.programs.push_back({Pad("EDITOR", 25), "EDIT.COM"});
  del.s.programs.push_back({Pad("GAMES", 25), "GAMES.BAT"});
  del.Pick(1);
  del.term.Keys("D\x1b");
  ASSERT_TRUE(del.Run('P'));
  ASSERT_EQ(del.s.programs.size(), 2u);
  EXPECT_EQ(del.s.programs[0].name, Pad("Shell To Dos", 25));
  EXPECT_EQ(del.s.programs[0].command, "COMMAND");
  EXPECT_EQ(del.s.programs[1].command, "GAMES.BAT");
}

TEST(ProgramsList, AddAndChangeNameAndCommand) {
  ListRig rig;
  rig.s.programs.push_back({Pad("EDITOR", 25), "EDIT.COM"});
  // Entry 2 is the add entry while EDITOR is the only visible program. After the add it is the new
  // program itself, stored at programs[2] behind the shell.
  rig.Pick(2);  // add
  rig.term.Keys("\x1b");
  rig.Pick(2);  // the new one
  rig.term.Keys("M");
  rig.term.Keys("a");
  rig.term.Keys("door game for the callers");  // fills the 25
  rig.term.Keys("b");
  rig.term.Keys("c:\\doors\\run.bat %n\r");
  rig.term.Keys("\x1b\x1b");
  ASSERT_TRUE(rig.Run('P'));
  ASSERT_EQ(rig.s.programs.size(), 3u);
  EXPECT_EQ(rig.s.programs[1].name, Pad("EDITOR", 25));
  EXPECT_EQ(rig.s.programs[2].name, "DOOR GAME FOR THE CALLERS");
  EXPECT_EQ(rig.s.programs[2].command, "c:\\doors\\run.bat %n");  // as typed
}

TEST(ProgramsList, NewProgramLeftAtOnceKeepsItsName) {
  ListRig rig;
  rig.Pick(1);
  EXPECT_FALSE(rig.Run('P'));
  EXPECT_EQ(rig.Row(12, 21, 37), "A -    NAME:" + Pad("Your new External Program", 25));
  EXPECT_EQ(rig.Row(13, 21, 42), "B - COMMAND:" + std::string(30, ' '));
  EXPECT_EQ(rig.Row(15, 25, 21), "Select Item to Change");
  ASSERT_EQ(rig.s.programs.size(), 2u);
  // The form shows the command as 30 blanks, but the stored string is empty, not padded.
  EXPECT_EQ(rig.s.programs[1].command, "");
}

// Positions are 1-based: with three entries 0, -1 and 4 are ignored, and 2 removes "B".
TEST(ListEditors, DeleteListEntryIgnoresIndexesOutsideTheList) {
  std::vector<std::string> list{"A", "B", "C"};
  for (int i : {0, -1, 4}) mvconfig::DeleteListEntry(list, i);
  EXPECT_EQ(list.size(), 3u);
  mvconfig::DeleteListEntry(list, 2);
  EXPECT_EQ(list, (std::vector<std::string>{"A", "C"}));
}

TEST(ListEditors, LowerCaseLetterServesAndOtherLettersDoNothing) {
  ListRig rig;
  rig.term.Keys("\x1b");
  EXPECT_TRUE(rig.Run('k'));
  // The Escape must be used up before the next call. With no keys left, 'Q' can return true only
  // if the editor never asks for one.
  EXPECT_FALSE(rig.term.StepsLeft());
  EXPECT_TRUE(rig.Run('Q'));  // returns at once, no key taken
}

}  // namespace
