// SIGTERM, SIGHUP and SIGINT end the console as F10 does; the waits of the platform carry
// the signal out of any window.
#include <gtest/gtest.h>

#include <csignal>

#include "MVMON/mvmon.h"
#include "platform/signals.h"
#include "support/test_bbs.h"

namespace {

using testing_support::TestBbs;
using testing_support::TestConsole;

struct Raised {
  explicit Raised(int sig) {
    platform::CatchTerminationSignals();
    platform::ClearTermination();
    raise(sig);
  }
  ~Raised() { platform::ClearTermination(); }
};

// Runs the console as main does: a signal ends it through the F10 path.
int RunToSignal(TestConsole& tc) {
  try {
    tc.Run();
  } catch (const platform::Terminated& t) {
    mvmon::EndBySignal(*tc.con, t.signal);
    return t.signal;
  }
  return 0;
}

std::string SignalName(int sig);

class SignalEnd : public ::testing::TestWithParam<int> {};

TEST_P(SignalEnd, AppliesTheOnExitSettingsAndLogsTheSignal) {
  TestBbs bbs(2, "DNPRINTER=ON\r\nDNBELL=OFF\r\n");
  mvfile::NodeRecord rec = testing_support::Caller("ANN LEE");
  rec.flags[4] = true;
  bbs.WriteNode(2, rec);
  TestConsole tc(bbs);
  tc.vm.terminal->endWhenEmpty = false;
  const Raised raised(GetParam());
  EXPECT_EQ(RunToSignal(tc), GetParam());
  for (int node : {1, 2}) {
    EXPECT_TRUE(bbs.ReadNode(node).flags[2]) << node;
    EXPECT_FALSE(bbs.ReadNode(node).flags[4]) << node;
  }
  EXPECT_NE(bbs.Log().find("MVMON Ended by " + SignalName(GetParam()) + "\r\n"), std::string::npos)
      << bbs.Log();
  EXPECT_TRUE(tc.con->state.quitRequested);
}

std::string SignalName(int sig) {
  return sig == SIGTERM ? "SIGTERM" : sig == SIGHUP ? "SIGHUP" : "SIGINT";
}

INSTANTIATE_TEST_SUITE_P(Signals, SignalEnd, ::testing::Values(SIGTERM, SIGHUP, SIGINT),
                         [](const ::testing::TestParamInfo<int>& info) { return SignalName(info.param); });

// Inside a window (here the help screen's wait), the signal still ends the run.
TEST(SignalEnd, ReachesTheConsoleInsideAWait) {
  TestBbs bbs(1);
  TestConsole tc(bbs);
  tc.vm.terminal->Extended(platform::scan::kF1);
  tc.vm.terminal->Pass(1);
  EXPECT_EQ(tc.Run(), -1);
  const Raised raised(SIGTERM);
  EXPECT_THROW(tc.vm.platform->Sleep(0.1), platform::Terminated);
  platform::BeginTermination();
  EXPECT_NO_THROW(tc.vm.platform->Sleep(0.1));  // the way out can still wait for locks
}

}  // namespace
