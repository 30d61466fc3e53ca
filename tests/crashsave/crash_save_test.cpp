// kill -9 at random moments of saves: a child process saves MVMON.CFG as F2 does and records
// event runs as the event runner does, over and over, and is killed at a random moment; after
// every kill MVMON.CFG and MVMON.CF1 must each be a whole file one of those saves wrote.
// MV_CRASH_KILLS sets the number of kills (bench/config_crash.sh runs 1,000).
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <thread>

#include "MVCONFIG/config_writer.h"
#include "MVINIT/config_file.h"
#include "MVMON/event_runner.h"
#include "common/dates.h"
#include "common/format.h"
#include "console/console.h"
#include "platform/virtual.h"
#include "support/test_bbs.h"

namespace {

constexpr std::size_t kHelloAt = 4;  // "RUN nnnnnn": the save's number
constexpr std::size_t kLastRanColumn = 6 + 20;

// The settings every save starts from; run is the save's number, lastRan the event's date.
mvinit::Settings SavedSettings(const std::string& dir, const std::string& run, const std::string& lastRan) {
  mvinit::Settings s;
  s.mvDir = s.mvLogDir = s.bbsDir = dir + "\\";
  s.bbsDirGiven = true;
  s.maxNode = 4;
  s.programs = {{common::Pad(mvinit::kShellEntryName, 25), ""}, {common::Pad("EDITOR", 25), "EDIT.COM"}};
  s.vipCallers = {common::Pad("ALICE SMITH", 25)};
  s.helloChat = "RUN " + run;
  s.byeChat = "BYE";
  mvinit::Event e{common::Pad("STAMPED", 20),
                  common::Pad(lastRan, 10),
                  "00:00",
                  "23:59",
                  "D",
                  "1111111",
                  "  ",
                  std::string(20, ' '),
                  0};
  s.events = {e};
  return s;
}

// Whether text is exactly what one save or one event run writes.
bool Whole(const std::string& text, const std::string& dir) {
  const std::size_t hello = text.find("HELLOCHAT=");
  const std::size_t event = text.find("EVENT=");
  if (hello == std::string::npos || event == std::string::npos) return false;
  const std::string run = text.substr(hello + 10 + kHelloAt, 6);
  const std::string lastRan = text.substr(event + kLastRanColumn, 10);
  return text == mvconfig::ConfigFileText(SavedSettings(dir, run, common::RTrim(lastRan)));
}

// 01-01-2027 and the days after it.
platform::Date DayAfter(long days) {
  const std::string text = common::DayToDate(common::DateToDay("01-01-2027") + static_cast<int>(days));
  return {std::stoi(text.substr(6, 4)), std::stoi(text.substr(0, 2)), std::stoi(text.substr(3, 2))};
}

// The child: saves and event runs without end, each with new values, on the rig it was
// forked with (made before the fork, so that the killed child leaves no folder behind).
[[noreturn]] void SaveForever(testing_support::TestConsole& rig, const std::string& dir, long first) {
  platform::VirtualMachine& vm = rig.vm;
  console::Console& con = *rig.con;
  for (long i = first;; ++i) {
    char run[8];
    std::snprintf(run, sizeof run, "%06ld", i % 1000000);
    con.settings = SavedSettings(dir, run, "");
    con.settings.events[0].lineNumber = 15;
    mvconfig::SaveConfig(con);                       // F2
    vm.clock->Set(DayAfter(i % 5000), 12 * 3600.0);  // a day the event is due
    mvmon::RunDueEvents(con);                        // the event's rewrite
  }
}

int Kills() {
  const char* n = std::getenv("MV_CRASH_KILLS");
  return n ? std::atoi(n) : 40;
}

TEST(CrashSave, KillsDuringSavesAndEventRunsLeaveBothFilesWhole) {
  testing_support::TempDir dir;
  testing_support::TestConsole rig(dir, {});
  platform::VirtualMachine& vm = rig.vm;
  for (int i = 0; i < 2; ++i)  // a configuration and its backup before the first kill
    ASSERT_TRUE(mvinit::ReplaceConfigFile(vm.platform->files(),
                                          mvconfig::ConfigFileText(SavedSettings(dir.path(), "000000", "")))
                    .ok());
  std::mt19937 random(std::random_device{}());
  // Up to a few save cycles: a kill lands anywhere in a write, a flush or a rename.
  std::uniform_int_distribution<int> delay(200, 20000);
  const int kills = Kills();
  int torn = 0, stale = 0, noBackup = 0, moved = 0;
  std::string last = dir.Read("MVMON.CFG");
  for (int k = 0; k < kills; ++k) {
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) SaveForever(rig, dir.path(), 1 + static_cast<long>(k) * 1000);
    std::this_thread::sleep_for(std::chrono::microseconds(delay(random)));
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the child ended by itself";
    ASSERT_TRUE(dir.Exists("MVMON.CFG")) << "kill " << k;
    const std::string now = dir.Read("MVMON.CFG");
    if (!Whole(now, dir.path())) ++torn;
    if (now != last) ++moved;
    last = now;
    if (!dir.Exists("MVMON.CF1"))
      ++noBackup;
    else if (!Whole(dir.Read("MVMON.CF1"), dir.path()))
      ++torn;
    if (dir.Exists("MVMON.CF$") || dir.Exists("MVMON.CB$")) ++stale;
  }
  EXPECT_EQ(torn, 0);
  EXPECT_EQ(noBackup, 0);
  EXPECT_GT(moved, kills / 4) << "the kills came before the saves began";
  // The next save takes away what the last kill left.
  const mvinit::ReplaceResult next = mvinit::ReplaceConfigFile(
      vm.platform->files(), mvconfig::ConfigFileText(SavedSettings(dir.path(), "999999", "")));
  EXPECT_TRUE(next.ok());
  EXPECT_EQ(next.backupError, 0);
  EXPECT_FALSE(dir.Exists("MVMON.CF$"));
  EXPECT_FALSE(dir.Exists("MVMON.CB$"));
  EXPECT_TRUE(Whole(dir.Read("MVMON.CF1"), dir.path()));
  std::printf(
      "%d kills: %d torn files, %d with MVMON.CFG changed since the kill before, %d left a work file "
      "(removed by the next save)\n",
      kills, torn, moved, stale);
}

}  // namespace
