#include <gtest/gtest.h>

#include "platform/virtual.h"

namespace platform {
namespace {

TEST(VirtualClock, AdvanceCarriesPastMidnightAndMonthEnds) {
  VirtualClock clock({2024, 2, 28}, 86399.5);
  clock.Advance(1.0);
  EXPECT_EQ(clock.Today(), (Date{2024, 2, 29}));
  EXPECT_NEAR(clock.SecondsSinceMidnight(), 0.5, 1e-9);
  clock.Set({2026, 12, 31}, 86000);
  clock.Advance(86400);
  EXPECT_EQ(clock.Today(), (Date{2027, 1, 1}));
}

TEST(VirtualTerminal, ScriptFeedsKeysPausesAndEnds) {
  VirtualMachine vm = MakeVirtualMachine("/tmp");
  Platform& pf = *vm.platform;
  vm.terminal->Keys("a\r");
  vm.terminal->Pass(3);
  vm.terminal->Extended(scan::kF10);
  const double start = pf.clock().SecondsSinceMidnight();
  EXPECT_TRUE(pf.WaitInput(1));
  EXPECT_TRUE(pf.WaitInput(1));
  EXPECT_FALSE(pf.WaitInput(1));  // the pause passes a second at a time
  EXPECT_FALSE(pf.WaitInput(5));
  EXPECT_TRUE(pf.WaitInput(1));
  EXPECT_NEAR(pf.clock().SecondsSinceMidnight() - start, 3.03, 1e-6);
  Key k;
  ASSERT_TRUE(pf.keys.Get(k));
  EXPECT_EQ(k, (Key{'a', 0}));
  ASSERT_TRUE(pf.keys.Get(k));
  EXPECT_EQ(k, (Key{13, scan::kEnter}));
  ASSERT_TRUE(pf.keys.Get(k));
  EXPECT_EQ(k, (Key{0, scan::kF10}));
  EXPECT_THROW(pf.WaitInput(1), ScriptEnded);
}

TEST(VirtualTerminal, ClickReleasedBeforeTheReadStillShowsOnce) {
  VirtualMachine vm = MakeVirtualMachine("/tmp");
  Platform& pf = *vm.platform;
  vm.terminal->Click(10, 5, kRightButton);
  pf.WaitInput(1);
  MouseReading r = pf.ReadMouse();
  EXPECT_EQ(r.buttons, kRightButton);
  EXPECT_EQ(r.col, 10);
  EXPECT_EQ(r.row, 5);
  EXPECT_EQ(pf.ReadMouse().buttons, 0);
}

TEST(KeyBuffer, HoldsFifteenKeys) {
  KeyBuffer buf;
  for (int i = 0; i < 20; ++i) buf.Push({static_cast<std::uint8_t>('a' + i), 0});
  EXPECT_EQ(buf.Size(), KeyBuffer::kCapacity);
}

}  // namespace
}  // namespace platform
