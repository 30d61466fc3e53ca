// Colour roles by adapter and the state every reading of MVMON.CFG starts from.
#include "MVINIT/startup.h"

#include <gtest/gtest.h>

#include "console/console.h"
#include "platform/virtual.h"
#include "support/test_bbs.h"

namespace mvinit {
namespace {

// The adapter and mouse are set in the constructor's body, after the console exists but before a
// test calls SetColours or SetStartupState, which look at them. The mouse is set on both the
// terminal and the platform so that the two agree.
struct Fixture {
  explicit Fixture(bool colour = true, bool mouse = true) {
    vm.terminal->colour = colour;
    vm.terminal->mouse = mouse;
    vm.platform->mouse.present = mouse;
  }
  // Members are built in the order they are declared, so the directory must come before the
  // console that uses it. The two references below point into tc and must follow it.
  testing_support::TempDir dir;
  testing_support::TestConsole tc{dir, {}};
  platform::VirtualMachine& vm = tc.vm;
  console::Console& con = *tc.con;
};

// The type is both returned and stored in the console's state, and the two must agree. Types 3, 5
// and 7 are the colour adapters; any other one gets the monochrome roles, where everything is 15
// except the highlight at 32.
TEST(SetColours, RolesByAdapter) {
  const struct {
    bool colour;
    Colours roles;
  } cases[] = {
      {true, {30, 63, 116, 28, 78, 75, 48}},
      {false, {15, 15, 15, 15, 32, 15, 15}},
  };
  for (const auto& c : cases) {
    Fixture f(c.colour);
    const int type = SetColours(f.con);
    EXPECT_EQ(type == 3 || type == 5 || type == 7, c.colour);
    EXPECT_EQ(f.con.state.displayType, type);
    const Colours& got = f.con.colours;
    EXPECT_EQ(got.notice, c.roles.notice);
    EXPECT_EQ(got.value, c.roles.value);
    EXPECT_EQ(got.window, c.roles.window);
    EXPECT_EQ(got.alert, c.roles.alert);
    EXPECT_EQ(got.highlight, c.roles.highlight);
    EXPECT_EQ(got.input, c.roles.input);
    EXPECT_EQ(got.field, c.roles.field);
  }
}

// SetColours has to run first, because the tables are built from the roles it leaves. The alert
// colour 28 shows up as itself and as 156, which is 28 plus the blink bit 128; on a monochrome
// adapter the same places hold 15 and 143.
TEST(SetStartupState, CodeColourTablesFollowTheRoles) {
  Fixture colour(true);
  SetColours(colour.con);
  SetStartupState(colour.con);
  EXPECT_EQ(colour.con.colours.statusColours, (std::array<int, 9>{28, 31, 30, 31, 156, 158, 28, 156, 159}));
  EXPECT_EQ(colour.con.colours.chatColours, (std::array<int, 4>{31, 22, 159, 30}));
  EXPECT_EQ(colour.con.colours.activityColours, (std::array<int, 7>{31, 28, 30, 28, 156, 158, 159}));
  Fixture mono(false);
  SetColours(mono.con);
  SetStartupState(mono.con);
  // Some entries are the same on both adapters: 31, 30, 158 and 159 stay here although the notice
  // role is now 15.
  EXPECT_EQ(mono.con.colours.statusColours, (std::array<int, 9>{15, 31, 30, 31, 143, 158, 15, 143, 159}));
  // In this table 158 does follow the notice role: 30 plus 128 becomes 15 plus 128, which is 143.
  EXPECT_EQ(mono.con.colours.activityColours, (std::array<int, 7>{31, 15, 15, 15, 143, 143, 159}));
}

TEST(SetStartupState, ResetsBuiltInsAndListsKeepsFileOnlySettings) {
  Fixture f;
  Settings& s = f.con.settings;
  // Each setting gets a value that differs from its built-in one, so a reset that misses a field
  // shows up below.
  s.maxNode = 12;
  s.refresh = 60;
  s.saver = 600;
  s.callerAlarm = {false, 9};
  s.pageAlarm = {false, 9};
  s.hungAlarm = {false, 9};
  s.secAlarm = {false, 9};
  s.programs = {{"X", "Y"}, {"Z", "W"}};
  s.securityLevels = {"L"};
  s.vipCallers = {"V"};
  s.badCallers = {"B"};
  s.sysopNames = {"S"};
  s.securityAlarms = {"A"};
  s.events.resize(2);
  s.mvDir = "C:\\BBS\\";
  s.mvLogDir = "C:\\LOG\\";
  s.nodeBatPref = "NODE";
  s.helloChat = "HI";
  s.byeChat = "BYE";
  s.hungTolerance = 600;
  s.onLoad.bell = kToggleOn;
  s.onExit.page = kToggleOff;
  // Entries beyond the first are filled, so clearing just the start of these lists would not pass.
  f.con.state.nodeListWork[3] = "x";
  f.con.state.chatWork[15] = "y";
  f.con.state.currentNode = 7;
  f.con.state.cursorRow = 5;
  f.con.state.firstNode = 3;

  SetStartupState(f.con);

  EXPECT_EQ(s.maxNode, 254);
  EXPECT_EQ(s.refresh, 5);
  EXPECT_EQ(s.saver, 30);
  // These three share a duration of 5 seconds. The hung alarm has 10 and is checked by itself.
  for (const Alarm* a : {&s.callerAlarm, &s.pageAlarm, &s.secAlarm}) {
    EXPECT_TRUE(a->on);
    EXPECT_EQ(a->seconds, 5);
  }
  EXPECT_TRUE(s.hungAlarm.on);
  EXPECT_EQ(s.hungAlarm.seconds, 10);
  EXPECT_TRUE(s.programs.empty());
  EXPECT_TRUE(s.securityLevels.empty());
  EXPECT_TRUE(s.vipCallers.empty());
  EXPECT_TRUE(s.badCallers.empty());
  EXPECT_TRUE(s.sysopNames.empty());
  EXPECT_TRUE(s.securityAlarms.empty());
  EXPECT_TRUE(s.events.empty());
  // From here to the toggles the values must survive. No built-in value is put back for them, so a
  // reading of a file without these lines leaves the earlier ones in force, whereas the lists
  // above would grow with each reading if they were not emptied.
  EXPECT_EQ(s.mvDir, "C:\\BBS\\");
  EXPECT_EQ(s.mvLogDir, "C:\\LOG\\");
  EXPECT_EQ(s.nodeBatPref, "NODE");
  EXPECT_EQ(s.helloChat, "HI");
  EXPECT_EQ(s.byeChat, "BYE");
  EXPECT_EQ(s.hungTolerance, 600);
  EXPECT_EQ(s.onLoad.bell, kToggleOn);
  EXPECT_EQ(s.onExit.page, kToggleOff);
  EXPECT_EQ(f.con.state.nodeListWork[3], "");
  EXPECT_EQ(f.con.state.chatWork[15], "");
  EXPECT_EQ(f.con.state.currentNode, 1);
  EXPECT_EQ(f.con.state.cursorRow, 1);
  EXPECT_EQ(f.con.state.firstNode, 1);
  EXPECT_EQ(f.con.tunes.vip, "MNL16CL16GMB");
  EXPECT_EQ(f.con.tunes.systemDown, "MNL32CL32DL32EL32FL32GL32AL32BMB");
  EXPECT_EQ(f.con.tunes.page, "MNL32CL32BL32CL32BMB");
  EXPECT_EQ(f.con.tunes.security, "MNL16C>L16C<L16E>L16C<L16CMB");
}

TEST(SetStartupState, MouseResetDecidesMousePresent) {
  for (const bool mouse : {true, false}) {
    Fixture f(true, mouse);
    // The flag starts as the opposite of the truth, so it can only come out right if the reset's
    // answer is stored in both directions, present and absent.
    f.con.state.mousePresent = !mouse;
    f.vm.platform->mouse.hideCount = -3;
    SetStartupState(f.con);
    EXPECT_EQ(f.con.state.mousePresent, mouse);
    EXPECT_FALSE(f.vm.platform->mouse.Visible());  // a reset leaves the pointer hidden
  }
}

}  // namespace
}  // namespace mvinit
