// The files a node keeps open, taken away and given back while bbs-sim runs: the node follows
// the name to the new file, and says a failure once and its end once.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <thread>

#include "sim_rig.h"

namespace bbssim_test {
namespace {

using testing_support::TempDir;
namespace fs = std::filesystem;

std::size_t Count(const std::string& text, const std::string& what) {
  std::size_t n = 0;
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size())) ++n;
  return n;
}

class KeptFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(RunSim({"init", dir.path(), "--nodes", "2", "--seed", "4", "--force"}), 0);
  }
  std::string Out() const { return dir.Read("run.out"); }
  // The console's flag 10 on a node nobody is on is cleared by the node at once: proof that
  // the node reads and writes the file now under the name.
  bool NodeServes(int node) {
    NodeFile info(dir.File("NODEINFO.DAT"));
    info.Update(node + 1,
                [](mvfile::RecordSpan r) { mvfile::PutNodeFlag(r, mvfile::kFlagLogoffCaller, true); });
    return WaitFor([&] { return !mvfile::GetNodeFlag(info.Read(node + 1), mvfile::kFlagLogoffCaller); }, 5);
  }
  // Gives the name a new file with these bytes, as a copy moved into place does.
  void PutNew(const std::string& bytes) {
    dir.Write("NODEINFO.NEW", bytes);
    fs::rename(dir.File("NODEINFO.NEW"), dir.File("NODEINFO.DAT"));
  }
  TempDir dir;
};

TEST_F(KeptFiles, NodesFollowNodeinfoDatToTheNewFileAndSayEachTroubleOnce) {
  SimProcess sim({"run", dir.path(), "--speed", "40", "--seed", "4"}, dir.File("run.out"));
  ASSERT_TRUE(NodeServes(1) && NodeServes(2));
  const std::string copy = dir.Read("NODEINFO.DAT");

  fs::resize_file(dir.File("NODEINFO.DAT"), 0);
  ASSERT_TRUE(WaitFor([&] { return Count(Out(), "(DOS error 62") == 2; }, 5)) << Out();
  std::this_thread::sleep_for(std::chrono::milliseconds(1500));  // scores of tries meanwhile
  PutNew(copy);
  for (int n = 1; n <= 2; ++n) EXPECT_TRUE(NodeServes(n)) << "node " << n << " kept the emptied file";

  fs::remove(dir.File("NODEINFO.DAT"));
  ASSERT_TRUE(WaitFor([&] { return Count(Out(), "(DOS error 53 (file not found))") == 2; }, 5)) << Out();
  std::this_thread::sleep_for(std::chrono::milliseconds(1500));
  PutNew(copy);
  for (int n = 1; n <= 2; ++n) EXPECT_TRUE(NodeServes(n)) << "node " << n << " kept the removed file";

  const std::string out = Out();
  for (int n = 1; n <= 2; ++n) {
    const std::string node = "bbs-sim: node " + std::to_string(n) + ": ";
    const std::string record =
        node + "NODEINFO.DAT record " + std::to_string(n + 1) + " not updated (DOS error ";
    EXPECT_EQ(Count(out, record + "62 (input past end of file))\n"), 1u) << out;
    EXPECT_EQ(Count(out, record + "53 (file not found))\n"), 1u) << out;
    EXPECT_EQ(Count(out, node + "NODEINFO.DAT written again\n"), 2u) << out;
  }
  EXPECT_EQ(Count(out, "bbs-sim: "), 8u) << out;
  sim.Stop();
  EXPECT_EQ(sim.Wait(), 0);
}

// A log the node cannot open is said once with its error in words, and tried again: written
// once the way is clear, and a log removed meanwhile is begun anew under its name.
TEST_F(KeptFiles, AnActivityLogInTheWayIsSaidOnceAndWrittenWhenItCanBe) {
  const std::string log = "ACTIVITY.001";
  fs::remove(dir.File(log));
  fs::create_directory(dir.File(log));
  SimProcess sim({"run", dir.path(), "--speed", "40", "--seed", "4"}, dir.File("run.out"));
  const std::string opening = "bbs-sim: node 1: cannot open ACTIVITY.001 (DOS error 75 (access denied))\n";
  ASSERT_TRUE(WaitFor([&] { return Count(Out(), opening) == 1; }, 5)) << Out();
  ASSERT_TRUE(NodeServes(1));  // the node is up, and has lines to write
  std::this_thread::sleep_for(std::chrono::milliseconds(1500));
  EXPECT_EQ(Count(Out(), "ACTIVITY.001"), 1u) << Out();

  fs::remove(dir.File(log));
  ASSERT_TRUE(WaitFor([&] { return dir.Read(log).find("\r\n") != std::string::npos; }, 10)) << Out();
  EXPECT_EQ(Count(Out(), "bbs-sim: node 1: ACTIVITY.001 written again\n"), 1u) << Out();

  fs::rename(dir.File(log), dir.File("ACTIVITY.OLD"));
  ASSERT_TRUE(WaitFor([&] { return dir.Read(log).find("\r\n") != std::string::npos; }, 10))
      << "the node still writes into the file that was moved away";

  fs::remove(dir.File(log));
  fs::create_directory(dir.File(log));
  const std::string writing = "bbs-sim: node 1: ACTIVITY.001 not written (DOS error 75 (access denied))\n";
  ASSERT_TRUE(WaitFor([&] { return Count(Out(), writing) == 1; }, 10)) << Out();
  std::this_thread::sleep_for(std::chrono::milliseconds(1500));
  EXPECT_EQ(Count(Out(), "ACTIVITY.001"), 3u) << Out();
  EXPECT_EQ(Count(Out(), "bbs-sim: node 2:"), 0u) << Out();
  sim.Stop();
  EXPECT_EQ(sim.Wait(), 0);
}

}  // namespace
}  // namespace bbssim_test
