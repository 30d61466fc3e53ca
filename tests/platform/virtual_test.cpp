/*
 * Checks the simulated machine that the console tests run on: its clock, its scripted terminal and
 * its key buffer. A test queues events on the terminal, and WaitInput then takes them in order,
 * lets scripted pauses pass on the virtual clock and hands keys and mouse presses to the platform.
 * Get and TakePress read them from there, so the waits must come before the reads. A wait on a
 * used-up script throws ScriptEnded, which is how a scripted run stops.
 */
#include "platform/virtual.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

namespace platform {
namespace {

TEST(VirtualClock, AdvanceCarriesPastMidnightAndMonthEnds) {
  // Half a second before midnight plus one second is 86400.5, which leaves 0.5 on the next day. In
  // the leap year 2024 that day is 29 February.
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
  EXPECT_FALSE(pf.WaitInput(1));  // a second of the pause passes
  EXPECT_TRUE(pf.WaitInput(5));   // the other two, then the key ends the wait
  // The pause gives 3 seconds; the remaining 0.03 is the small time that taking the keys costs.
  EXPECT_NEAR(pf.clock().SecondsSinceMidnight() - start, 3.03, 1e-6);
  Key k;
  ASSERT_TRUE(pf.keys.Get(k));
  EXPECT_EQ(k, (Key{'a', 0}));
  ASSERT_TRUE(pf.keys.Get(k));
  // The carriage return gets Enter's scan code along with its character, while a plain letter from
  // Keys has scan code 0.
  EXPECT_EQ(k, (Key{13, scan::kEnter}));
  ASSERT_TRUE(pf.keys.Get(k));
  EXPECT_EQ(k, (Key{0, scan::kF10}));
  EXPECT_THROW(pf.WaitInput(1), ScriptEnded);
}

TEST(VirtualTerminal, EachPressIsTakenOnceHoweverShortOrLong) {
  VirtualMachine vm = MakeVirtualMachine("/tmp");
  Platform& pf = *vm.platform;
  vm.terminal->Click(10, 5, kRightButton);  // released in the same read
  vm.terminal->Press(20, 6);                // separate reports: a release is no press
  vm.terminal->Release(20, 6);
  vm.terminal->Press(20, 6);  // again on the same cell, no motion between
  // One wait for each of the four queued events.
  for (int i = 0; i < 4; ++i) pf.WaitInput(1);
  EXPECT_EQ(pf.ReadMouse().buttons, kLeftButton);  // held now
  std::vector<std::array<int, 3>> presses;
  // ReadMouse tells what is held at this moment, while TakePress hands out a queue. That is why
  // the right click is still found although its button is long up.
  MousePress p;
  while (pf.TakePress(p)) presses.push_back({p.button, p.col, p.row});
  EXPECT_EQ(presses, (std::vector<std::array<int, 3>>{
                         {kRightButton, 10, 5}, {kLeftButton, 20, 6}, {kLeftButton, 20, 6}}));
  EXPECT_FALSE(pf.TakePress(p));
}

TEST(KeyBuffer, HoldsFifteenKeysAndQueuesTheRestInOrder) {
  KeyBuffer buf;
  // The keys are a to t: a to o fill the buffer and p to t wait behind it.
  for (int i = 0; i < 20; ++i) buf.Push({static_cast<std::uint8_t>('a' + i), 0});
  EXPECT_EQ(buf.Size(), KeyBuffer::kCapacity);
  buf.Replace({{'X', 0}});  // replaces the buffer's 15; the 5 behind it stay
  std::string got;
  Key k;
  while (buf.Get(k)) got += static_cast<char>(k.ascii);
  EXPECT_EQ(got, "Xpqrst");
}

TEST(KeyBuffer, OnlyAReaderOfPastedTextSeesIt) {
  KeyBuffer buf;
  // The third field marks a key as pasted text.
  buf.Push({'a', 30, true});
  buf.Push({'F', 33});
  buf.Push({'b', 48, true});
  Key k;
  ASSERT_TRUE(buf.PeekWithPaste(k));
  EXPECT_TRUE(k.pasted);
  ASSERT_TRUE(buf.Get(k));  // a plain reader drops the paste in front of the key
  EXPECT_EQ(k, (Key{'F', 33}));
  // The pasted b is still there for HasAny. Empty speaks for plain readers, so it answers true and
  // drops the paste on the way, which the next HasAny shows.
  EXPECT_TRUE(buf.HasAny());
  EXPECT_TRUE(buf.Empty());
  EXPECT_FALSE(buf.HasAny());
}

TEST(VirtualTerminal, InputWhileTheWindowIsTooSmallIsDroppedButCtrlLRepaints) {
  VirtualMachine vm = MakeVirtualMachine("/tmp");
  Platform& pf = *vm.platform;
  vm.terminal->Resize(60, 20);
  vm.terminal->Extended(scan::kF10);
  vm.terminal->Click(10, 5);
  vm.terminal->Paste("abc");
  vm.terminal->Key({12, 38});  // Ctrl-L
  vm.terminal->Resize(80, 25);
  vm.terminal->Keys("x");
  // Seven events, seven waits: the smaller size, F10, the click, the paste, Ctrl-L, the full size
  // and x.
  for (int i = 0; i < 7; ++i) pf.WaitInput(1);
  Key k;
  ASSERT_TRUE(pf.keys.GetWithPaste(k));
  EXPECT_EQ(k, (Key{'x', 0}));
  EXPECT_FALSE(pf.keys.HasAny());
  MousePress p;
  EXPECT_FALSE(pf.TakePress(p));
  EXPECT_EQ(vm.terminal->repaints, 1);
}

}  // namespace
}  // namespace platform
