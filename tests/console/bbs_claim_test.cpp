// One console per BBS: real consoles over one BBS directory, each with its own handles, so
// the claim on NODEINFO.DAT is refused between them as between two processes.
#include <gtest/gtest.h>

#include <filesystem>

#include "MVFILE/node_record.h"
#include "support/run_program.h"
#include "support/test_bbs.h"

namespace {

using testing_support::Caller;
using testing_support::TestBbs;
using testing_support::TestConsole;
namespace sc = platform::scan;

int Count(const std::string& text, const std::string& what) {
  int n = 0;
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

constexpr const char* kRefused = "MVMON: another console already runs on this BBS (";

// A second console ends at once with 1 and touches nothing: it clears no page flag and does
// not start. From another folder it is refused the same way; --force starts it,
// and once the first ends the forced one holds the BBS.
TEST(BbsClaim, ASecondConsoleIsRefusedUnlessForced) {
  TestBbs bbs(2);
  TestConsole first(bbs);
  EXPECT_EQ(first.Run(), -1);
  mvfile::NodeRecord paging = Caller("PAT PAGER");
  paging.flags[mvfile::kFlagPagingSysop] = true;
  bbs.WriteNode(1, paging);

  TestConsole second(bbs);
  EXPECT_EQ(second.Run(), 1);
  EXPECT_EQ(second.con->settings.exitMessage.rfind(kRefused, 0), 0u) << second.con->settings.exitMessage;
  EXPECT_NE(second.con->settings.exitMessage.find("; --force starts this one beside it"), std::string::npos);
  EXPECT_TRUE(bbs.ReadNode(1).flags[mvfile::kFlagPagingSysop]);
  EXPECT_EQ(Count(bbs.Log(), "MVMON Started"), 1) << bbs.Log();

  testing_support::TempDir elsewhere;
  elsewhere.Write("MVMON.CFG", "MVDIR=" + bbs.dir.path() + "/\r\nMVLOGDIR=" + bbs.dir.path() + "/\r\n");
  TestConsole another(elsewhere, testing_support::Time::kScripted);
  EXPECT_EQ(another.Run(), 1);

  TestConsole forced(bbs);
  forced.con->bbsClaim.force = true;
  EXPECT_EQ(forced.Run(), -1);
  EXPECT_EQ(Count(bbs.Log(), "Started with --force beside another console on the BBS of "), 1) << bbs.Log();

  first.vm.terminal->Extended(sc::kF10);
  EXPECT_EQ(first.Run(), 0);
  forced.vm.terminal->Pass(6);  // a refresh
  forced.Run();
  EXPECT_EQ(Count(bbs.Log(), "is this console's again: a second console on this BBS is refused"), 1) << bbs.Log();
  TestConsole after(bbs);
  EXPECT_EQ(after.Run(), 1);
}

// A NODEINFO.DAT replaced while the console runs (restored from a backup, rewritten by a
// tool) is claimed again at the next refresh.
TEST(BbsClaim, TheClaimFollowsAReplacedNodeFile) {
  TestBbs bbs(2);
  TestConsole first(bbs);
  first.Run();
  std::filesystem::copy_file(bbs.dir.File("NODEINFO.DAT"), bbs.dir.File("NODEINFO.NEW"));
  std::filesystem::rename(bbs.dir.File("NODEINFO.NEW"), bbs.dir.File("NODEINFO.DAT"));
  first.vm.terminal->Pass(6);
  first.Run();
  TestConsole second(bbs);
  EXPECT_EQ(second.Run(), 1);
  EXPECT_EQ(Count(bbs.Log(), "could not be claimed"), 0) << bbs.Log();
}

// The headless readers are no consoles: they run beside one and never keep one out.
TEST(BbsClaim, TheHeadlessReadersNeitherClaimNorAreRefused) {
  TestBbs bbs(2);
  TestConsole console(bbs);
  console.Run();
  const testing_support::RunResult status = testing_support::RunMvmon(bbs.dir.path(), "--status");
  EXPECT_EQ(status.code, 0) << status.err;
  const testing_support::RunResult forced = testing_support::RunMvmon(bbs.dir.path(), "--status --force");
  EXPECT_EQ(forced.code, 2);
  EXPECT_EQ(forced.err, "MVMON: --force works with the console only (MVMON --help lists the options)\n");
}

}  // namespace
