// Alarm detection: when each condition holds, what the console logs, and once per occasion,
// through the refresh pass as the console runs it.
#include <gtest/gtest.h>

#include "MVFILE/node_model.h"
#include "MVFILE/refresh.h"
#include "MVINIT/config_parse.h"
#include "MVMON/node_control.h"
#include "MVMON/redraw.h"
#include "common/dates.h"
#include "common/format.h"
#include "rig.h"

namespace mvfile {
namespace {

using mvfile_test::LoggedOn;
using mvfile_test::NodeFile;
using mvfile_test::Rig;

TEST(MatchList, WholeTextWithoutRegardToCaseTrailingBlanksCut) {
  const std::vector<std::string> list = {common::Pad("ALICE", 25), common::Pad("BOB", 25), "",
                                         common::Pad("J\x8eRGEN", 25)};
  const struct {
    const char* text;
    int found;
  } cases[] = {{"BOB", -1},       {"BOB      ", -1}, {"Bob", -1},     {"bOb  ", -1}, {"BO", 0},
               {"BOBBY", 0},      {"", 0},           {"     ", 0},    {" BOB", 0},   {"alice", -1},
               {"J\x8eRGEN", -1}, {"j\x8ergen", -1}, {"J\x84RGEN", 0}};  // CP437 letters are not folded
  for (const auto& c : cases) EXPECT_EQ(MatchList(c.text, list), c.found) << '"' << c.text << '"';
  EXPECT_EQ(MatchList("BOB", {}), 0);
}

constexpr platform::Date kToday{2026, 12, 22};
constexpr platform::Date kTomorrow{2026, 12, 23};

// Node 2 of a two-node board, the other node idle.
class Alarms : public ::testing::Test {
 protected:
  Alarms() : rig(2) {}
  NodeEntry& Node() { return rig.con->nodes[2]; }
  void Write(const NodeRecord& node) { rig.WriteNodeFile(NodeFile({{}, node})); }
  static NodeRecord DueOff(const char* date, const char* time, const std::string& name = "BOB") {
    NodeRecord r = LoggedOn(name);
    // A date that shows blank is one past the days a stamp keeps.
    const int day = std::string(date).find_first_not_of(' ') == std::string::npos
                        ? 65535
                        : StoredDay(common::DateToDay(date));
    r.dueOffStamp = {day, static_cast<std::int32_t>(common::TimeToSecs(time))};
    return r;
  }
  void At(const platform::Date& day, int h, int m, int s) { rig.clock->Set(day, h * 3600.0 + m * 60 + s); }
  void Pass() { mvmon::RefreshNodes(*rig.con); }
  // The caller logs off: a pass sees the node waiting for calls.
  void LogOff() {
    NodeRecord up;
    up.statusCode = kStatusUp;
    Write(up);
    Pass();
  }
  Rig rig;
};

TEST_F(Alarms, HungCases) {
  const struct {
    const char* name;
    const char* date;
    const char* time;
    platform::Date day;
    int h, m, s;
    int hung;
  } cases[] = {
      {"before the tolerance ends", "12-22-2026", "10:00", kToday, 10, 4, 59, 0},
      {"right at the limit", "12-22-2026", "10:00", kToday, 10, 5, 0, 0},
      {"after the tolerance", "12-22-2026", "10:00", kToday, 10, 5, 1, -1},
      {"due off yesterday", "12-21-2026", "23:59", kToday, 0, 0, 1, -1},
      {"limit past midnight", "12-22-2026", "23:58", kToday, 23, 59, 59, 0},
      {"after midnight", "12-22-2026", "23:58", kTomorrow, 0, 0, 1, -1},
      {"due off later today", "12-22-2026", "18:00", kToday, 10, 0, 0, 0},
      {"due off tomorrow", "12-23-2026", "00:00", kToday, 23, 0, 0, 0},
      {"blank date", "          ", "12:00", kToday, 10, 0, 0, -1},
  };
  for (const auto& c : cases) {
    Write(DueOff(c.date, c.time));
    At(c.day, c.h, c.m, c.s);
    rig.con->state.HungAlarmState = console::HungAlarm::kQuiet;
    Pass();
    EXPECT_EQ(Node().hungFlag, c.hung) << c.name;
    EXPECT_EQ(Node().model.hung, c.hung != 0) << c.name;
    EXPECT_EQ(Node().statusCode, c.hung ? kStatusHung : kStatusLoggedOn) << c.name;
    EXPECT_EQ(Node().statusText, c.hung ? "HUNG" : "LOGG") << c.name;
    EXPECT_EQ(rig.con->state.HungAlarmState,
              c.hung ? console::HungAlarm::kRaised : console::HungAlarm::kQuiet)
        << c.name;
  }
}

TEST_F(Alarms, HungNodeIsLoggedOncePerEpisode) {
  Write(DueOff("12-22-2026", "10:00", "BOB SMITH"));
  At(kToday, 10, 5, 1);
  Pass();
  EXPECT_EQ(Node().statusText, "HUNG");
  EXPECT_EQ(rig.LogLines(" Possible Hung Node # 2 Detected\r\n"), 1);
  EXPECT_EQ(rig.LogLines(" "
                         "  BOB SMITH was due off system at 10:00 On 12-22-2026\r\n"),
            1);
  rig.con->state.HungAlarmState = console::HungAlarm::kSounding;  // left alone
  Pass();
  EXPECT_EQ(rig.LogLines("Possible Hung Node"), 1);
  EXPECT_EQ(rig.con->state.HungAlarmState, console::HungAlarm::kSounding);
  // Given more time, the node is no longer hung; hung again later, it is logged again.
  Write(DueOff("12-22-2026", "11:00", "BOB SMITH"));
  Pass();
  EXPECT_EQ(Node().hungLogged, 0);
  At(kToday, 11, 6, 0);
  Pass();
  EXPECT_EQ(rig.LogLines("Possible Hung Node"), 2);
}

// Paging, VIP and security-trap marks over passes: one log line per caller on line.
TEST_F(Alarms, PageIsLoggedOncePerCaller) {
  // Limits the passes to node 1, the one node the file is written with.
  rig.con->settings.maxNode = 1;
  NodeRecord pager = LoggedOn("ANN");
  pager.flags[kFlagPagingSysop] = true;
  rig.WriteNodeFile(NodeFile({pager}));
  At(kToday, 9, 0, 0);
  RefreshNodeInfo(*rig.con);
  EXPECT_EQ(rig.con->nodes[1].statusText, "PSYS");
  EXPECT_EQ(rig.con->state.pageAlarmStart, 9 * 3600.0);
  // Cleared by hand so that a restart would show: the second pass meets the same caller still
  // paging and must leave the start at 0.
  rig.con->state.pageAlarmStart = 0;
  RefreshNodeInfo(*rig.con);
  EXPECT_EQ(rig.con->state.pageAlarmStart, 0);
  NodeRecord up;
  // The node goes through a pass with no caller on line, which ends ANN's page. BEN's page is then
  // a new occasion with its own log line.
  up.statusCode = kStatusUp;
  rig.WriteNodeFile(NodeFile({up}));
  RefreshNodeInfo(*rig.con);
  pager.callerName = "BEN";
  rig.WriteNodeFile(NodeFile({pager}));
  RefreshNodeInfo(*rig.con);
  EXPECT_EQ(rig.LogLines("User ANN Paged the sysop!\r\n"), 1);
  EXPECT_EQ(rig.LogLines("User BEN Paged the sysop!\r\n"), 1);
}

TEST_F(Alarms, HungCallerIsNotAlsoPaging) {
  NodeRecord r = DueOff("12-21-2026", "10:00");
  r.flags[kFlagPagingSysop] = true;
  Write(r);
  Pass();
  EXPECT_EQ(Node().statusText, "HUNG");
  EXPECT_FALSE(Node().model.paging);
  EXPECT_EQ(rig.LogLines("Paged"), 0);
}

// The switch decides whether a VIP raises the alarm; with it off nothing is marked, so the
// VIP on line is raised once it is switched on.
TEST_F(Alarms, VipMatchesInAnyCaseAndRaisesOnlyWhileSwitchedOn) {
  rig.con->settings.vipCallers = {common::Pad("JOHN DOE", 25)};
  At(kToday, 8, 0, 0);
  Write(LoggedOn("John Doey"));
  Pass();
  EXPECT_FALSE(Node().model.vip);
  EXPECT_EQ(rig.con->state.vipAlarmStart, 0);
  Write(LoggedOn("John Doe"));
  Pass();
  EXPECT_TRUE(Node().model.vip);
  EXPECT_EQ(Node().vipMark, -1);
  EXPECT_EQ(rig.con->state.vipAlarmStart, 8 * 3600.0);
  Pass();
  EXPECT_EQ(rig.LogLines("VIP caller John Doe detected on system\r\n"), 1);

  LogOff();
  Write(LoggedOn("Jane Roe"));
  Pass();
  rig.con->settings.callerAlarm.on = false;
  rig.con->settings.vipCallers.push_back(common::Pad("JANE ROE", 25));
  rig.con->state.vipAlarmStart = 0;
  Pass();
  EXPECT_TRUE(Node().model.vip);
  EXPECT_EQ(Node().vipMark, 0);
  EXPECT_EQ(rig.con->state.vipAlarmStart, 0);
  rig.con->settings.callerAlarm.on = true;
  Pass();
  EXPECT_EQ(rig.LogLines("VIP caller Jane Roe detected on system\r\n"), 1);
}

// A bad caller on a node the sysop is bringing down already waits for that request to end.
TEST_F(Alarms, BadCallerAlreadyBeingBroughtDownIsLeftAlone) {
  rig.con->settings.badCallers = {"MALLORY"};
  Write(LoggedOn("MALLORY  "));
  mvmon::CreateDownFile(*rig.con, 2);
  Node().DownRequest = kDownAfterLogoff;
  Pass();
  EXPECT_EQ(Node().DownRequest, kDownAfterLogoff);
  EXPECT_FALSE(GetNodeFlag(rig.FileRecord(3), kFlagLogoffCaller));
  EXPECT_EQ(rig.LogLines("Autologged off"), 0);

  mvmon::NodeUp(*rig.con, 2);
  Pass();
  EXPECT_EQ(Node().DownRequest, kBadCallerLoggedOff);
  EXPECT_EQ(Node().flag[kFlagLogoffCaller], -1);
  EXPECT_TRUE(GetNodeFlag(rig.FileRecord(3), kFlagLogoffCaller));
  EXPECT_EQ(rig.LogLines(" MALLORY Autologged off\r\n"), 1);

  Write(LoggedOn("ALICE"));
  Pass();
  EXPECT_EQ(Node().DownRequest, kNoRequest);
}

TEST_F(Alarms, SecurityTrapOncePerCallerAndNeverAtTimeZero) {
  rig.con->settings.securityAlarms = {common::Pad("TWIT", 25)};
  NodeRecord eve = LoggedOn("EVE");
  eve.secLevel = "TWIT";
  Write(eve);
  At(kToday, 0, 0, 0);
  Pass();
  EXPECT_EQ(rig.con->state.secAlarmStart, 1);
  EXPECT_GT(rig.clock->SecondsSinceMidnight(), 0.9);  // the 18-tick pause
  EXPECT_EQ(Node().secTrapMark, -1);
  Pass();
  EXPECT_EQ(rig.LogLines("Security Trap caller EVE At level TWIT detected on system\r\n"), 1);

  LogOff();
  eve.secLevel = "TWITS";
  Write(eve);
  rig.con->state.secAlarmStart = 0;
  Pass();
  EXPECT_EQ(Node().secTrapMark, 0);
  EXPECT_EQ(rig.con->state.secAlarmStart, 0);
  rig.con->settings.secAlarm.on = false;
  eve.secLevel = "TWIT";
  Write(eve);
  Pass();
  EXPECT_EQ(Node().secTrapMark, 0);
}

// The editor stores a level picked from SECLEVEL.DAT as the BBS spells it ("Sysop"); the
// loader upper-cases it, and the BBS's record still says "Sysop".
TEST_F(Alarms, ALevelPickedFromTheBbsListRaisesTheTrap) {
  mvinit::ApplyConfigText(rig.con->settings, "SECURITY=Sysop\r\nBADCALLER=Mallory Smith\r\n");
  NodeRecord mallory = LoggedOn("Mallory Smith");
  mallory.secLevel = "Sysop";
  Write(mallory);
  At(kToday, 9, 0, 0);
  Pass();
  EXPECT_EQ(Node().secTrapMark, -1);
  EXPECT_EQ(rig.LogLines("Security Trap caller Mallory Smith At level Sysop detected on system\r\n"), 1);
  EXPECT_EQ(Node().DownRequest, kBadCallerLoggedOff);
  EXPECT_TRUE(GetNodeFlag(rig.FileRecord(3), kFlagLogoffCaller));
}

}  // namespace
}  // namespace mvfile
