// Keyboard and mouse primitives: the key buffer, blocking waits and the mouse driver calls.
#include "common/input.h"

#include <gtest/gtest.h>

#include "platform/virtual.h"

namespace common {
namespace {

using platform::Key;
namespace scan = platform::scan;

struct Input : ::testing::Test {
  platform::VirtualMachine vm = platform::MakeVirtualMachine("/tmp");
  platform::Platform& pf = *vm.platform;
  std::vector<Key> Drain() {
    std::vector<Key> out;
    Key k;
    while (pf.keys.Get(k)) out.push_back(k);
    return out;
  }
};

TEST_F(Input, StuffKeysReplacesTheBufferWithAtMost15Keys) {
  pf.keys.Push({'x', 45});
  StuffKeys(pf, ExtendedKeyText(scan::kEnd) + "B\r");
  EXPECT_EQ(Drain(), (std::vector<Key>{{0, scan::kEnd}, {'B', 48}, {13, scan::kEnter}}));

  StuffKeys(pf, "abcdefghijklmnopqrst");
  const std::vector<Key> keys = Drain();
  ASSERT_EQ(keys.size(), 15u);
  EXPECT_EQ(keys.front(), (Key{'a', 30}));
  EXPECT_EQ(keys.back(), (Key{'o', 24}));

  // Extended pairs count as one key each; a NUL left without its code is dropped.
  std::string text;
  for (int i = 0; i < 16; ++i) text += ExtendedKeyText(static_cast<std::uint8_t>(scan::kF1 + i % 10));
  StuffKeys(pf, text);
  EXPECT_EQ(Drain().size(), 15u);
  StuffKeys(pf, std::string("\xE9", 1) + std::string(1, '\0'));
  EXPECT_EQ(Drain(), (std::vector<Key>{{0xE9, 0}}));
  StuffKeys(pf, "");
  EXPECT_TRUE(pf.keys.Empty());
}

TEST_F(Input, PeekKeyTakesArrivedInputAndLeavesTheKey) {
  vm.terminal->Extended(scan::F(3));
  vm.terminal->Alt(true);
  int shift = -1, sc = -1, ascii = -1;
  ASSERT_TRUE(PeekKey(pf, shift, sc, ascii));
  EXPECT_EQ(sc, scan::F(3));
  EXPECT_EQ(ascii, 0);
  ASSERT_TRUE(PeekKey(pf, shift, sc, ascii));  // still there, nothing more taken
  EXPECT_EQ(shift & kShiftAlt, 0);
  EXPECT_EQ(pf.keys.Size(), 1u);
  pf.keys.Clear();
  EXPECT_FALSE(PeekKey(pf, shift, sc, ascii));  // takes the Alt press
  EXPECT_EQ(sc + ascii, 0);
  EXPECT_TRUE(AltDown(pf));
  EXPECT_EQ(shift & kShiftAlt, kShiftAlt);
  NumLockOn(pf);
  pf.keys.Push({'1', 2});
  PeekKey(pf, shift, sc, ascii);
  EXPECT_EQ(shift & kShiftNumLock, kShiftNumLock);
  NumLockOff(pf);
  PeekKey(pf, shift, sc, ascii);
  EXPECT_EQ(shift & kShiftNumLock, 0);
}

TEST_F(Input, WaitKeyBlocksUntilAKeyOrTheLimit) {
  vm.terminal->endWhenEmpty = false;
  vm.terminal->MouseMove(5, 5);
  vm.terminal->Pass(2);
  vm.terminal->Keys("k");
  const double start = pf.clock().SecondsSinceMidnight();
  ASSERT_TRUE(WaitKey(pf, 10));  // a mouse move does not end the wait
  EXPECT_NEAR(pf.clock().SecondsSinceMidnight() - start, 2.02, 0.05);
  EXPECT_EQ(ReadKey(pf), (Key{'k', 0}));

  const int renders = vm.terminal->renders;
  EXPECT_FALSE(WaitKey(pf, 5));
  EXPECT_NEAR(pf.clock().SecondsSinceMidnight() - start, 7.02, 0.05);
  EXPECT_LE(vm.terminal->renders - renders, 3);  // one blocking wait, not a poll loop

  vm.clock->Set({2026, 12, 22}, 86399);  // a wait across midnight still ends on time
  EXPECT_FALSE(WaitKey(pf, 3));
  EXPECT_NEAR(pf.clock().SecondsSinceMidnight(), 2, 0.05);
}

TEST_F(Input, AKeyReaderDropsClicksAndPastesOnlyAPasteReaderTakesText) {
  vm.terminal->Click(3, 4);
  vm.terminal->Paste("abc");
  vm.terminal->Keys("k");
  EXPECT_EQ(ReadKey(pf), (Key{'k', 0}));
  platform::MousePress press;
  EXPECT_FALSE(TakeClick(pf, press));  // the click came while only keys were read
  vm.terminal->Paste("a");
  vm.terminal->Keys("z");
  EXPECT_EQ(ReadKeyOrPaste(pf), (Key{'a', 30, true}));
  EXPECT_EQ(ReadKeyOrPaste(pf), (Key{'z', 0}));
}

TEST_F(Input, KeyCodes) {
  EXPECT_EQ(KeyCode({'a', 30}), 'a');
  EXPECT_EQ(KeyCode({0, scan::kF1}), -59);
  EXPECT_EQ(KeyCode({13, scan::kEnter}), 13);
  EXPECT_EQ(KeyCode({0, scan::kEnter}), -28);  // Alt-Enter
}

TEST_F(Input, MouseCallsFollowTheDriverAndDoNothingWithoutOne) {
  ASSERT_TRUE(MouseReset(pf));
  EXPECT_FALSE(pf.mouse.Visible());
  MouseShow(pf);
  EXPECT_FALSE(pf.mouse.Visible());  // shown, but not drawn before the first report
  vm.terminal->MouseMove(2, 2);
  pf.WaitInput(1);
  EXPECT_TRUE(pf.mouse.Visible());
  MouseShow(pf);  // extra shows do not bank up
  MouseHide(pf);
  MouseHide(pf);
  MouseShow(pf);
  EXPECT_FALSE(pf.mouse.Visible());
  MouseShow(pf);
  EXPECT_TRUE(pf.mouse.Visible());

  vm.terminal->MouseMove(70, 20);
  pf.WaitInput(1);
  MouseLimits(pf, 1, 1, 10, 40);
  platform::MouseReading m = MouseStatus(pf);
  EXPECT_EQ(m.col, 40);
  EXPECT_EQ(m.row, 10);
  vm.terminal->Click(3, 4, platform::kRightButton);
  pf.WaitInput(1);
  EXPECT_EQ(MouseStatus(pf).buttons, 0);  // released before the read: no button held
  platform::MousePress press;
  ASSERT_TRUE(TakeClick(pf, press));  // but the press is there, once
  EXPECT_EQ(press.button, platform::kRightButton);
  EXPECT_FALSE(TakeClick(pf, press));
  MouseShape(pf, 0x00FF, 0x4700);
  EXPECT_EQ(pf.mouse.cursorMask, 0x4700);
  MouseReset(pf);
  EXPECT_EQ(pf.mouse.maxCol, 80);

  vm.terminal->mouse = false;
  EXPECT_FALSE(MouseReset(pf));
  MouseShow(pf);
  EXPECT_FALSE(pf.mouse.Visible());
  vm.terminal->Click(3, 4);
  pf.WaitInput(1);
  EXPECT_FALSE(TakeClick(pf, press));
}

}  // namespace
}  // namespace common
