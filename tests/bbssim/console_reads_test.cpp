// The console's own configuration loader over a directory bbs-sim init wrote: every file is
// found and every list holds what the simulated callers will use.
#include <gtest/gtest.h>

#include <algorithm>

#include "MVINIT/config_loader.h"
#include "MVINIT/startup.h"
#include "common/format.h"
#include "console/console.h"
#include "platform/virtual.h"
#include "sim_rig.h"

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
  files_test::TempDir dir;
  ASSERT_EQ(RunSim({"init", dir.path(), "--nodes", "3", "--seed", "7"}), 0);
  auto vm = platform::MakeVirtualMachine(dir.path());
  vm.platform->environment = {"COMSPEC=/bin/sh"};
  console::Console con(*vm.platform);
  mvinit::SetColours(con);
  mvinit::SetStartupState(con);
  mvinit::LoadConfiguration(con);
  const auto& s = con.settings;
  const std::string cfg = dir.Read("MVMON.CFG");

  EXPECT_EQ(s.maxNode, 3);
  EXPECT_EQ(s.refresh, 3);
  EXPECT_EQ(s.hungTolerance, 60);
  EXPECT_TRUE(vm.platform->files().Exists(s.nodeInfoPath)) << s.nodeInfoPath;
  EXPECT_TRUE(vm.platform->files().Exists(s.mvLogDir + "SECLEVEL.DAT"));
  EXPECT_TRUE(vm.platform->files().Exists(s.mvLogDir + "ACTIVITY.003"));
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

}  // namespace
}  // namespace bbssim_test
