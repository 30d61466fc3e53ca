// The console woken by a node's write to NODEINFO.DAT: the change on the screen within
// milliseconds, a write in two pieces read once, a storm read a bounded number of times a
// second, and the console's own writes waking nothing.
#include "MVMON/file_wake.h"

#include <gtest/gtest.h>

#include <string>

#include "MVMON/node_control.h"
#include "platform/file_changes.h"
#include "support/test_bbs.h"

namespace {

using testing_support::Caller;
using testing_support::TestBbs;
using testing_support::TestConsole;

struct Woken {
  TestBbs bbs{2, "REFRESH=5\r\nSAVER=600\r\n"};
  TestConsole tc{bbs};
  platform::VirtualTerminal& script = *tc.vm.terminal;

  // A node writes its record, as the watch tells of it.
  void NodeWrites(int node, const std::string& caller) {
    bbs.WriteNode(node, Caller(caller));
    if (tc.vm.changes) tc.vm.changes->Wrote(bbs.dir.File("NODEINFO.DAT"));
  }
  std::uint64_t Passes() const { return tc.con->nodes.file.passes; }
};

TEST(FileWake, ANodesWriteIsShownWithinMillisecondsUnlessOnlyTheTimerCounts) {
  for (const bool poll : {false, true}) {
    SCOPED_TRACE(poll ? "timer only" : "woken");
    Woken w;
    if (poll) {
      w.tc.vm.platform->UseFileChanges(platform::MakeNoFileChanges());
      w.tc.vm.changes = nullptr;
    }
    std::string soon, later;
    w.script.Pass(6.5);  // past the first passes: the next timed one is seconds away
    w.script.Call([&] { w.NodeWrites(1, "LATE COMER"); });
    w.script.Pass(0.02);
    w.script.Call([&] { soon = w.tc.Row(6, 32, 10); });
    w.script.Pass(5);
    w.script.Call([&] { later = w.tc.Row(6, 32, 10); });
    w.tc.Run();
    EXPECT_EQ(soon, poll ? "Waiting Fo" : "LATE COMER");
    EXPECT_EQ(later, "LATE COMER");
  }
}

TEST(FileWake, AWriteInTwoPiecesIsReadOnceAndAStormAtMostTwentyTimesASecond) {
  Woken w;
  std::uint64_t start = 0, afterPair = 0, afterStorm = 0;
  w.script.Pass(6.5);
  w.script.Call([&] { start = w.Passes(); });
  w.script.Call([&] { w.NodeWrites(1, "HALF"); });
  w.script.Pass(mvfile::kChangeSettle / 2);
  w.script.Call([&] { w.NodeWrites(1, "WHOLE"); });
  w.script.Pass(0.5);
  w.script.Call([&] { afterPair = w.Passes(); });
  // Both nodes write every millisecond for a second.
  for (int i = 0; i < 1000; ++i) {
    w.script.Call([&w, i] { w.NodeWrites(1 + i % 2, "STORM " + std::to_string(i)); });
    w.script.Pass(0.001);
  }
  w.script.Call([&] { afterStorm = w.Passes(); });
  w.script.Pass(0.2);  // the last write is read too
  w.tc.Run();
  EXPECT_EQ(afterPair - start, 1u);
  EXPECT_EQ(w.tc.Row(6, 32, 10), "STORM 998 ");
  const std::uint64_t storm = afterStorm - afterPair;
  EXPECT_GE(storm, 15u);
  EXPECT_LE(storm, static_cast<std::uint64_t>(1 / mvfile::kChangePassGap) + 2);
}

// The real watch of this machine: the console's first pass clears the page flags and writes
// the on-load settings, a pass asserts a down request again, a key sets a flag, and none of it
// wakes a pass.
TEST(FileWake, TheConsolesOwnWritesWakeNoPass) {
  std::uint64_t passes[2] = {0, 0};
  for (const bool watched : {false, true}) {
    TestBbs bbs(3, "REFRESH=1\r\nSAVER=600\r\nUPPRINTER=ON\r\nUPPAGE=OFF\r\n");
    mvfile::NodeRecord paging = Caller("PAGING");
    paging.flags[mvfile::kFlagPagingSysop] = true;
    bbs.WriteNode(1, paging);
    TestConsole tc(bbs);
    if (watched) tc.vm.platform->UseFileChanges(platform::MakeHostFileChanges());
    tc.vm.changes = nullptr;
    tc.vm.terminal->Pass(1.5);
    tc.vm.terminal->Call([&] {
      mvmon::CreateDownFile(*tc.con, 2);
      tc.con->nodes[2].DownRequest = mvfile::kDownAfterLogoff;
    });
    tc.vm.terminal->Pass(1);
    tc.vm.terminal->Call([&] { mvmon::SetNodeFlag(*tc.con, 3, -1, 3); });  // a key's action
    tc.vm.terminal->Pass(3);
    tc.Run();
    passes[watched] = tc.con->nodes.file.passes;
    EXPECT_GE(tc.con->nodes.file.recordWrites, 5u);
  }
  EXPECT_EQ(passes[true], passes[false]);
}

}  // namespace
