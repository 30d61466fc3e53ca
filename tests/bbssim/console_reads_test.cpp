// The console's own configuration loader over a directory bbs-sim init wrote: every file is
// found and every list holds what the simulated callers will use.
#include <gtest/gtest.h>

#include <algorithm>

#include "MVFILE/refresh.h"
#include "MVINIT/config_loader.h"
#include "MVINIT/startup.h"
#include "MVMON/redraw.h"
#include "common/format.h"
#include "console/console.h"
#include "sim_rig.h"
#include "support/test_bbs.h"

namespace bbssim_test {
namespace {

std::vector<std::string> Trimmed(const std::vector<std::string>& list) {
  std::vector<std::string> out;
  for (const auto& s : list) out.push_back(common::RTrim(s));
  return out;
}

std::vector<std::string> CfgValues(const std::string& cfg, const std::string& key) {
  std::vector<std::string> out;
  for (std::size_t at = 0; (at = cfg.find("\n" + key + "=", at)) != std::string::npos; ++at) {
    const std::size_t from = at + key.size() + 2;
    out.push_back(cfg.substr(from, cfg.find('\r', from) - from));
  }
  return out;
}

TEST(ConsoleReads, TheConsoleLoadsEverythingInitWrote) {
  testing_support::TempDir dir;
  ASSERT_EQ(RunSim({"init", dir.path(), "--nodes", "3", "--seed", "7"}), 0);
  testing_support::TestConsole tc(dir, {});
  console::Console& con = *tc.con;
  mvinit::SetColours(con);
  mvinit::SetStartupState(con);
  mvinit::LoadConfiguration(con);
  const auto& s = con.settings;
  const std::string cfg = dir.Read("MVMON.CFG");

  EXPECT_EQ(s.maxNode, 3);
  EXPECT_EQ(s.refresh, 3);
  EXPECT_EQ(s.hungTolerance, 60);
  EXPECT_TRUE(con.pf.files().Exists(s.nodeInfoPath)) << s.nodeInfoPath;
  EXPECT_TRUE(con.pf.files().Exists(s.mvLogDir + "SECLEVEL.DAT"));
  EXPECT_TRUE(con.pf.files().Exists(s.mvLogDir + "ACTIVITY.003"));
  EXPECT_EQ(Trimmed(s.vipCallers), CfgValues(cfg, "USER"));
  EXPECT_EQ(Trimmed(s.badCallers), CfgValues(cfg, "BADCALLER"));
  EXPECT_EQ(Trimmed(s.sysopNames), CfgValues(cfg, "SYSNAME"));
  EXPECT_EQ(Trimmed(s.securityAlarms), (std::vector<std::string>{"TWIT", "NEW"}));
  EXPECT_EQ(s.sysopFirstName + " " + s.sysopLastName, CfgValues(cfg, "SYSNAME").front());
  ASSERT_EQ(s.securityLevels.size(), 9u);
  EXPECT_TRUE(std::is_sorted(s.securityLevels.begin(), s.securityLevels.end()));
  EXPECT_EQ(s.securityLevels.front(), "CO-SYSOP         480 Minutes per day ");
  EXPECT_EQ(s.events.size(), 3u);
  EXPECT_EQ(s.programs.size(), 3u);  // "Shell To Dos" and the two PROG lines
  EXPECT_EQ(s.nodeBatPref, "NODE");
  EXPECT_NE(s.helloChat.find("%N%"), std::string::npos);
  EXPECT_EQ(s.onLoad.page, mvinit::kToggleOn);
}

// The console's refresh finds a bad caller from its list on a running node and logs him off;
// the node obeys the flag.
TEST(ConsoleReads, ABadCallerIsLoggedOffByTheConsoleAndTheNodeObeys) {
  testing_support::TempDir dir;
  ASSERT_EQ(RunSim({"init", dir.path(), "--nodes", "4", "--seed", "3"}), 0);
  // Waits take real time, as the console's lock retries must when real nodes hold the locks.
  testing_support::TestConsole tc(dir, testing_support::Time::kReal);
  console::Console& con = *tc.con;
  mvinit::SetColours(con);
  mvinit::SetStartupState(con);
  mvinit::LoadConfiguration(con);
  con.nodes.Create(con.settings.maxNode);
  SimProcess sim({"run", dir.path(), "--speed", "1000", "--seed", "3", "--quiet"}, "");
  const auto bad = CfgValues(dir.Read("MVMON.CFG"), "BADCALLER");
  std::string obeyed;
  const bool done = WaitFor(
      [&] {
        mvmon::RefreshNodes(con);
        for (int n = 1; n <= 4 && obeyed.empty(); ++n)
          for (const auto& name : bad)
            if (dir.Read("ACTIVITY.00" + std::to_string(n)).find(name + " logged off by the sysop") !=
                std::string::npos)
              obeyed = name;
        return !obeyed.empty();
      },
      60);
  ASSERT_TRUE(done) << "no bad caller was logged off";
  EXPECT_NE(dir.Read("MVMON.LOG").find(obeyed + " Autologged off"), std::string::npos)
      << dir.Read("MVMON.LOG");
}

}  // namespace
}  // namespace bbssim_test
