// A pass over NODEINFO.DAT proven unchanged since the last whole read: no record read, the
// time-based checks run again; and never a change missed, a write in the same tick of the
// file system's clock as a read included.
#include <gtest/gtest.h>

#include "MVFILE/node_model.h"
#include "MVMON/redraw.h"
#include "common/dates.h"
#include "platform/file_changes.h"
#include "rig.h"

namespace mvfile {
namespace {

using mvfile_test::LoggedOn;
using mvfile_test::NodeFile;
using mvfile_test::Rig;

constexpr platform::Date kToday{2026, 12, 22};

class Unchanged : public ::testing::Test {
 protected:
  Unchanged() : rig(2) {
    changes().times = {true, kTick};
    rig.clock->Set(kToday, 10 * 3600.0);
  }
  static constexpr std::int64_t kTick = 10'000'000;  // the file system's clock: 10 ms

  platform::VirtualFileChanges& changes() { return *rig.tc.vm.changes; }
  // A node writes the file: its times are now's, in whole ticks.
  void NodeWrites(const std::string& caller, NodeRecord node = LoggedOn("")) {
    node.callerName = caller;
    rig.WriteNodeFile(NodeFile({node, LoggedOn("OTHER")}));
    changes().Wrote(rig.NodeInfoHost());
  }
  void Pass() { mvmon::RefreshNodes(*rig.con); }
  std::uint64_t Proven() const { return rig.con->nodes.file.provenPasses; }
  std::string Caller1() const { return rig.con->nodes[1].model.callerName; }
  Rig rig;
};

TEST_F(Unchanged, AProvenPassReadsNothingAndAChangeIsAlwaysRead) {
  const struct {
    const char* name;
    double readAfter;   // seconds from the first write to the first pass
    double writeAfter;  // seconds from that pass's start to a node's second write; < 0 none
    bool exact;
    unsigned proven;  // of the two passes that follow
  } cases[] = {
      {"nothing written since a read a second after the write", 1.0, -1, true, 2},
      // A read in the tick of the last write proves nothing for the next pass.
      {"nothing written since a read in the write's tick", 0.002, -1, true, 1},
      {"written a second after the read", 1.0, 1.0, true, 1},
      // The file's times do not move within a tick: only the rule's margin sees this write.
      {"written in the same tick as the read", 0.002, 0.001, true, 1},
      {"a share's times", 1.0, -1, false, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    rig.clock->Advance(10);
    NodeWrites("FIRST");
    changes().times.exact = c.exact;
    rig.clock->Advance(c.readAfter);
    Pass();
    ASSERT_EQ(Caller1(), "FIRST");
    const std::uint64_t before = Proven();
    if (c.writeAfter >= 0) {
      rig.clock->Advance(c.writeAfter);
      NodeWrites("SECOND");
    }
    rig.clock->Advance(2.0);
    Pass();
    Pass();
    EXPECT_EQ(Caller1(), c.writeAfter >= 0 ? "SECOND" : "FIRST");
    EXPECT_EQ(Proven() - before, c.proven);
  }
}

TEST_F(Unchanged, AProvenPassStillFindsTheCallerHungWhenTheTimeComes) {
  NodeRecord due = LoggedOn("");
  due.dueOffStamp = {StoredDay(common::DateToDay("12-22-2026")), 10 * 3600 + 60};
  rig.con->settings.hungTolerance = 60;
  NodeWrites("BOB", due);
  rig.clock->Advance(2.0);
  Pass();
  EXPECT_FALSE(rig.con->nodes[1].model.hung);
  rig.clock->Set(kToday, 10 * 3600.0 + 121);
  Pass();
  EXPECT_EQ(Proven(), 1u);
  EXPECT_TRUE(rig.con->nodes[1].model.hung);
  EXPECT_EQ(rig.con->nodes[1].statusText, "HUNG");
  EXPECT_EQ(rig.con->state.HungAlarmState, console::HungAlarm::kRaised);
}

}  // namespace
}  // namespace mvfile
