// On an 80x25 terminal the console sends the bytes it always sent: a scripted session through
// every view, menu, window and the saver, its frames turned into terminal bytes, compared with
// the bytes recorded from the classic console. MV_WRITE_CLASSIC_SESSION=FILE records them anew.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/terminal_render.h"
#include "support/test_bbs.h"

namespace {

using testing_support::Caller;
using testing_support::TestBbs;
using testing_support::TestConsole;
namespace sc = platform::scan;

constexpr const char* kRecorded = MV_SOURCE_DIR "/tests/console/data/classic_session.bytes";

void Script(platform::VirtualTerminal& t) {
  for (std::uint8_t k : {sc::kDown, sc::kDown, sc::kEnd, sc::kDown, sc::kPgDn, sc::kPgUp, sc::kHome, sc::kUp})
    t.Extended(k);
  t.Click(40, 8);  // list row 3
  t.Pass(0.5);
  t.Click(40, 10, platform::kRightButton);  // row 5: the node detail
  t.Extended(sc::kDown);
  t.Keys("\x1b");
  t.Extended(sc::F(2));  // statistics
  t.Keys("\x1b");
  t.Extended(sc::F(1));  // help
  t.Keys("\x1b");
  t.Alt(true);
  t.Alt(false);
  t.Extended(sc::F(6));  // the system menu, left again
  t.Extended(sc::kDown);
  t.Keys("\x1b");
  t.Extended(sc::F(4));  // the chat menu: the group chat watched
  for (int i = 0; i < 3; ++i) t.Extended(sc::kDown);
  t.Keys("\r");
  t.Extended(sc::kPgUp);
  t.Extended(sc::kEnd);
  t.Keys("\x1b");
  t.Extended(sc::F(9));  // the node's activity log
  t.Keys("\x1b");
  t.Pass(45);  // the saver
  t.Keys(" ");
  t.Pass(0.5);
  t.Click(12, 24);  // F2's label
  t.Keys("\x1b");
}

TEST(ClassicScreen, AnEightyByTwentyFiveSessionSendsTheBytesItAlwaysSent) {
  TestBbs bbs(20);
  for (int n : {2, 5, 9, 17})
    bbs.WriteNode(n, Caller("CALLER NUMBER " + std::to_string(n) + " OF THE BOARD"));
  std::string log;
  for (int i = 1; i <= 30; ++i)
    log += "12-22-2026 11:" + std::to_string(10 + i) + " line " + std::to_string(i) + "\r\n";
  for (int n = 1; n <= 20; ++n)
    bbs.dir.Write("ACTIVITY." + std::string(n < 10 ? "00" : "0") + std::to_string(n), log);
  TestConsole tc(bbs);
  platform::ScreenRenderer renderer;
  std::string bytes;
  tc.vm.terminal->onRender = [&](const platform::VideoMemory& v, const platform::MouseState& m) {
    bytes += renderer.Draw(v, m);
  };
  Script(*tc.vm.terminal);
  tc.Run();
  if (const char* file = std::getenv("MV_WRITE_CLASSIC_SESSION")) {
    std::ofstream(file, std::ios::binary) << bytes;
    GTEST_SKIP() << "recorded " << bytes.size() << " bytes in " << file;
  }
  std::ifstream in(kRecorded, std::ios::binary);
  ASSERT_TRUE(in) << kRecorded;
  const std::string recorded((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ASSERT_GT(recorded.size(), 10000u);
  const auto diff = std::mismatch(bytes.begin(), bytes.end(), recorded.begin(), recorded.end());
  EXPECT_EQ(bytes.size(), recorded.size());
  EXPECT_TRUE(diff.first == bytes.end() && diff.second == recorded.end())
      << "first difference at byte " << (diff.first - bytes.begin());
}

}  // namespace
