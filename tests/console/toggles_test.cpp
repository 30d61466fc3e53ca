// The on-load and on-exit node settings (UP*, DN*): each one sets or clears its own flag in
// every node's record when the console starts or ends, and no other bit.
#include <gtest/gtest.h>

#include "MVFILE/node_record.h"
#include "support/test_bbs.h"

namespace {

using testing_support::TestBbs;
using testing_support::TestConsole;
namespace sc = platform::scan;

// The flag bytes of node 1 start all clear, those of node 2 all set (Paging Sysop aside,
// which the start clears), each with the setting's own flag the other way round, so a
// wrong flag set or cleared shows on one of them.
mvfile::RecordBytes Record(int node, int flag, bool on) {
  mvfile::NodeRecord r;
  r.statusCode = mvfile::kStatusDown;
  r.callerName = "NODE " + std::to_string(node);
  mvfile::RecordBytes bytes{};
  mvfile::EncodeNodeRecord(r, bytes);
  for (std::size_t i = 142; i <= 145; ++i) bytes[i] = node == 1 ? 0x00 : 0xFF;
  mvfile::PutNodeFlag(bytes, mvfile::kFlagPagingSysop, false);
  mvfile::PutNodeFlag(bytes, flag, !on);
  return bytes;
}

TEST(LoadExitSettings, EachSetsOrClearsOnlyItsFlagInEveryNode) {
  const struct {
    const char* key;
    int flag;
    bool onLoad;
  } settings[] = {{"UPPRINTER", 2, true},  {"UPPAGE", 3, true},  {"UPBELL", 4, true},  {"UPKEYBOARD", 5, true},
                  {"DNPRINTER", 2, false}, {"DNPAGE", 3, false}, {"DNBELL", 4, false}, {"DNKEYBOARD", 5, false}};
  for (const auto& s : settings) {
    for (const bool on : {true, false}) {
      SCOPED_TRACE(std::string(s.key) + (on ? "=ON" : "=OFF"));
      TestBbs bbs(2, std::string(s.key) + (on ? "=ON" : "=OFF") + "\r\n");
      mvfile::RecordBytes before[3], after[3];
      for (int n = 1; n <= 2; ++n) {
        before[n] = Record(n, s.flag, on);
        after[n] = before[n];
        mvfile::PutNodeFlag(after[n], s.flag, on);
        bbs.WriteRecord(n + 1, before[n]);  // raw, with the bits beyond the 19 flags
      }
      TestConsole tc(bbs);
      tc.Run();  // started: the first refresh is done
      for (int n = 1; n <= 2; ++n) EXPECT_EQ(bbs.RawRecord(n + 1), s.onLoad ? after[n] : before[n]) << n;
      tc.vm.terminal->Extended(sc::F(10));
      EXPECT_EQ(tc.Run(), 0);
      for (int n = 1; n <= 2; ++n) EXPECT_EQ(bbs.RawRecord(n + 1), after[n]) << n;
    }
  }
}

}  // namespace
