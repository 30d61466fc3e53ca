// The alarm menu (F3 on the node list) in the headless console: its items, the switches and
// what they do to the node list and the speaker, and the three lists; the tune of each alarm.
#include "MVDISP/alarm_menu.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "common/format.h"
#include "support/test_bbs.h"

namespace {

using testing_support::Caller;
using testing_support::TestBbs;
using testing_support::TestConsole;
namespace sc = platform::scan;

// Seven items of 26 characters: the box spans columns 26-56, items from (9, 28).
constexpr int kItemCol = 28;
constexpr int kVipRow = 7;  // node 2 on the node list (node 1 carries the cursor bar)
constexpr int kNameCol = 32;

void AlarmItem(platform::VirtualTerminal& term, int item) {
  term.Extended(sc::F(3));
  for (int i = 1; i < item; ++i) term.Extended(sc::kDown);
  term.Keys("\r");
}

int Played(const TestConsole& tc, const std::string& tune) {
  const std::vector<std::string>& p = tc.vm.speaker->played;
  return static_cast<int>(std::count(p.begin(), p.end(), tune));
}

// Each alarm sounds its own tune and none of the others'.
TEST(AlarmTunes, EachAlarmPlaysItsOwnTune) {
  const mvinit::Tunes tunes = [] {
    TestBbs bbs(1);
    TestConsole tc(bbs);
    tc.Run();
    return tc.con->tunes;
  }();
  const std::string hung = "MNL4C>L4C<L4CMB";
  const std::string all[] = {tunes.vip, tunes.page, tunes.security, hung};
  mvfile::NodeRecord vip = Caller("BOB JONES"), paging = Caller("ANN PAGER"), trapped = Caller("EVE LEVEL"),
                     late = Caller("LATE LARRY");
  paging.flags[mvfile::kFlagPagingSysop] = true;
  trapped.secLevel = "WATCHED";
  late.dueOffStamp.day -= 1;
  const struct {
    const char* name;
    std::string config;
    mvfile::NodeRecord caller;
    std::string tune;
  } cases[] = {{"VIP", "USER=BOB JONES\r\n", vip, tunes.vip},
               {"page", "", paging, tunes.page},
               {"security", "SECURITY=WATCHED\r\n", trapped, tunes.security},
               {"hung", "", late, hung}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TestBbs bbs(2, c.config);
    TestConsole tc(bbs);
    tc.Run();
    bbs.WriteNode(2, c.caller);  // after the start, which clears every node's page flag
    tc.vm.terminal->Pass(7);
    tc.Run();
    for (const std::string& t : all) EXPECT_EQ(Played(tc, t) > 0, t == c.tune) << t;
  }
}

TEST(AlarmMenu, ItemsSayWhatChoosingThemDoes) {
  TestBbs bbs(2, "CALLERALARM=0\r\nSECALARM=7\r\n");
  TestConsole tc(bbs);
  tc.vm.terminal->Extended(sc::F(3));
  tc.Run();  // the script ends with the menu open
  EXPECT_EQ(tc.Row(8, kItemCol, 10), "Alarm Menu");
  const char* rows[] = {"Turn VIP Alarms on        ", "Turn Sysop Page Alarm off ",
                        "Turn Hung Alarms off      ", "Turn Sec Lev Alarms off   ",
                        "View VIP Callers          ", "View Bad Users List       ",
                        "View Security Alarm List  "};
  for (int i = 0; i < 7; ++i) EXPECT_EQ(tc.Row(9 + i, kItemCol, 26), rows[i]) << i;
  EXPECT_EQ(tc.Row(17, kItemCol - 1, 13), "Select Action");
  EXPECT_EQ(tc.Attr(9, kItemCol), tc.con->colours.highlight);
}

TEST(AlarmMenu, EachSwitchFlipsOnlyItsAlarmAndKeepsTheDuration) {
  using Alarm = mvinit::Alarm mvinit::Settings::*;
  const Alarm alarms[] = {&mvinit::Settings::callerAlarm, &mvinit::Settings::pageAlarm,
                          &mvinit::Settings::hungAlarm, &mvinit::Settings::secAlarm};
  for (int item = 1; item <= 4; ++item) {
    TestBbs bbs(2, "PAGEALARM=9\r\n");
    TestConsole tc(bbs);
    AlarmItem(*tc.vm.terminal, item);
    tc.Run();
    const mvinit::Settings& s = tc.con->settings;
    for (int a = 0; a < 4; ++a) EXPECT_EQ((s.*alarms[a]).on, a + 1 != item) << item << " " << a;
    EXPECT_EQ(s.pageAlarm.seconds, 9);
    EXPECT_NE(mvdisp::AlarmMenuItems(*tc.con)[static_cast<std::size_t>(item - 1)].find(" on "),
              std::string::npos);
    // The menu leaves the configuration file alone.
    EXPECT_EQ(bbs.dir.Read("MVMON.CFG").find("CALLERALARM"), std::string::npos);
    AlarmItem(*tc.vm.terminal, item);  // and switches it back
    tc.Run();
    EXPECT_TRUE((tc.con->settings.*alarms[item - 1]).on) << item;
  }
}

// A switch of the menu is for this run: the configuration editor shows and writes the
// configured alarm, and the switch outlives the reading of MVMON.CFG that follows the editor.
// (Each script runs in one go: a script that ends inside the editor leaves it.)
TEST(AlarmMenu, ASwitchHoldsForThisRunAndNeverReachesTheConfiguration) {
  {
    TestBbs bbs(2, "CALLERALARM=7\r\n");
    TestConsole tc(bbs);
    AlarmItem(*tc.vm.terminal, 1);
    tc.vm.terminal->Extended(sc::kAltF4);
    tc.Run();
    EXPECT_EQ(tc.Row(8, 30, 6), "On - 7");
  }
  for (const std::uint8_t leave : {sc::F(2), sc::F(3)}) {
    SCOPED_TRACE(leave == sc::F(2) ? "saved" : "left unsaved");
    TestBbs bbs(2, "CALLERALARM=7\r\n");
    TestConsole tc(bbs);
    AlarmItem(*tc.vm.terminal, 1);
    tc.vm.terminal->Extended(sc::kAltF4);
    tc.vm.terminal->Pass(1);  // the editor is open before the test types
    tc.vm.terminal->Extended(leave);
    tc.Run();
    EXPECT_EQ(tc.con->state.viewMode, console::kViewNodeList);
    EXPECT_NE(bbs.dir.Read("MVMON.CFG").find("CALLERALARM=7"), std::string::npos);
    EXPECT_FALSE(tc.con->settings.callerAlarm.on);
    EXPECT_EQ(tc.con->settings.callerAlarm.seconds, 7);
    EXPECT_EQ(mvdisp::AlarmMenuItems(*tc.con)[0], "Turn VIP Alarms on        ");
  }
  // An alarm the editor itself changes takes the editor's value.
  TestBbs bbs(2, "CALLERALARM=7\r\n");
  TestConsole tc(bbs);
  platform::VirtualTerminal& term = *tc.vm.terminal;
  AlarmItem(term, 1);
  term.Extended(sc::kAltF4);
  term.Pass(1);
  term.Keys("C");
  term.Extended(sc::kDown);  // "Turn Alarm off"
  term.Keys("\r");
  term.Extended(sc::F(2));
  AlarmItem(term, 1);  // and the menu switches it on for this run
  tc.Run();
  EXPECT_NE(bbs.dir.Read("MVMON.CFG").find("CALLERALARM=0"), std::string::npos);
  EXPECT_TRUE(tc.con->settings.callerAlarm.on);
}

TEST(AlarmMenu, VipAlarmOffStopsTheBlinkAndTheTune) {
  TestBbs bbs(2, "USER=BOB JONES\r\n");
  bbs.WriteNode(2, Caller("BOB JONES"));
  TestConsole tc(bbs);
  tc.vm.terminal->Pass(2);
  tc.Run();
  for (const int col : {26, kNameCol, 52, 70})  // speed, name, second text, level
    EXPECT_EQ(tc.Attr(kVipRow, col), mvinit::kListBlinkColour) << col;
  EXPECT_EQ(tc.Attr(kVipRow, 20), tc.con->colours.notice);  // the activity (MSG) keeps its own colour
  EXPECT_GT(Played(tc, tc.con->tunes.vip), 0);
  tc.vm.terminal->Pass(10);  // the alarm's five seconds are over
  tc.Run();

  AlarmItem(*tc.vm.terminal, 1);
  tc.Run();
  EXPECT_FALSE(tc.con->settings.callerAlarm.on);
  EXPECT_EQ(tc.Row(kVipRow, kNameCol, 9), "BOB JONES");
  EXPECT_EQ(tc.Attr(kVipRow, kNameCol), mvinit::kListColour);

  // A VIP caller who logs on now raises nothing.
  bbs.WriteNode(1, mvfile::NodeRecord{});
  bbs.WriteNode(2, mvfile::NodeRecord{});
  tc.vm.terminal->Pass(6);
  tc.Run();
  bbs.WriteNode(2, Caller("BOB JONES"));
  const int tunesBefore = Played(tc, tc.con->tunes.vip);
  const std::string logBefore = bbs.Log();
  tc.vm.terminal->Pass(12);
  tc.Run();
  EXPECT_EQ(tc.Row(kVipRow, kNameCol, 9), "BOB JONES");
  EXPECT_EQ(tc.Attr(kVipRow, kNameCol), mvinit::kListColour);
  EXPECT_EQ(Played(tc, tc.con->tunes.vip), tunesBefore);
  EXPECT_EQ(bbs.Log(), logBefore);

  AlarmItem(*tc.vm.terminal, 1);  // on again: the caller blinks
  tc.Run();
  EXPECT_EQ(tc.Attr(kVipRow, kNameCol), mvinit::kListBlinkColour);
}

TEST(AlarmMenu, EscapeChangesNothingAndRefreshes) {
  TestBbs bbs(2);
  TestConsole tc(bbs);
  tc.Run();
  bbs.WriteNode(2, Caller("NEW CALLER"));
  tc.vm.terminal->Extended(sc::F(3));
  tc.vm.terminal->Keys("\x1b");
  tc.Run();
  const mvinit::Settings& s = tc.con->settings;
  EXPECT_TRUE(s.callerAlarm.on && s.pageAlarm.on && s.hungAlarm.on && s.secAlarm.on);
  EXPECT_EQ(tc.Row(kVipRow, kNameCol, 10), "NEW CALLER");
  EXPECT_NE(tc.Row(8, kItemCol, 10), "Alarm Menu");
}

TEST(AlarmLists, EachListShowsItsEntriesUnderItsPrompt) {
  const struct {
    int item;
    const char* prompt;
    const char* first;
  } cases[] = {{5, "Active VIP Alarms", "BOB JONES"}, {6, "Bad Users", "MEAN GUY"}, {7, "Sec. List", "TWIT"}};
  for (const auto& c : cases) {
    TestBbs bbs(2,
                "USER=Bob Jones\r\nUSER=Ann Lee\r\nBADCALLER=Mean Guy\r\nBADCALLER=Rude One\r\n"
                "SECURITY=Twit\r\nSECURITY=Locked\r\n");
    TestConsole tc(bbs);
    AlarmItem(*tc.vm.terminal, c.item);
    tc.Run();  // the list stays open
    // Two entries of 25 characters: the box spans columns 27-55, entries from (9, 29).
    EXPECT_EQ(tc.Row(9, 29, 25), common::Pad(c.first, 25)) << c.item;
    EXPECT_EQ(tc.Row(12, 28, static_cast<int>(std::string(c.prompt).size())), c.prompt) << c.item;
    tc.vm.terminal->Keys("\r");  // the choice is not used
    tc.Run();
    EXPECT_NE(tc.Row(12, 28, static_cast<int>(std::string(c.prompt).size())), c.prompt) << c.item;
    EXPECT_TRUE(tc.con->settings.callerAlarm.on);
  }
}

TEST(AlarmLists, AnEmptyListShowsNothing) {
  TestBbs bbs(2);
  TestConsole tc(bbs);
  tc.Run();
  std::vector<std::string> before;
  for (int r = 6; r <= 22; ++r) before.push_back(tc.Row(r));
  AlarmItem(*tc.vm.terminal, 7);
  tc.Run();
  for (int r = 6; r <= 22; ++r) EXPECT_EQ(tc.Row(r), before[static_cast<std::size_t>(r - 6)]) << r;
}

}  // namespace
