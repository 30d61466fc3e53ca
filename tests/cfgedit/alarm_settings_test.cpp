// The alarm items and the load/exit toggles of the configuration editor, through the console:
// the pop-ups are answered by scripted keys and the lines MVMON.CFG gets are checked.
#include "MVCONFIG/alarm_settings.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/test_bbs.h"

namespace {

using testing_support::TestBbs;
using testing_support::TestConsole;
namespace sc = platform::scan;
constexpr std::uint8_t kF2 = 60;

// The known configuration: the VIP alarm off, the page alarm 7, the hung alarm 9 with a
// tolerance of 600, UPBELL read as OFF and DNBELL never configured.
struct AlarmRun {
  AlarmRun() : tc(bbs) {
    bbs.dir.Write("MVMON.CFG", "MVDIR=" + bbs.dir.path() + "\r\nMVLOGDIR=" + bbs.dir.path() +
                                   "\r\nMAXNODE=3\r\nCALLERALARM=0\r\nPAGEALARM=7\r\nHUNGALARM=9\r\n"
                                   "HUNGTOLERANCE=600\r\nSECALARM=5\r\nUPBELL=OFF\r\nUPPAGE=ON\r\n");
    tc.vm.terminal->Extended(sc::kAltF4);
    tc.vm.terminal->Pass(1);
  }
  // Each step is typed text, or "DOWN" for the cursor key.
  void Script(const std::vector<std::string>& steps) {
    for (const std::string& s : steps) {
      if (s == "DOWN")
        tc.vm.terminal->Extended(sc::kDown);
      else
        tc.vm.terminal->Keys(s);
    }
  }
  std::string SavedConfig() {
    tc.vm.terminal->Extended(kF2);
    tc.Run();
    return bbs.dir.Read("MVMON.CFG");
  }
  bool ScreenHas(const std::string& text) const {
    for (int row = 1; row <= 25; ++row)
      if (tc.Row(row).find(text) != std::string::npos) return true;
    return false;
  }

  TestBbs bbs{3};
  TestConsole tc{bbs};
};

TEST(AlarmSettings, OnOffAndDurationsReachTheFile) {
  const struct {
    std::vector<std::string> keys;
    std::vector<std::string> lines;
  } cases[] = {
      {{"c", "\r", "12\r"}, {"CALLERALARM=12\r\n"}},
      {{"d", "\r", "0\r"}, {"PAGEALARM=0\r\n"}},  // on with 0 is off
      {{"e", "DOWN", "\r"}, {"HUNGALARM=0\r\n", "HUNGTOLERANCE=0\r\n"}},
      // Escape backs out: the alarm, its duration and the tolerance stay as they were.
      {{"f", "\x1b"}, {"SECALARM=5\r\n"}},
      {{"e", "\x1b"}, {"HUNGALARM=9\r\n", "HUNGTOLERANCE=600\r\n"}},
      {{"e", "\r", "8\r", "30\r"}, {"HUNGALARM=8\r\n", "HUNGTOLERANCE=30\r\n"}},
      // A duration of 0 asks no tolerance: the next key is an item again.
      {{"e", "\r", "0\r", "h7\r"}, {"HUNGALARM=0\r\n", "HUNGTOLERANCE=600\r\n", "REFRESH=7\r\n"}},
      {{}, {"CALLERALARM=0\r\n", "PAGEALARM=7\r\n"}},  // untouched: off stays 0
  };
  for (const auto& c : cases) {
    AlarmRun run;
    run.Script(c.keys);
    const std::string cfg = run.SavedConfig();
    for (const std::string& line : c.lines)
      EXPECT_NE(cfg.find(line), std::string::npos) << (c.keys.empty() ? "" : c.keys[0]) << " " << line << cfg;
  }
}

TEST(AlarmSettings, ScreenShowsTheNewStateAndThePromptKeepsTheNamesBlank) {
  AlarmRun run;
  run.Script({"c", "\r", "12\r", "d", "\r", "0\r", "e", "\r"});
  EXPECT_EQ(run.tc.Run(), -1);  // the script ends in the hung alarm's duration field
  EXPECT_TRUE(run.ScreenHas("Enter The Hung Node Alarm  Duration"));
  EXPECT_TRUE(run.ScreenHas("  9"));
  EXPECT_EQ(run.tc.Row(8, 30, 9), "On - 12  ");
  EXPECT_EQ(run.tc.Row(9, 30, 9), "OFF      ");
}

TEST(AlarmSettings, ToggleSettingTurnsOnlyMinusOneOff) {
  const struct { int before, after; } cases[] = {{-1, 0}, {0, -1}, {1, -1}};
  for (const auto& c : cases) {
    int v = c.before;
    mvconfig::ToggleSetting(v);
    EXPECT_EQ(v, c.after) << c.before;
  }
}

TEST(AlarmSettings, ToggleMenuShowsAndFlipsEachSetting) {
  AlarmRun run;
  run.Script({"s", "\r"});
  EXPECT_EQ(run.tc.Run(), -1);  // still in the menu after one choice
  EXPECT_TRUE(run.ScreenHas("On Load Toggle  Bell      On"));
  EXPECT_TRUE(run.ScreenHas("On Load Toggle  Paging    On"));
  EXPECT_TRUE(run.ScreenHas("On Exit Toggle  Bell     Off"));
  AlarmRun back;
  back.Script({"s", "\r", "\x1b"});
  EXPECT_EQ(back.tc.Run(), -1);  // the script ends in the editor's key loop
  EXPECT_EQ(back.tc.Row(16, 59, 3), " On");
  AlarmRun twice;
  twice.Script({"s", "\r", "\r", "DOWN", "DOWN", "DOWN", "DOWN", "\r", "\x1b"});
  const std::string cfg = twice.SavedConfig();
  for (const char* line : {"UPBELL=OFF\r\n", "UPPAGE=ON\r\n", "DNBELL=ON\r\n", "DNPRINTER=OFF\r\n"})
    EXPECT_NE(cfg.find(line), std::string::npos) << line << cfg;
}

}  // namespace
