// Scheduled events: the runner on a set clock against a real MVMON.CFG (what runs, when,
// and the bytes of the rewritten file), the built-in commands, and the events list.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "MVDISP/events_list.h"
#include "MVINIT/config_parse.h"
#include "MVMON/event_runner.h"
#include "MVMON/system_menu.h"
#include "common/files.h"
#include "common/format.h"
#include "support/file_limit.h"
#include "support/held_lock.h"
#include "support/test_bbs.h"

namespace {

using testing_support::Caller;
using testing_support::TestBbs;
using testing_support::TestConsole;

// The members stand in the column order of an EVENT line and the tests fill them by position, so
// reordering them would silently shift every case. Values are written unpadded here.
struct EventSpec {
  std::string name, lastRan, start, end, freq, days, dayOfMonth, command;
};

// The result is always 70 characters, because Pad cuts as well as fills. The last-ran date
// therefore starts at offset 20, and a days field given as "  1" becomes seven columns with only
// the third one set.
std::string Value(const EventSpec& e) {
  using common::Pad;
  return Pad(e.name, 20) + Pad(e.lastRan, 10) + Pad(e.start, 5) + Pad(e.end, 5) + Pad(e.freq, 1) +
         Pad(e.days, 7) + Pad(e.dayOfMonth, 2) + Pad(e.command, 20);
}

std::string EventLine(const EventSpec& e) {
  return "EVENT=" + Value(e) + "\r\n";
}

// Builds the event without a file, for tests that call the date rules directly, hence line number
// 0. The start, end and frequency are passed as they are because the tests give them at full
// width.
mvinit::Event Parsed(const EventSpec& e) {
  return {common::Pad(e.name, 20),
          common::Pad(e.lastRan, 10),
          e.start,
          e.end,
          e.freq,
          common::Pad(e.days, 7),
          common::Pad(e.dayOfMonth, 2),
          common::Pad(e.command, 20),
          0};
}

// A started console over the BBS, its clock at date and seconds.
struct Rig {
  // The clock is set before the first Run so that the console starts on the wanted date. Tests
  // that have events pick a moment outside every window, so starting up runs nothing and Runs()
  // begins at 0.
  Rig(const std::string& config, platform::Date date, double seconds, int nodes = 2)
      : bbs(nodes, config), tc(bbs) {
    tc.vm.clock->Set(date, seconds);
    tc.Run();
  }
  // Jumps the clock and calls the runner directly, without the console's own minute check. The
  // clock may also go backwards between calls; what earlier calls recorded stays in force.
  bool RunAt(platform::Date date, double seconds) {
    tc.vm.clock->Set(date, seconds);
    return mvmon::RunDueEvents(*tc.con);
  }
  // Counts commands handed to the shell. The built-in DOWN, UP and REBOOT never reach it, so their
  // tests look at files and node state instead.
  std::size_t Runs() const { return tc.vm.shell->commands.size(); }
  // This must stay declared before the console: members are built in declaration order, and tc is
  // constructed from bbs.
  TestBbs bbs;
  TestConsole tc;
};

constexpr double kTwoAm = 2 * 3600.0;
// Differs from every configuration the tests write, so a backup that was replaced can be told from
// one left alone.
const std::string kOldBackup = "REFRESH=99\r\n";
// The days field marks Sunday, Tuesday, Thursday and Saturday. The last run, 12-19-2026, is a
// Saturday, so the next one falls on Sunday the 20th.
const EventSpec kNightly{"NIGHTLY BACKUP", "12-19-2026", "02:00", "02:30", "D", "1 1 1 1", "", "BACKUP.BAT"};

// MVMON.CFG is what the test wrote, with the last-ran columns of the one EVENT line changed.
std::string Stamped(const std::string& before, const std::string& value, const std::string& date) {
  // Six characters for "EVENT=" and 20 for the name lead to the date. Ten characters replace ten,
  // so the length and all other bytes must match the original. The value has to occur in the text
  // that is passed in.
  std::string after = before;
  const std::size_t at = after.find("EVENT=" + value);
  after.replace(at + 6 + 20, 10, date);
  return after;
}

// The frame names the next event as soon as the configuration has been read again after the
// editor, not at the next minute's check.
TEST(EventRunner, TheNextEventShowsAtOnceAfterTheEditor) {
  TestBbs bbs(2, "REFRESH=5\r\n");
  TestConsole tc(bbs);
  // The clock stands at 01:50 and the script lets one second pass, so a minute check cannot be
  // what brings up the new text.
  tc.vm.clock->Set({2026, 12, 22}, kTwoAm - 600);  // a Tuesday
  tc.Run();
  // With no event to name, the frame line fills these columns. It is 19 characters long, the same
  // as "Next Event at 02:00", so leftovers of either text would show.
  EXPECT_EQ(tc.Row(1, 3, 19), std::string(19, '\xC4'));
  bbs.dir.Write("MVMON.CFG", bbs.dir.Read("MVMON.CFG") + EventLine(kNightly));  // as edited elsewhere
  tc.vm.terminal->Extended(platform::scan::kAltF4);
  tc.vm.terminal->Pass(1);
  tc.vm.terminal->Extended(platform::scan::F(3));  // left unsaved: the file is read again as it stands
  tc.Run();
  EXPECT_EQ(tc.con->settings.events.size(), 1u);
  EXPECT_EQ(tc.Row(1, 3, 19), "Next Event at 02:00");
}

// The script goes from 01:59:30 to 01:59:50, where nothing may have run, and then to 02:01:30.
// That crosses two minutes inside the window, so a single command proves that the second check saw
// the recorded run.
TEST(EventRunner, DailyEventRunsOnceAtTheTopOfTheMinuteAndRecordsTheRunAtomically) {
  const std::string config = "; nightly work\r\n" + EventLine(kNightly) + "REFRESH=5\r\nSAVER=600\r\n";
  TestBbs bbs(2, config);
  const std::string before = bbs.dir.Read("MVMON.CFG");
  TestConsole tc(bbs);
  tc.vm.clock->Set({2026, 12, 22}, kTwoAm - 30);  // a Tuesday
  tc.vm.terminal->Pass(20);
  tc.Run();
  EXPECT_EQ(tc.Row(1, 3, 19), "Next Event at 02:00");
  EXPECT_EQ(tc.Attr(1, 3), tc.con->colours.alert);
  EXPECT_TRUE(tc.vm.shell->commands.empty());
  tc.vm.terminal->Pass(100);  // past 02:00:00 and 02:01:00
  tc.Run();
  ASSERT_EQ(tc.vm.shell->commands.size(), 1u);
  EXPECT_EQ(tc.vm.shell->commands[0], common::Pad("BACKUP.BAT", 20));
  EXPECT_EQ(tc.vm.terminal->awaitedKeys, 0);  // an event runs unattended: nobody to press a key
  // The comment line and the other settings must survive byte for byte. The backup holds the file
  // as it was before the run, and the work file must not be left behind.
  EXPECT_EQ(bbs.dir.Read("MVMON.CFG"), Stamped(before, Value(kNightly), "12-22-2026"));
  EXPECT_EQ(bbs.dir.Read("MVMON.CF1"), before);
  EXPECT_FALSE(bbs.dir.Exists(mvmon::kConfigWorkFile));
  // The event in memory gets the new date as well as the file; the next check must not depend on
  // reading the configuration again.
  EXPECT_EQ(tc.con->settings.events[0].lastRan, "12-22-2026");
  EXPECT_EQ(tc.con->state.NextEventText, "");
  EXPECT_EQ(tc.Row(1, 3, 19), std::string(19, '\xC4'));  // the old text is gone
}

// The command is the rest of the line, as long as it is; the run's date goes into that
// line without cutting it.
TEST(EventRunner, ALongCommandRunsWholeAndItsLineStaysWhole) {
  const std::string command = "touch AAAAAAAAAAAAAA.RAN BBBBBBBBBB.RAN";
  const std::string value = Value(kNightly).substr(0, 50) + command;
  Rig rig("EVENT=" + value + "\r\nREFRESH=5\r\n", {2026, 12, 22}, kTwoAm - 30);
  const std::string before = rig.bbs.dir.Read("MVMON.CFG");
  ASSERT_TRUE(rig.RunAt({2026, 12, 22}, kTwoAm));
  ASSERT_EQ(rig.Runs(), 1u);
  EXPECT_EQ(rig.tc.vm.shell->commands[0], command);
  EXPECT_EQ(rig.bbs.dir.Read("MVMON.CFG"), Stamped(before, value, "12-22-2026"));
}

TEST(EventRunner, DailyEventRunsOnlyOnItsWeekdaysAndOnlyInsideItsWindow) {
  // One rig serves all the cases, so their order matters: a run stamps its date, and the next case
  // is judged against it.
  Rig rig(EventLine(kNightly), {2026, 12, 19}, 12 * 3600.0);
  // The window closes after the whole second 02:30:00. On the 22nd, 1800.5 seconds past two still
  // runs, while on the 24th 1801 does not. That miss records nothing, so the same day at 02:10
  // still runs.
  const struct {
    int day;  // of December 2026; the 20th is a Sunday
    double seconds;
    bool runs;
  } cases[] = {
      {20, kTwoAm - 1, false}, {20, kTwoAm, true},          {20, kTwoAm + 60, false},  // once a day
      {21, kTwoAm, false},     {22, kTwoAm + 1800.5, true},  // the end minute counts
      {23, kTwoAm, false},     {24, kTwoAm + 1801, false},  {24, kTwoAm + 600, true},
      {25, kTwoAm, false},     {26, kTwoAm + 60, true},
  };
  for (const auto& c : cases) {
    const std::size_t runs = rig.Runs();
    EXPECT_EQ(rig.RunAt({2026, 12, c.day}, c.seconds), c.runs) << c.day << " " << c.seconds;
    EXPECT_EQ(rig.Runs(), runs + (c.runs ? 1 : 0)) << c.day;
  }
  // The first date must be gone from the file and the last stamp, the 26th, in its place: each run
  // rewrites the same line and adds none.
  EXPECT_EQ(rig.bbs.dir.Read("MVMON.CFG").find("EVENT=" + Value(kNightly)), std::string::npos);
  EXPECT_NE(rig.bbs.dir.Read("MVMON.CFG").find("NIGHTLY BACKUP      12-26-2026"), std::string::npos);
}

// The days field starts with Sunday: a Tuesday-only and a Sunday-only event, each read the
// other way round, would run on Friday and Saturday instead.
TEST(EventRunner, DaysFieldStartsWithSunday) {
  const EventSpec tuesday{"TUESDAYS", "12-01-2026", "02:00", "02:30", "D", "  1", "", "TUESDAY.BAT"};
  const EventSpec sunday{"SUNDAYS", "12-01-2026", "02:00", "02:30", "D", "1", "", "SUNDAY.BAT"};
  // Both events share one window, so only the days field decides which of them runs on a given
  // date.
  Rig rig(EventLine(tuesday) + EventLine(sunday), {2026, 12, 19}, 12 * 3600.0);
  const struct {
    int day;  // of December 2026
    const char* runs;
  } cases[] = {{20, "SUNDAY.BAT"}, {22, "TUESDAY.BAT"}, {25, nullptr}, {26, nullptr}};  // Sun, Tue, Fri, Sat
  for (const auto& c : cases) {
    const std::size_t runs = rig.Runs();
    rig.RunAt({2026, 12, c.day}, kTwoAm + 60);
    // A count that grew by more than one would mean both events ran; this has to hold before the
    // last command is worth looking at.
    ASSERT_EQ(rig.Runs(), runs + (c.runs ? 1 : 0)) << c.day;
    if (c.runs) {
      EXPECT_EQ(rig.tc.vm.shell->commands.back(), common::Pad(c.runs, 20)) << c.day;
    }
  }
}

// DueByDate looks at the date alone, not at the window. Today is the 14th and the event belongs to
// the 15th, so a readable last-ran date makes it wait, while one without digits makes it due at
// once, whatever its day.
TEST(EventRunner, ALastRanDateWithoutDigitsCountsAsNeverRun) {
  const struct {
    const char* lastRan;
    bool due;
  } cases[] = {{"", true}, {"  -  -", true}, {"--", true}, {"12-13-2026", false}, {"12-14-2026", false}};
  for (const auto& c : cases) {
    const EventSpec monthly{"MONTH END", c.lastRan, "03:00", "04:00", "M", "", "15", "PACK.BAT"};
    EXPECT_EQ(mvmon::DueByDate(Parsed(monthly), "12-14-2026"), c.due) << '"' << c.lastRan << '"';
  }
}

TEST(EventRunner, MonthlyEventRunsOnItsDayOfTheMonthOnce) {
  const EventSpec monthly{"MONTH END", "11-15-2026", "03:00", "04:00", "M", "", "15", "PACK.BAT"};
  Rig rig(EventLine(monthly), {2026, 12, 1}, 12 * 3600.0);
  EXPECT_FALSE(rig.RunAt({2026, 12, 14}, 3 * 3600.0));
  // One second before three the event is due by date but its window is still closed, so nothing
  // runs and the frame names it as the next event.
  EXPECT_FALSE(rig.RunAt({2026, 12, 15}, 3 * 3600.0 - 1));
  EXPECT_EQ(rig.tc.con->state.NextEventText, "03:00");
  EXPECT_TRUE(rig.RunAt({2026, 12, 15}, 3 * 3600.0 + 59));
  // 03:02 is still inside the window; only the date recorded a minute earlier holds the event
  // back.
  EXPECT_FALSE(rig.RunAt({2026, 12, 15}, 3 * 3600.0 + 120));
  EXPECT_FALSE(rig.RunAt({2026, 12, 16}, 3 * 3600.0));
  EXPECT_EQ(rig.Runs(), 1u);
  EXPECT_EQ(rig.tc.con->state.NextEventText, "");
}

TEST(EventRunner, EventsDueInTheSameMinuteRunInListOrderAndALaterWindowIsTheNextEvent) {
  // The frequency X fits neither the daily nor the monthly rule. The event runs all the same,
  // because an empty last-ran date makes it due by itself.
  const EventSpec fresh{"NEW ONE", "", "12:00", "12:10", "X", "", "", "FIRST"};
  const EventSpec daily{"EVERY DAY", "12-21-2026", "12:00", "12:10", "D", "1111111", "", "SECOND"};
  const EventSpec later{"LATER", "12-21-2026", "14:00", "14:05", "D", "1111111", "", "THIRD"};
  const std::string config = EventLine(fresh) + EventLine(daily) + EventLine(later);
  Rig rig(config, {2026, 12, 22}, 11 * 3600.0);
  // Of the three starts still ahead today, the earliest is shown. Once the two at 12:00 have run,
  // the text moves on to 14:00.
  EXPECT_EQ(rig.tc.con->state.NextEventText, "12:00");
  EXPECT_TRUE(rig.RunAt({2026, 12, 22}, 12 * 3600.0));
  ASSERT_EQ(rig.Runs(), 2u);
  EXPECT_EQ(common::RTrim(rig.tc.vm.shell->commands[0]), "FIRST");
  EXPECT_EQ(common::RTrim(rig.tc.vm.shell->commands[1]), "SECOND");
  const std::string cfg = rig.bbs.dir.Read("MVMON.CFG");
  EXPECT_NE(cfg.find("NEW ONE             12-22-2026"), std::string::npos);
  EXPECT_NE(cfg.find("EVERY DAY           12-22-2026"), std::string::npos);
  // An event that did not run keeps its old date although the file was rewritten for the others.
  EXPECT_NE(cfg.find("LATER               12-21-2026"), std::string::npos);
  EXPECT_EQ(rig.tc.con->state.NextEventText, "14:00");
  // The console was not running in the window: the start still counts until midnight.
  EXPECT_FALSE(rig.RunAt({2026, 12, 22}, 15 * 3600.0));
  EXPECT_EQ(rig.tc.con->state.NextEventText, "14:00");
}

// An event at midnight is the next one, not "none", wherever it stands in the list.
TEST(EventRunner, AnEventAtMidnightIsTheNextEvent) {
  const EventSpec midnight{"MIDNIGHT", "12-21-2026", "00:00", "00:15", "D", "1111111", "", "PACK.BAT"};
  const EventSpec early{"EARLY", "12-21-2026", "03:00", "03:15", "D", "1111111", "", "EARLY.BAT"};
  const struct {
    const char* what;
    std::string config;
  } cases[] = {{"alone", EventLine(midnight)},
               {"after another", EventLine(early) + EventLine(midnight)},
               {"before another", EventLine(midnight) + EventLine(early)}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Started after midnight: the start still counts until the day is over.
    TestBbs bbs(2, c.config + "SAVER=600\r\n");
    TestConsole tc(bbs);
    tc.vm.clock->Set({2026, 12, 22}, 8 * 3600.0);
    tc.vm.terminal->Pass(65);  // the check at the top of the minute too
    tc.Run();
    EXPECT_EQ(tc.con->state.NextEventText, "00:00");
    EXPECT_EQ(tc.Row(1, 3, 19), "Next Event at 00:00");
    EXPECT_TRUE(tc.vm.shell->commands.empty());
  }
}

TEST(EventRunner, NoEventsMeansNoNextEvent) {
  Rig rig("", {2026, 12, 22}, 12 * 3600.0);
  EXPECT_FALSE(rig.RunAt({2026, 12, 22}, 12 * 3600.0));
  EXPECT_EQ(rig.tc.con->state.NextEventText, "");
  EXPECT_EQ(rig.tc.Row(1, 3, 19), std::string(19, '\xC4'));
}

// The built-in commands are words in any case (a command keeps the case it was written in).
TEST(EventRunner, DownThenUpEventsWriteAndClearTheDownRequests) {
  // An empty last-ran date makes both events due today; the separate windows decide the order,
  // down at 01:00 and up at 05:00.
  const EventSpec down{"DOWN ALL", "", "01:00", "01:10", "D", "1111111", "", "Down"};
  const EventSpec up{"UP ALL", "", "05:00", "05:10", "D", "1111111", "", "up"};
  Rig rig(EventLine(down) + EventLine(up), {2026, 12, 22}, 0.5, 3);
  // Only node 2 is given a caller, but the requests must reach all three nodes alike.
  rig.bbs.WriteNode(2, Caller("ANN LEE"));
  EXPECT_TRUE(rig.RunAt({2026, 12, 22}, 3600.0));
  for (int n = 1; n <= 3; ++n) {
    const std::string file = "MVMDN." + std::to_string(n);
    ASSERT_TRUE(rig.bbs.dir.Exists(file)) << n;
    // An empty file asks for a plain down. The reboot test below expects a single blank in the
    // same file, so the content carries the difference and existence alone is not enough.
    EXPECT_EQ(rig.bbs.dir.Read(file).size(), 0u);
    EXPECT_TRUE(rig.bbs.ReadNode(n).flags[9]) << n;
    EXPECT_TRUE(rig.bbs.ReadNode(n).flags[10]) << n;
    EXPECT_EQ(rig.tc.con->nodes[n].DownRequest, mvfile::kLogoffNow);
  }
  EXPECT_EQ(rig.tc.con->state.SystemDownState, console::SystemDown::kRequested);
  EXPECT_EQ(rig.tc.Row(1, 23, 14), "Bringing Down ");
  EXPECT_TRUE(rig.tc.vm.shell->commands.empty());
  // At 05:00 the down event's window has long closed, so only the up event runs, and it has to
  // undo all that the first one left: files, both flags and the requests in memory.
  EXPECT_TRUE(rig.RunAt({2026, 12, 22}, 5 * 3600.0));
  for (int n = 1; n <= 3; ++n) {
    EXPECT_FALSE(rig.bbs.dir.Exists("MVMDN." + std::to_string(n))) << n;
    EXPECT_FALSE(rig.bbs.ReadNode(n).flags[9]) << n;
    EXPECT_FALSE(rig.bbs.ReadNode(n).flags[10]) << n;
    EXPECT_EQ(rig.tc.con->nodes[n].DownRequest, mvfile::kNoRequest);
  }
  EXPECT_EQ(rig.tc.con->state.SystemDownState, console::SystemDown::kNormal);
}

// Each run leaves one line naming the event and its command once the command is done: the
// exit code of a command line, the nodes a built-in word could not write.
TEST(EventRunner, EachRunIsLoggedWithItsNameAndCommandOnceDone) {
  const EventSpec down{"NIGHTLY DOWN", "", "01:00", "01:10", "D", "1111111", "", "DOWN"};
  const EventSpec backup{"NIGHTLY BACKUP", "", "02:00", "02:10", "D", "1111111", "", "backup.sh --all"};
  Rig rig(EventLine(down) + EventLine(backup), {2026, 12, 22}, 0.5, 3);
  rig.tc.vm.shell->exitCode = 3;
  const auto lastLine = [&] {
    const std::string log = rig.bbs.Log();
    const std::size_t start = log.rfind("\r\n", log.size() - 3) + 2;
    return log.substr(start + 20);  // after "mm-dd-yyyy hh:mm:ss "
  };
  {
    const testing_support::HeldLock lock(rig.bbs.dir.File("NODEINFO.DAT"), 3);  // node 2's record
    rig.tc.vm.terminal->Pass(30);  // the writes' waits for the lock
    EXPECT_TRUE(rig.RunAt({2026, 12, 22}, 3600.0));
  }
  EXPECT_EQ(lastLine(),
            "Event NIGHTLY DOWN ran: DOWN failed for node 2 (" + common::DosErrorText(70) + ")\r\n");
  EXPECT_TRUE(rig.RunAt({2026, 12, 22}, 2 * 3600.0));
  EXPECT_EQ(lastLine(), "Event NIGHTLY BACKUP ran: backup.sh --all (exit code 3)\r\n");
}

TEST(EventRunner, RebootEventMarksEveryNodeForAReboot) {
  // The monthly day matches the 22nd, the date the rig is set to.
  const EventSpec reboot{"REBOOT ALL", "", "04:00", "04:10", "M", "", "22", "REBOOT"};
  Rig rig(EventLine(reboot), {2026, 12, 22}, 0.5, 4);
  EXPECT_TRUE(rig.RunAt({2026, 12, 22}, 4 * 3600.0));
  for (int n = 1; n <= 4; ++n) {
    // One blank is what tells a reboot from a plain down, whose file is empty.
    EXPECT_EQ(rig.bbs.dir.Read("MVMDN." + std::to_string(n)), " ") << n;
    EXPECT_TRUE(rig.bbs.ReadNode(n).flags[9]) << n;
    EXPECT_EQ(rig.tc.con->nodes[n].DownRequest, mvfile::kDownAndReboot) << n;
  }
  EXPECT_TRUE(rig.tc.vm.shell->commands.empty());
}

// A built-in event, the System Control Menu's item for the whole system and the menu's item
// for one node run on each node leave the same NODEINFO.DAT, down files and down requests.
TEST(EventRunner, BuiltInEventsWriteWhatTheMenuWrites) {
  // UP is compared after a DOWN because without earlier requests it would have nothing to clear,
  // and all three ways would agree trivially.
  struct Case {
    const char* command;
    int systemItem, nodeItem;
    bool downFirst;  // a DOWN event has run before
  } cases[] = {{"DOWN", 5, 2, false}, {"REBOOT", 6, 3, false}, {"UP", 8, 7, true}};
  constexpr int kNodes = 3;
  // This event is in the configuration for every case, so the ways start alike. Its window ends at
  // 01:10, so it cannot join in at 02:00.
  const EventSpec down{"DOWN FIRST", "", "01:00", "01:10", "D", "1111111", "", "DOWN"};
  for (const Case& c : cases) {
    const EventSpec e{"BUILT IN", "", "02:00", "02:10", "D", "1111111", "", c.command};
    // Each way gets a fresh rig and returns all that it left as one string. Way 0 is the event, 1
    // the item for the whole system, 2 the item for single nodes.
    auto outcome = [&](int way) {
      Rig rig(EventLine(down) + EventLine(e), {2026, 12, 22}, 0.5, kNodes);
      for (int n = 1; n <= kNodes; ++n) {
        // Every byte set, so a write that reaches past its own bits shows.
        mvfile::RecordBytes bytes;
        // The pattern also depends on the node: node 1 starts 1, 8, 15 and node 2 starts 2, 9, 16.
        // A write to the wrong node's record would therefore show as well.
        for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(i * 7 + n);
        mvfile::EncodeNodeRecord(Caller("CALLER " + std::to_string(n)), bytes);
        // Node n is kept in record n + 1.
        rig.bbs.WriteRecord(n + 1, bytes);
      }
      if (c.downFirst) rig.RunAt({2026, 12, 22}, 3600.0);
      rig.tc.vm.clock->Set({2026, 12, 22}, 2 * 3600.0);
      if (way == 0) {
        EXPECT_TRUE(mvmon::RunDueEvents(*rig.tc.con));
      } else if (way == 1) {
        // The answer is queued before the item runs, since the item for the whole system asks for
        // confirmation.
        rig.tc.vm.terminal->Keys("Y");
        mvmon::RunSystemControlItem(*rig.tc.con, c.systemItem);
      } else {
        for (int n = 1; n <= kNodes; ++n) {
          // The single-node item acts on the current node, so this has to be set before each call.
          rig.tc.con->state.currentNode = n;
          mvmon::RunSystemControlItem(*rig.tc.con, c.nodeItem);
        }
      }
      std::string all = rig.bbs.dir.Read("NODEINFO.DAT");
      for (int n = 1; n <= kNodes; ++n) {
        const std::string file = "MVMDN." + std::to_string(n);
        // Brackets keep an empty file, "[]", apart from one that does not exist, "none". Without
        // them a plain down and no request would look alike.
        all += "|" + (rig.bbs.dir.Exists(file) ? "[" + rig.bbs.dir.Read(file) + "]" : std::string("none"));
        all += "|" + std::to_string(rig.tc.con->nodes[n].DownRequest);
      }
      return all;
    };
    // The event's result is the yardstick for both menu items, so a failure names the item that
    // differs.
    const std::string byEvent = outcome(0);
    EXPECT_EQ(outcome(1), byEvent) << c.command << ": the menu's item " << c.systemItem;
    EXPECT_EQ(outcome(2), byEvent) << c.command << ": the menu's item " << c.nodeItem << " on each node";
  }
}

// The event as the loader reads it from that line.
mvinit::Event Loaded(const std::string& line, int lineNumber) {
  mvinit::Settings s;
  mvinit::ApplyConfigLine(s, line, lineNumber);
  return s.events.at(0);
}

TEST(EventRunner, StampEventLineChangesOnlyTheEventsDate) {
  const std::string nightly = "EVENT=" + Value(kNightly);
  const std::string stamped = "EVENT=" + Value({kNightly.name, "12-22-2026", kNightly.start, kNightly.end,
                                                kNightly.freq, kNightly.days, "", kNightly.command});
  // The line number is only a first guess. In the second case a new first line has pushed the
  // event from 2 to 3: it is found there and its number corrected. If it is nowhere, as in the
  // last two, the text and the number stay as they were and no other setting is overwritten.
  const struct {
    std::string what, text;
    int lineNumber;
    bool found;
    std::string after;
    int newLineNumber;
  } cases[] = {
      // Lines end as the loader reads them; each is written back with CR LF.
      {"in place", "A=1\n" + nightly + "\rB=2\r\n", 2, true, "A=1\r\n" + stamped + "\r\nB=2\r\n", 2},
      {"moved down by a hand edit", "; new\r\nA=1\r\n" + nightly + "\r\n", 2, true,
       "; new\r\nA=1\r\n" + stamped + "\r\n", 3},
      {"another setting in its place", "HELLOCHAT=" + std::string(40, 'H') + "\r\n", 1, false,
       "HELLOCHAT=" + std::string(40, 'H') + "\r\n", 1},
      {"past the end", "A=1\r\n", 7, false, "A=1\r\n", 7},
  };
  for (const auto& c : cases) {
    mvinit::Event e = Loaded(nightly, c.lineNumber);
    // Starts as the opposite of the expected answer, so the call has to set it in either case.
    bool found = !c.found;
    EXPECT_EQ(mvmon::StampEventLine(c.text, e, "12-22-2026", found), c.after) << c.what;
    EXPECT_EQ(found, c.found) << c.what;
    EXPECT_EQ(e.lineNumber, c.newLineNumber) << c.what;
  }
  // A line cut short by hand gets blanks up to the date.
  mvinit::Event shortEvent = Loaded("event=short", 1);
  bool found = false;
  EXPECT_EQ(mvmon::StampEventLine("event=short", shortEvent, "12-22-2026", found),
            "event=short" + std::string(15, ' ') + "12-22-2026\r\n");
  EXPECT_TRUE(found);
}

TEST(EventRunner, AConfigurationThatCannotBeRewrittenIsLeftAsItWasAndTheEventRunsOnce) {
  const EventSpec e{"HOURLY", "", "12:00", "12:30", "D", "1111111", "", "JOB"};
  Rig rig(EventLine(e), {2026, 12, 22}, 11 * 3600.0);
  const std::string before = rig.bbs.dir.Read("MVMON.CFG");
  rig.bbs.dir.Write("MVMON.CF1", kOldBackup);
  // A folder where the new file would go: it cannot be created.
  ASSERT_EQ(::mkdir(rig.bbs.dir.File(mvmon::kConfigWorkFile).c_str(), 0755), 0);
  EXPECT_TRUE(rig.RunAt({2026, 12, 22}, 12 * 3600.0));
  EXPECT_FALSE(rig.RunAt({2026, 12, 22}, 12 * 3600.0 + 60));
  EXPECT_EQ(rig.Runs(), 1u);
  EXPECT_EQ(rig.bbs.dir.Read("MVMON.CFG"), before);
  EXPECT_EQ(rig.bbs.dir.Read("MVMON.CF1"), kOldBackup);
  EXPECT_NE(
      rig.bbs.Log().find("Event HOURLY could not be recorded in MVMON.CFG (DOS error 88 (not a plain file)); "
                         "MVMON.CFG and MVMON.CF1 are unchanged"),
      std::string::npos)
      << rig.bbs.Log();
  EXPECT_EQ(rig.tc.con->state.rowOneNotice,
            "Event HOURLY could not be recorded in MVMON.CFG (DOS error 88 (not a plain file))");
}

// The disk is full for MVMON.CFG and for the log: both files stay, and row 1 says so until
// the sysop presses a key.
TEST(EventRunner, ARewriteOnAFullDiskIsToldOnRowOne) {
  const EventSpec e{"HOURLY", "", "12:00", "12:30", "D", "1111111", "", "JOB"};
  std::string config = EventLine(e) + "SAVER=600\r\n";
  // Twenty lines of at least 30 bytes each carry the file past the 600-byte limit, so rewriting it
  // must fail. The ASSERT below guards this should the lines ever be shortened.
  for (int i = 0; i < 20; ++i) config += "USER=CALLER NUMBER " + std::to_string(i) + " OF MANY\r\n";
  TestBbs bbs(1, config);  // a node file below the limit: the refresh writes on
  bbs.dir.Write("MVMON.CF1", kOldBackup);
  // The log is already longer than the limit, so no message can be appended and row 1 is the only
  // place left to report the failure.
  bbs.dir.Write("MVMON.LOG", std::string(700, 'L'));
  const std::string before = bbs.dir.Read("MVMON.CFG");
  ASSERT_GT(before.size(), 600u);
  TestConsole tc(bbs);
  tc.vm.clock->Set({2026, 12, 22}, 12 * 3600.0 - 30);
  // From 11:59:30 this leads to 12:00:10, just past the check that opens the window.
  tc.vm.terminal->Pass(40);
  {
    // The limit lasts for this block only. Later runs and the test's own file access must not be
    // held to it.
    testing_support::FileSizeLimit limit(600);
    tc.Run();
  }
  // The event itself has run, and only once; what failed is recording it.
  EXPECT_EQ(tc.vm.shell->commands.size(), 1u);
  EXPECT_EQ(bbs.dir.Read("MVMON.CFG"), before);
  EXPECT_EQ(bbs.dir.Read("MVMON.CF1"), kOldBackup);
  EXPECT_FALSE(bbs.dir.Exists(mvmon::kConfigWorkFile));
  EXPECT_EQ(bbs.Log(), std::string(700, 'L'));  // the log could not take it either
  // The message is exactly 74 characters, so this compares all of it.
  EXPECT_EQ(tc.Row(1, 1, 74), "Event HOURLY could not be recorded in MVMON.CFG (DOS error 61 (disk full))");
  EXPECT_EQ(tc.Attr(1, 1), tc.con->colours.alert);
  tc.vm.terminal->Pass(70);  // a minute later it is still there
  tc.Run();
  EXPECT_EQ(tc.Row(1, 1, 74), "Event HOURLY could not be recorded in MVMON.CFG (DOS error 61 (disk full))");
  // The notice goes away on a key, not with time. The window is still open here, and clearing the
  // row must not start the event again.
  tc.vm.terminal->Keys(" ");
  tc.Run();
  EXPECT_EQ(tc.Row(1, 3, 19), std::string(19, '\xC4'));
  EXPECT_EQ(tc.con->state.rowOneNotice, "");
}

TEST(EventRunner, ABackupThatCannotBeMadeStillRecordsTheRun) {
  const EventSpec e{"HOURLY", "", "12:00", "12:30", "D", "1111111", "", "JOB"};
  Rig rig(EventLine(e), {2026, 12, 22}, 11 * 3600.0);
  const std::string before = rig.bbs.dir.Read("MVMON.CFG");
  ASSERT_EQ(::mkdir(rig.bbs.dir.File(mvmon::kConfigBackupFile).c_str(), 0755), 0);
  EXPECT_TRUE(rig.RunAt({2026, 12, 22}, 12 * 3600.0));
  EXPECT_EQ(rig.bbs.dir.Read("MVMON.CFG"), Stamped(before, Value(e), "12-22-2026"));
  EXPECT_NE(rig.bbs.Log().find(
                "MVMON.CF1 could not be written (DOS error 75 (access denied)); MVMON.CFG was saved; the old "
                "MVMON.CF1 is kept"),
            std::string::npos)
      << rig.bbs.Log();
  EXPECT_EQ(rig.tc.con->state.rowOneNotice, "MVMON.CF1 could not be written (DOS error 75 (access denied))");
}

// Months without the wanted day are skipped: after 01-31 comes 03-31, and the 29th is found in
// February 2028 but not in 2027. Today counts unless the event already ran today, so the Tuesday
// event moves on a full week. A blank last-ran date does not pull the day forward here as it does
// in DueByDate.
TEST(EventsList, NextRunDay) {
  const struct {
    EventSpec e;
    std::string today, next;
  } cases[] = {
      {{"M31", "01-31-2027", "02:00", "03:00", "M", "", "31", ""}, "01-31-2027", "03-31-2027 at 02:00"},
      {{"M15", "11-15-2026", "02:00", "03:00", "M", "", "15", ""}, "12-15-2026", "12-15-2026 at 02:00"},
      {{"M15", "11-15-2026", "02:00", "03:00", "M", "", "15", ""}, "12-16-2026", "01-15-2027 at 02:00"},
      {{"M29", "", "02:00", "03:00", "M", "", "29", ""}, "02-01-2027", "03-29-2027 at 02:00"},
      {{"M29", "", "02:00", "03:00", "M", "", "29", ""}, "02-01-2028", "02-29-2028 at 02:00"},
      {{"M0", "", "02:00", "03:00", "M", "", " 0", ""}, "02-01-2028", "Not Active"},
      {{"M45", "", "02:00", "03:00", "M", "", "45", ""}, "02-01-2028", "Not Active"},
      {{"ALL", "12-21-2026", "06:00", "07:00", "D", "1111111", "", ""}, "12-22-2026", "12-22-2026 at 06:00"},
      {{"ALL", "12-22-2026", "06:00", "07:00", "D", "1111111", "", ""}, "12-22-2026", "12-23-2026 at 06:00"},
      {{"TUE", "12-22-2026", "06:00", "07:00", "D", "  1", "", ""}, "12-22-2026", "12-29-2026 at 06:00"},
      {{"TUE", "12-15-2026", "06:00", "07:00", "D", "  1", "", ""}, "12-22-2026", "12-22-2026 at 06:00"},
      {{"SAT", "", "06:00", "07:00", "D", "      1", "", ""}, "12-31-2026", "01-02-2027 at 06:00"},
      {{"ODD", "", "06:00", "07:00", "D", "1 1 1 1", "", ""}, "12-23-2026", "12-24-2026 at 06:00"},
      {{"NONE", "", "06:00", "07:00", "D", "", "", ""}, "12-23-2026", "Not Active"},
      {{"ODD", "", "06:00", "07:00", "X", "1111111", "15", ""}, "12-15-2026", "Not Active"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(mvdisp::NextRunText(Parsed(c.e), c.today), c.next) << c.e.name << " " << c.today;
  const std::string line = mvdisp::EventLine(Parsed(cases[0].e), cases[0].today);
  // The text itself fills 51 columns: 20 for the name, 10 and 19 for the two dates, and a blank
  // between each. The line is padded to 52.
  EXPECT_EQ(line, common::Pad("M31                  01-31-2027 03-31-2027 at 02:00", 52));
}

// Looks at each row by itself, so a text that runs over two rows is not found.
bool ScreenHas(const TestConsole& tc, const std::string& text) {
  for (int row = 1; row <= 25; ++row)
    if (tc.Row(row).find(text) != std::string::npos) return true;
  return false;
}

TEST(EventsList, F5ShowsTheEventsAndEscapeRedrawsTheView) {
  const EventSpec e{"NIGHTLY", "12-21-2026", "02:00", "02:30", "D", "1111111", "", "BACKUP"};
  TestBbs bbs(2, EventLine(e));
  {
    TestConsole tc(bbs);
    tc.vm.terminal->Extended(platform::scan::F(5));
    tc.Run();
    EXPECT_TRUE(ScreenHas(tc, "Name                 Last Ran   Next Run"));
    EXPECT_TRUE(ScreenHas(tc, "Active Events"));
    EXPECT_TRUE(ScreenHas(tc, "NIGHTLY              12-21-2026 12-22-2026 at 02:00"));
  }
  // A run ends inside the menu when the script does; the next console goes on to Escape.
  TestConsole closed(bbs);
  closed.vm.terminal->Extended(platform::scan::F(5));
  closed.vm.terminal->Keys("\x1b");
  closed.Run();
  EXPECT_FALSE(ScreenHas(closed, "Active Events"));
  EXPECT_EQ(closed.Row(7, 6, 4), " UP ");
  EXPECT_TRUE(closed.vm.shell->commands.empty());
}

// Without events the key must not open an empty menu.
TEST(EventsList, F5WithoutEventsShowsNothing) {
  TestBbs bbs(2);
  TestConsole tc(bbs);
  tc.vm.terminal->Extended(platform::scan::F(5));
  tc.Run();
  EXPECT_FALSE(ScreenHas(tc, "Active Events"));
}

}  // namespace
