// The User Control Menu in the headless console: F7 and its three items with scripted keys
// and clicks, checked byte for byte against NODEINFO.DAT.
#include "MVMON/caller_control.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "MVFILE/node_record.h"
#include "MVINIT/bbs_files.h"
#include "common/dates.h"
#include "common/format.h"
#include "support/test_bbs.h"

namespace {

using testing_support::Caller;
using testing_support::TestBbs;
using testing_support::TestConsole;
namespace sc = platform::scan;
namespace off = mvfile::node_offset;

// The virtual clock's day.
int Today() {
  // The stamps written and checked below are built on this date, so it has to stay the day the
  // console's clock shows. The test that starts from the current time relies on that when it
  // expects the day bytes to stay as they were.
  return common::DateToDay("12-22-2026");
}

// Builds one fixed-length record: a length byte, the name right behind it, zero bytes as filler,
// and the daily minutes as a 16-bit number with the low byte first. 999 minutes is 0x03E7, so byte
// 578 gets 0xE7 and byte 579 gets 0x03. The replace swaps equal lengths, which keeps the two
// offsets valid.
std::string SecLevelRecord(const std::string& name, int minutes) {
  std::string rec(mvinit::kSecLevelRecordLength, '\0');
  rec[0] = static_cast<char>(name.size());
  rec.replace(1, name.size(), name);
  rec[578] = static_cast<char>(minutes & 0xFF);
  rec[579] = static_cast<char>(minutes >> 8);
  return rec;
}

// Sorted, these are NORMAL, SUPERVISOR12, SYSOP, VISITOR.
void WriteLevels(const TestBbs& bbs) {
  // The records go in unsorted on purpose, so a list that merely followed the file would show
  // VISITOR first and fail the tests.
  bbs.dir.Write("SECLEVEL.DAT", SecLevelRecord("VISITOR", 30) + SecLevelRecord("SYSOP", 999) +
                                    SecLevelRecord("NORMAL", 60) + SecLevelRecord("SUPERVISOR12", 120));
}

// From the node list: F7 and one of its items.
void UserMenu(platform::VirtualTerminal& term, int item) {
  // This just queues keys; nothing happens until the console runs. The menu opens on its first
  // item, so item 1 needs no Down and item 3 needs two.
  term.Extended(sc::F(7));
  for (int i = 1; i < item; ++i) term.Extended(sc::kDown);
  term.Keys("\r");
}

// The file differs from before only in bytes [from, from + length) of the node's record.
void ExpectOnlyChanged(const std::string& before, const std::string& after, int node, std::size_t from,
                       std::size_t length, const std::string& where) {
  // The sizes must match before the loop indexes both strings. A failed ASSERT leaves this helper
  // but not the calling test, whose later checks still run.
  ASSERT_EQ(after.size(), before.size()) << where;
  const std::size_t base = static_cast<std::size_t>(node) * mvfile::kNodeRecordLength;
  for (std::size_t i = 0; i < before.size(); ++i) {
    // Node n's record starts n record lengths into the file, because record 0 comes before node 1.
    // With node 1, from 0 and length 7, the first seven bytes of the second record may differ and
    // the rest of the file may not.
    if (i >= base + from && i < base + from + length) continue;
    ASSERT_EQ(after[i], before[i]) << where << ": byte " << i << " changed";
  }
}

// A console started and refreshed over a BBS whose node 1 has a caller on line.
struct Scene {
  // The order matters: both files are in place before the console starts, and the snapshot is
  // taken after its first run, so anything written while starting is not mistaken for an effect of
  // the menu.
  explicit Scene(mvfile::NodeRecord node1 = Caller("ADA LOVELACE")) : bbs(2) {
    WriteLevels(bbs);
    bbs.WriteNode(1, node1);
    tc = std::make_unique<TestConsole>(bbs);
    tc->Run();
    before = bbs.dir.Read("NODEINFO.DAT");
  }
  std::string After() const { return bbs.dir.Read("NODEINFO.DAT"); }
  platform::VirtualTerminal& term() { return *tc->vm.terminal; }

  // Declared ahead of the console so that it is destroyed after it; the console is built over this
  // directory.
  TestBbs bbs;
  std::unique_ptr<TestConsole> tc;
  std::string before;
};

TEST(UserControlMenu, ShowsItsThreeItems) {
  Scene s;
  s.term().Extended(sc::F(7));
  // The run returns when the scripted keys are used up, leaving the open menu on the screen to be
  // read.
  s.tc->Run();
  EXPECT_EQ(s.tc->Row(8, 21, 17), "User Control Menu");
  // Padding to 41 columns also checks that the rest of the item's row is blank.
  EXPECT_EQ(s.tc->Row(9, 21, 41), common::Pad("Modify Users Security Level", 41));
  EXPECT_EQ(s.tc->Row(10, 21, 41), common::Pad("Modify Users Time", 41));
  EXPECT_EQ(s.tc->Row(11, 21, 41), common::Pad("Log this Caller off NOW!", 41));
  EXPECT_EQ(s.tc->Row(13, 20, 13), "Select Action");
}

TEST(UserControlMenu, SecurityLevelListIsTheSortedLevels) {
  Scene s;
  UserMenu(s.term(), 1);
  s.tc->Run();  // the script ends in the level list
  EXPECT_EQ(s.tc->Row(9, 23, 37), "NORMAL            60 Minutes per day ");
  EXPECT_EQ(s.tc->Row(10, 23, 15), "SUPERVISOR12   ");
  EXPECT_EQ(s.tc->Row(12, 23, 15), "VISITOR        ");
  EXPECT_EQ(s.tc->Row(14, 22, 21), "Select Security Level");
}

TEST(UserControlMenu, SecurityLevelWritesOnlyTheNameBytes) {
  // The first byte of each expected string is the length. A hex escape swallows any hex digits
  // that follow it, so a name starting with A to F would need its literal split after the escape.
  const struct {
    int pick;  // in the sorted list
    std::string bytes;
  } cases[] = {
      {1, std::string("\x06NORMAL")},      // the same name: nothing changes
      {2, std::string("\x0ASUPERVISOR")},  // cut to the field's 10 characters
      {3, std::string("\x05SYSOP")},       // shorter: "L" of NORMAL stays behind
      {4, std::string("\x07VISITOR")},
  };
  for (const auto& c : cases) {
    Scene s;
    UserMenu(s.term(), 1);
    for (int i = 1; i < c.pick; ++i) s.term().Extended(sc::kDown);
    s.term().Keys("\r");
    s.tc->Run();
    const std::string where = "pick " + std::to_string(c.pick);
    const std::string after = s.After();
    // The allowed range is the length byte plus the name's characters, which is the size of the
    // expected string: 6 bytes for SYSOP.
    ExpectOnlyChanged(s.before, after, 1, 0, 1 + c.bytes.size() - 1, where);
    EXPECT_EQ(after.substr(mvfile::kNodeRecordLength, c.bytes.size()), c.bytes) << where;
    // NORMAL fills bytes 1 to 6 and SYSOP bytes 1 to 5, so byte 6 must still hold the old L. The
    // length byte of 5 is what hides it from readers.
    if (c.pick == 3) {
      EXPECT_EQ(after[mvfile::kNodeRecordLength + 6], 'L');
    }
    // The console's own table must carry the new name as well as the file.
    EXPECT_EQ(s.tc->con->nodes[1].secLevel.substr(0, c.bytes.size() - 1), c.bytes.substr(1)) << where;
  }
}

TEST(UserControlMenu, EscapeOrNoCallerChangesNothing) {
  {
    Scene s;
    UserMenu(s.term(), 1);
    s.term().Keys("\x1b");  // out of the level list
    s.tc->Run();
    EXPECT_EQ(s.After(), s.before);
  }
  // This node is up but has no caller, so neither the level list nor the time editor may act on
  // it.
  mvfile::NodeRecord waiting;
  waiting.statusCode = mvfile::kStatusUp;
  waiting.secLevel = "NORMAL";
  for (int item : {1, 2}) {
    Scene s(waiting);
    UserMenu(s.term(), item);
    s.term().Keys("\r\r");  // would pick a level, or save a time
    s.tc->Run();
    EXPECT_EQ(s.After(), s.before) << item;
    EXPECT_NE(s.tc->Row(9, 22, 12), "Time Due off") << item;
  }
}

// Copies one node's record out of the file image and decodes the seconds of its due-off stamp. The
// image must hold the whole record, as nothing here checks its length.
std::uint32_t Seconds(const std::string& file, int node) {
  mvfile::RecordBytes rec{};
  std::copy_n(file.begin() + node * mvfile::kNodeRecordLength, rec.size(), rec.begin());
  return static_cast<std::uint32_t>(mvfile::GetStamp(rec, off::kDueOffStamp).seconds);
}

TEST(UserControlMenu, DueOffTimeMovesAndSavesOnEnter) {
  // The caller starts due off at 23:00:00, or 82800 seconds. PgDn, Down, Up, Up is -300 - 60 + 60
  // + 60 = -240. Thirteen PgUps add 3900, giving 86700, which is 300 seconds into the next day.
  const struct {
    const char* name;
    std::vector<std::uint8_t> scans;
    std::string end;
    long seconds;  // -1: nothing written
    int day;
  } cases[] = {
      {"PgUp then Enter", {sc::kPgUp}, "\r", 23 * 3600 + 300, Today()},
      {"PgDn Down Up Up", {sc::kPgDn, sc::kDown, sc::kUp, sc::kUp}, "\r", 23 * 3600 - 240, Today()},
      {"13 PgUp go past midnight", std::vector<std::uint8_t>(13, sc::kPgUp), "\r", 300, Today() + 1},
      {"F1 and Home change nothing", {sc::F(1), sc::kHome}, "\r", 23 * 3600, Today()},
      {"Escape saves nothing", {sc::kPgUp}, "\x1b", -1, 0},
      {"a printable key saves nothing", {sc::kPgUp}, "x", -1, 0},
  };
  for (const auto& c : cases) {
    Scene s;
    UserMenu(s.term(), 2);
    // Without OneRead these keys do not count as typed ahead, so thirteen equal PgUps make
    // thirteen steps rather than one held key.
    for (std::uint8_t k : c.scans) s.term().Extended(k);
    s.term().Keys(c.end);
    s.tc->Run();
    const std::string after = s.After();
    if (c.seconds < 0) {
      EXPECT_EQ(after, s.before) << c.name;
      continue;
    }
    // The stamp is six bytes, two for the day and four for the seconds.
    ExpectOnlyChanged(s.before, after, 1, off::kDueOffStamp, 6, c.name);
    const std::size_t at = mvfile::kNodeRecordLength + off::kDueOffStamp;
    // The day is stored low byte first. The casts to unsigned keep a byte of 0x80 or more from
    // being sign-extended and spoiling the sum.
    const int stored = static_cast<std::uint8_t>(after[at]) | static_cast<std::uint8_t>(after[at + 1]) << 8;
    EXPECT_EQ(stored, c.day + mvfile::kStoredDayOffset) << c.name;
    EXPECT_EQ(Seconds(after, 1), static_cast<std::uint32_t>(c.seconds)) << c.name;
    EXPECT_NE(s.tc->Row(9, 22, 12), "Time Due off") << c.name;  // the screen is back
  }
}

// Keys typed faster than the editor steps: a key held down (its repeats waiting behind it)
// steps once, but a different key typed behind it, Enter above all, is never lost.
TEST(UserControlMenu, DueOffTimeDropsOnlyTheRepeatsOfAHeldKey) {
  // A key is dropped when it equals the one just ahead of it. Up Up PgUp therefore gives 60 + 300
  // = 360, while Up Down Up loses nothing and gives 60 - 60 + 60 = 60.
  const struct {
    const char* name;
    std::vector<std::uint8_t> scans;
    long seconds;
  } cases[] = {
      {"Up Up PgUp Enter", {sc::kUp, sc::kUp, sc::kPgUp}, 23 * 3600 + 360},
      {"Up held, then Enter", std::vector<std::uint8_t>(8, sc::kUp), 23 * 3600 + 60},
      {"Up Down Up Enter", {sc::kUp, sc::kDown, sc::kUp}, 23 * 3600 + 60},
  };
  for (const auto& c : cases) {
    Scene s;
    UserMenu(s.term(), 2);
    for (std::uint8_t k : c.scans) s.term().Extended(k);
    s.term().Keys("\r");
    // The count includes the Enter queued after the scans.
    s.term().OneRead(c.scans.size() + 1);  // all typed before the editor took the first
    s.tc->Run();
    ExpectOnlyChanged(s.before, s.After(), 1, off::kDueOffStamp, 6, c.name);
    EXPECT_EQ(Seconds(s.After(), 1), static_cast<std::uint32_t>(c.seconds)) << c.name;
  }
}

TEST(UserControlMenu, TimeEditorShowsTheDueOffAndItsHints) {
  mvfile::NodeRecord r = Caller("ADA LOVELACE");
  // One minute short of midnight: the Up below brings it to 86400 seconds, which must show as
  // 24:00:00 of the same date and not as 00:00:00 of the next.
  r.dueOffStamp = {mvfile::StoredDay(Today()), 23 * 3600 + 59 * 60};
  Scene s(r);
  UserMenu(s.term(), 2);
  s.term().Extended(sc::kUp);
  s.tc->Run();  // ends in the editor
  EXPECT_EQ(s.tc->Row(9, 22, 34), "Time Due off: 24:00:00, 12-22-2026");
  EXPECT_EQ(s.tc->Row(10, 27, 12), "[ \x18  ] =  +1");
  EXPECT_EQ(s.tc->Row(10, 46, 12), "[ \x19  ] =  -1");
  EXPECT_EQ(s.tc->Row(11, 27, 12), "[PGUP] = + 5");
  EXPECT_EQ(s.tc->Row(11, 46, 12), "[PGDN] = - 5");
  EXPECT_EQ(s.tc->Row(13, 26, 28), "[ESC]-Cancel    [ENTER]-Save");
  EXPECT_EQ(s.tc->Attr(9, 22), s.tc->con->colours.window);
  EXPECT_EQ(s.tc->vm.platform->video.at(8, 20).ch, 0xDA);
}

// Stepped back below midnight, the time is the last minutes of the day before, on the screen
// and in the stamp.
TEST(UserControlMenu, DueOffTimeBelowMidnightIsTheDayBefore) {
  mvfile::NodeRecord r = Caller("ADA LOVELACE");
  r.dueOffStamp = {mvfile::StoredDay(Today()), 120};  // 00:02:00
  // Two scenes are needed because Enter closes the editor: this one stops with it open to read the
  // screen, the second saves and reads the stamp. 120 - 300 is -180, and 86400 - 180 is 86220, or
  // 23:57:00.
  Scene shown(r);
  UserMenu(shown.term(), 2);
  shown.term().Extended(sc::kPgDn);
  shown.tc->Run();  // ends in the editor
  EXPECT_EQ(shown.tc->Row(9, 22, 34), "Time Due off: 23:57:00, 12-21-2026");

  Scene s(r);
  UserMenu(s.term(), 2);
  s.term().Extended(sc::kPgDn);
  s.term().Keys("\r");
  s.tc->Run();
  ExpectOnlyChanged(s.before, s.After(), 1, off::kDueOffStamp, 6, "below midnight");
  const std::string after = s.After();
  const std::size_t at = mvfile::kNodeRecordLength + off::kDueOffStamp;
  EXPECT_EQ(static_cast<std::uint8_t>(after[at]) | static_cast<std::uint8_t>(after[at + 1]) << 8,
            Today() - 1 + mvfile::kStoredDayOffset);
  EXPECT_EQ(Seconds(after, 1), 23u * 3600 + 57 * 60);
}

TEST(UserControlMenu, AnUnreadableDueOffTimeStartsFromNow) {
  mvfile::NodeRecord r = Caller("ADA LOVELACE");
  r.dueOffStamp = {mvfile::StoredDay(Today()), 90000};  // shows as "INVLD"
  Scene s(r);
  // Integer division drops the seconds, since the editor is expected to start on a whole minute.
  // The clock is read before the keys run, so the test needs the minute to be the same when the
  // editor opens.
  const auto minute = static_cast<std::uint32_t>(s.tc->vm.clock->SecondsSinceMidnight()) / 60 * 60;
  UserMenu(s.term(), 2);
  s.term().Extended(sc::kPgUp);
  s.term().Keys("\r");
  s.tc->Run();
  EXPECT_EQ(Seconds(s.After(), 1), minute + 300);
  // Skipping the two day bytes makes this check fail if the day is altered.
  ExpectOnlyChanged(s.before, s.After(), 1, off::kDueOffStamp + 2, 4, "invalid time");  // the day was today
}

TEST(UserControlMenu, ClicksOnTheHintsActAsKeys) {
  Scene s;
  // The clicks mean nothing without a mouse, so the test stops here if the console found none.
  ASSERT_TRUE(s.tc->con->state.mousePresent);
  UserMenu(s.term(), 2);
  // Click takes the column first and then the row, the reverse of Row. Column 30 of row 11 lies
  // inside the PGUP hint, which starts at column 27. Moving a hint in the editor means moving
  // these points too. The sum is 300 - 60 = 240.
  s.term().Click(30, 11);  // PgUp
  s.term().Click(50, 10);  // Down
  s.term().Click(44, 13);  // Enter
  s.tc->Run();
  EXPECT_EQ(Seconds(s.After(), 1), static_cast<std::uint32_t>(23 * 3600 + 240));
  Scene esc;
  UserMenu(esc.term(), 2);
  // The PgUp first gives Escape a pending change to throw away.
  esc.term().Click(30, 11);
  esc.term().Click(27, 13);  // Escape
  esc.tc->Run();
  EXPECT_EQ(esc.After(), esc.before);
}

TEST(UserControlMenu, NoTimeWrittenWhenTheCallerLeftMeanwhile) {
  Scene s;
  mvfile::NodeRecord gone;
  gone.statusCode = mvfile::kStatusUp;
  s.bbs.WriteNode(1, gone);  // the console's table still shows the caller
  // Taken after the caller's record is replaced; the scene's own snapshot still holds the caller
  // and would not match.
  const std::string left = s.After();
  s.term().Extended(sc::kPgUp);
  s.term().Keys("\r");
  try {
    // Called directly, without a run of the console in between that could refresh its table. The
    // exception just means the script ran out, so it is swallowed and the file alone decides.
    mvmon::ChangeDueOffTime(*s.tc->con);
  } catch (const platform::ScriptEnded&) {
  }
  EXPECT_EQ(s.After(), left);
}

TEST(UserControlMenu, AHungCallersTimeCanBeMoved) {
  mvfile::NodeRecord r = Caller("ADA LOVELACE");
  // Due off at 23:00 the day before, which is already past. The assertion below makes sure the
  // console really lists the node as hung, as the rest would otherwise prove nothing about that
  // state.
  r.dueOffStamp = {mvfile::StoredDay(Today() - 1), 23 * 3600};
  Scene s(r);
  ASSERT_EQ(s.tc->con->nodes[1].statusCode, mvfile::kStatusHung);
  UserMenu(s.term(), 2);
  s.term().Extended(sc::kPgUp);
  s.term().Keys("\r");
  s.tc->Run();
  ExpectOnlyChanged(s.before, s.After(), 1, off::kDueOffStamp, 6, "hung");
  EXPECT_EQ(Seconds(s.After(), 1), static_cast<std::uint32_t>(23 * 3600 + 300));
}

// Either case of Y confirms, while N and Escape refuse. The lower-case y is tried on a node
// without a caller, because this item, unlike the other two, works there as well.
TEST(UserControlMenu, LogOffAsksThenSetsOnlyTheLogoffFlag) {
  mvfile::NodeRecord waiting;
  waiting.statusCode = mvfile::kStatusUp;
  const struct {
    const char* answer;
    bool done;
    bool caller;
  } cases[] = {{"Y", true, true}, {"y", true, false}, {"N", false, true}, {"\x1b", false, true}};
  for (const auto& c : cases) {
    Scene s(c.caller ? Caller("ADA LOVELACE") : waiting);
    UserMenu(s.term(), 3);
    s.term().Keys(c.answer);
    s.tc->Run();
    const std::string after = s.After();
    const std::string where = std::string("answer ") + c.answer;
    if (!c.done) {
      EXPECT_EQ(after, s.before) << where;
      EXPECT_EQ(s.tc->con->nodes[1].DownRequest, mvfile::kNoRequest) << where;
      continue;
    }
    const std::size_t flagByte = mvfile::kNodeRecordLength + off::kNodeFlags + 1;
    // The expected file is the old one with a single bit set, so comparing it whole also proves
    // that the other flags in that byte are kept.
    std::string expected = s.before;
    expected[flagByte] = static_cast<char>(expected[flagByte] | 0x02);
    EXPECT_EQ(after, expected) << where;
    EXPECT_NE(s.tc->con->nodes[1].flag[10], 0) << where;
  }
}

// Day 500 is arbitrary, as just the step from it counts. 86400 itself is a legal time, and
// wrapping starts beyond it: 86200 + 300 = 86500 becomes 100 on the next day, and 100 - 300 = -200
// becomes 86200 on the day before.
TEST(MoveDueOff, WrapsOnlyPastAWholeDay) {
  const struct {
    long seconds;
    long delta;
    long after;
    int dayStep;
  } cases[] = {
      {86340, 60, 86400, 0},  // 23:59:00 + 1 minute is 24:00:00 of the same day
      {86400, 60, 60, 1},     // then 00:01:00 of the next
      {0, -60, 86340, -1},    // 00:00:00 - 1 minute is 23:59:00 of the day before
      {86200, 300, 100, 1},  {100, -300, 86200, -1}, {3600, -300, 3300, 0},
  };
  for (const auto& c : cases) {
    const mvmon::DueOff d = mvmon::MoveDueOff({c.seconds, 500}, c.delta);
    EXPECT_EQ(d.seconds, c.after) << c.seconds << " " << c.delta;
    EXPECT_EQ(d.day, 500 + c.dayStep) << c.seconds << " " << c.delta;
  }
}

// The argument is a line of the level list, whose first 15 columns hold the name.
TEST(LevelName, FirstFifteenTrimmedThenCutToTen) {
  EXPECT_EQ(mvmon::LevelName("NORMAL            60 Minutes per day  "), "NORMAL");
  EXPECT_EQ(mvmon::LevelName("SUPERVISOR12     120 Minutes per day  "), "SUPERVISOR");
  // The X falls within the first 15 columns, so the first trim keeps it. Cutting to ten then
  // leaves CO SYSOP with two blanks, which have to be trimmed again.
  EXPECT_EQ(mvmon::LevelName("CO SYSOP   X    999"), "CO SYSOP");  // the cut leaves no blank at the end
  // Lines shorter than the name column, even empty ones, must be accepted as they are.
  EXPECT_EQ(mvmon::LevelName("AB"), "AB");
  EXPECT_EQ(mvmon::LevelName(""), "");
}

}  // namespace
