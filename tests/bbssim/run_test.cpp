// bbs-sim run against its own directory: records change, the console's flags are obeyed and
// kept, down-request files hold and reboot nodes, a seed repeats the evening, and --stress
// writes whole records only.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <thread>

#include "MVFILE/node_record.h"
#include "sim_rig.h"

namespace bbssim_test {
namespace {

using mvfile::DecodeNodeRecord;
using testing_support::TempDir;
namespace fs = std::filesystem;

// The test plays the console: it reads and changes the records while bbs-sim runs as a process of
// its own. Init must be called first, as info is null until then. info is declared after dir and
// so is destroyed before the folder its file lies in.
class Run : public ::testing::Test {
 protected:
  void Init(int nodes, int seed) {
    ASSERT_EQ(RunSim({"init", dir.path(), "--nodes", std::to_string(nodes), "--seed", std::to_string(seed),
                      "--force"}),
              0);
    // Made anew at each Init, so that a test which initialises the same directory twice works on
    // the file just written.
    info = std::make_unique<NodeFile>(dir.File("NODEINFO.DAT"));
  }
  // Record 1 is the system record, so node n is record n + 1.
  mvfile::NodeRecord Node(int n) { return DecodeNodeRecord(info->Read(n + 1)); }
  void SetFlags(int n, std::initializer_list<int> flags, bool on) {
    // The flags go in through one Update, which changes bits in the record as it is in the file
    // and leaves the rest to the node.
    info->Update(n + 1, [&](mvfile::RecordSpan r) {
      for (int f : flags) mvfile::PutNodeFlag(r, f, on);
    });
  }
  bool StatusIs(int n, int status) { return Node(n).statusCode == status; }
  TempDir dir;
  std::unique_ptr<NodeFile> info;
};

TEST_F(Run, NodesObeyFlagTenAndDownRequestFilesAndKeepTheConsolesFlags) {
  Init(2, 11);
  SetFlags(1, {2, 17}, true);  // printer present, no 300 baud: the console's, not the node's
  const std::string out = dir.File("run.out");
  SimProcess sim({"run", dir.path(), "--speed", "40", "--seed", "11"}, out);

  ASSERT_TRUE(WaitFor([&] { return StatusIs(1, 3); }, 30)) << "no caller logged on to node 1";
  // Taken before flag 10 is set, because the log line expected below carries the name of the
  // caller who was on line then.
  const std::string caller = Node(1).callerName;
  EXPECT_FALSE(caller.empty());
  SetFlags(1, {10}, true);
  ASSERT_TRUE(WaitFor([&] { return !Node(1).flags[10]; }, 5)) << "flag 10 not served";
  EXPECT_TRUE(WaitFor(
      [&] { return dir.Read("ACTIVITY.001").find(caller + " logged off by the sysop") != std::string::npos; },
      2));

  // Down now: the console creates the empty request file and sets flags 9 and 10.
  dir.Write("MVMDN.1", "");
  // The request file is written before the flags. The other way round, the node could go down,
  // find no file and come straight back.
  SetFlags(1, {9, 10}, true);
  ASSERT_TRUE(WaitFor([&] { return StatusIs(1, 0); }, 5)) << "node 1 did not go down";
  // Gives a node that ignores the request file time to come back and be caught by the next check.
  std::this_thread::sleep_for(std::chrono::milliseconds(1500));
  EXPECT_TRUE(StatusIs(1, 0)) << "the request file must hold the node";
  EXPECT_FALSE(Node(1).flags[9]) << "the node serves flag 9 by going down";
  fs::remove(dir.File("MVMDN.1"));
  EXPECT_TRUE(WaitFor([&] { return !StatusIs(1, 0); }, 5)) << "node 1 not back after the request file went";

  // Down and reboot: a one-byte request file; the loader deletes it and the node comes back.
  dir.Write("MVMDN.2", " ");
  SetFlags(2, {9, 10}, true);
  EXPECT_TRUE(WaitFor([&] { return !fs::exists(dir.File("MVMDN.2")); }, 8)) << "reboot request not taken";
  // Status alone would not do: a node that has not yet gone down is not at 0 either. Flag 9 being
  // clear shows that it has served the request.
  EXPECT_TRUE(WaitFor([&] { return !StatusIs(2, 0) && !Node(2).flags[9]; }, 8))
      << "node 2 not back after the reboot";

  // Both flags were set before the start, and since then node 1 has dropped a caller, gone down
  // and come back, rewriting its record on the way.
  const auto n1 = Node(1);
  EXPECT_TRUE(n1.flags[2] && n1.flags[17]) << "the node lost flags it does not own";
  sim.Stop();
  EXPECT_EQ(sim.Wait(), 0);
  EXPECT_TRUE(StatusIs(1, 0) && StatusIs(2, 0)) << "a stopped node leaves its record DOWN";
  EXPECT_NE(dir.Read("run.out").find("node 2: reboot requested"), std::string::npos);
}

// The callers of each node, in order, from the progress lines.
std::map<int, std::vector<std::string>> Callers(const std::string& output) {
  std::map<int, std::vector<std::string>> out;
  std::istringstream in(output);
  for (std::string line; std::getline(in, line);) {
    const std::size_t at = line.find(" logged on at ");
    const std::size_t node = line.find(" node ");
    if (at == std::string::npos || node == std::string::npos) continue;
    const std::size_t colon = line.find(": ", node);
    // In "x node 2: ANN LEE logged on at", node is 1, colon 8 and at 17: the number is read from 7
    // and the name is the 7 characters from 10. The colon is searched from node on, so an earlier
    // ": " in the line does no harm.
    out[std::stoi(line.substr(node + 6))].push_back(line.substr(colon + 2, at - colon - 2));
  }
  return out;
}

TEST_F(Run, TheSameSeedGivesTheSameCallersAndTheEveningUsesTheCodes) {
  std::set<int> statuses, activities, chats;
  std::map<int, std::vector<std::string>> first;
  for (int pass = 0; pass < 2; ++pass) {
    // Both passes start from a board made with the same seed, so a difference in the callers can
    // come only from the run.
    Init(3, 5);
    const std::string out = dir.File("run" + std::to_string(pass) + ".out");
    SimProcess sim({"run", dir.path(), "--speed", "300", "--seed", "9", "--duration", "6"}, out);
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(6);
    // The records are sampled about every 5 ms, since at this speed a state may last just a
    // moment. The sets gather the codes of both passes.
    while (std::chrono::steady_clock::now() < until) {
      for (int n = 1; n <= 3; ++n) {
        const auto r = Node(n);
        statuses.insert(r.statusCode);
        // Activity and chat codes are counted only while the status is 3, a caller on line.
        if (r.statusCode == 3) activities.insert(r.activityCode), chats.insert(r.chatCode);
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_EQ(sim.Wait(), 0);
    const auto callers = Callers(dir.Read("run" + std::to_string(pass) + ".out"));
    ASSERT_EQ(callers.size(), 3u);
    if (pass == 0) {
      first = callers;
      continue;
    }
    for (const auto& [node, names] : callers) {
      const auto& before = first[node];
      // The runs are cut off by the clock, so one may get further than the other. With 7 and 6
      // names the first 6 are compared; the minimum of 2 keeps an empty comparison from passing.
      const std::size_t common = std::min(before.size(), names.size());
      EXPECT_GE(common, 2u) << "node " << node;
      for (std::size_t i = 0; i < common; ++i)
        EXPECT_EQ(before[i], names[i]) << "node " << node << " caller " << i;
    }
  }
  for (int s : {0, 1, 2, 3}) EXPECT_TRUE(statuses.count(s)) << "status " << s;
  EXPECT_GE(activities.size(), 5u);
  EXPECT_GE(chats.size(), 2u);
}

// The documented --stress pattern: one serial in many places of the record.
bool Intact(const mvfile::RecordBytes& r, int node, std::uint32_t& serial) {
  // Sets serial even when the result is false. A record mixed from two writes holds two different
  // serials and fails one of the comparisons below.
  serial = static_cast<std::uint32_t>(mvfile::GetInt32(r, 146));
  const auto s = static_cast<std::int32_t>(serial);
  // The node number at 236 also catches a whole record written to another node's place.
  if (mvfile::GetInt32(r, 152) != s || mvfile::GetUint16(r, 236) != node) return false;
  // Twenty copies, at 156, 160 and so on up to 232.
  for (std::size_t at = 156; at < 236; at += 4)
    if (mvfile::GetInt32(r, at) != s) return false;
  char text[32];
  // Serial 42 gives "STRESS WRITE 0000000042", 23 characters, which fits the buffer.
  std::snprintf(text, sizeof text, "STRESS WRITE %010u", serial);
  return mvfile::GetShortString(r, mvfile::node_offset::kActivityDesc) == text;
}

TEST_F(Run, StressWritesWholeRecordsAndNeverLosesAFlagTheConsoleSet) {
  Init(3, 2);
  const std::string out = dir.File("stress.out");
  SimProcess sim({"run", dir.path(), "--stress", "--duration", "3"}, out);
  std::uint32_t serial = 0;
  // Until a node has made its first stress write its record is still init's, which would count as
  // torn below.
  for (int n = 1; n <= 3; ++n) ASSERT_TRUE(WaitFor([&] { return Intact(info->Read(n + 1), n, serial); }, 5));
  std::map<int, bool> bell;  // the console's flag 4, as last written here
  std::map<int, std::uint32_t> lastSerial;
  int reads = 0, torn = 0, backwards = 0;
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(2500);
  for (int i = 0; std::chrono::steady_clock::now() < until; ++i) {
    const int n = i % 3 + 1;
    if (!Intact(info->Read(n + 1), n, serial)) ++torn;
    // Reading the same serial twice is fine; a smaller one means that an older record came back
    // over a newer one.
    if (serial < lastSerial[n]) ++backwards;
    lastSerial[n] = serial;
    ++reads;
    // As 7 and 3 share no factor, the changes go round the nodes: passes 0, 7 and 14 fall on nodes
    // 1, 2 and 3.
    if (i % 7 == 0) {
      bell[n] = !bell[n];
      SetFlags(n, {4}, bell[n]);
    }
  }
  // bbs-sim ends by itself after its duration. The final checks wait for that, so no node writes
  // while they read.
  EXPECT_EQ(sim.Wait(), 0);
  EXPECT_EQ(torn, 0) << "of " << reads << " reads";
  EXPECT_GT(reads, 300) << "the stress nodes starve a reader";
  EXPECT_EQ(backwards, 0);
  for (int n = 1; n <= 3; ++n) {
    const auto r = info->Read(n + 1);
    EXPECT_TRUE(Intact(r, n, serial));
    EXPECT_GT(serial, 100u) << "node " << n << " barely wrote";
    EXPECT_EQ(mvfile::GetNodeFlag(r, 4), bell[n]) << "node " << n << " overwrote the console's flag";
    EXPECT_TRUE(mvfile::GetNodeFlag(r, 3)) << "node " << n << ": init's page-allowed flag lost";
  }
  EXPECT_NE(dir.Read("stress.out").find("stress writes"), std::string::npos);
}

}  // namespace
}  // namespace bbssim_test

namespace bbssim_test {
namespace {

TEST_F(Run, APagingCallerChatsWhenTheSysopAnswersInTheNodesChatFile) {
  Init(4, 21);
  SimProcess sim({"run", dir.path(), "--speed", "200", "--seed", "21", "--quiet"}, "");
  int paging = 0;
  ASSERT_TRUE(WaitFor(
      [&] {
        // There is no early exit, so with several callers paging the highest node number is taken.
        for (int n = 1; n <= 4; ++n) {
          const auto r = Node(n);
          if (r.statusCode == 3 && r.flags[11] && r.chatCode == 2) paging = n;
        }
        return paging != 0;
      },
      40))
      << "no caller paged the sysop";
  const std::string chat = "CHAT.00" + std::to_string(paging);
  // The size before the sysop's line is the mark from which the caller's answer is measured.
  const std::size_t before = dir.Read(chat).size();
  // One 78-byte chat record: sender 0 for the sysop, name length 5 and the name from byte 2, text
  // length 2 at byte 17 and the text from 18. The rest stays blank.
  std::string sysop(78, ' ');
  sysop[0] = 0;
  sysop[1] = 5;
  sysop.replace(2, 5, "SYSOP");
  sysop[17] = 2;
  sysop.replace(18, 2, "hi");
  // The temporary stream closes at the end of the statement, so the line is written out before the
  // wait begins.
  std::ofstream(dir.File(chat), std::ios::binary | std::ios::app) << sysop;
  EXPECT_TRUE(WaitFor(
      [&] {
        const auto r = Node(paging);
        return r.chatCode == 3 && r.activityCode == 5 && r.chatWith == 0;
      },
      2))
      << "node " << paging << " did not take the sysop's chat";
  EXPECT_TRUE(WaitFor(
      [&] {
        const std::string f = dir.Read(chat);
        // Two records more than before: the sysop's line and the answer. The first byte of the
        // last record is its sender, which must be the paging node. The size test comes first and
        // keeps the index from falling below zero.
        return f.size() >= before + 2 * 78 && static_cast<int>(f[f.size() - 78]) == paging;
      },
      2))
      << "the caller never answered";
}

}  // namespace
}  // namespace bbssim_test

namespace bbssim_test {
namespace {

// A loader beside a copy of bbs-sim: it notes its node number and directory, then ends with
// the exit code the test leaves in the BBS directory.
TEST_F(Run, TheNodeRunsTheLoaderBesideItAndFollowsItsExitCode) {
  Init(1, 8);
  testing_support::TempDir bin;
  // The loader is looked for beside the program, so a copy in a folder of its own can be given
  // this script.
  fs::copy_file(SimPath(), bin.File("bbs-sim"));
  fs::permissions(bin.File("bbs-sim"), fs::perms::owner_all);
  bin.Write("MVFRONT",
            "#!/bin/sh\necho \"$1 $(pwd)\" >> loader.log\nprintf 'Morvane! loader holding\\r\\n'\nexit $(cat "
            "loader.code)\n");
  fs::permissions(bin.File("MVFRONT"), fs::perms::owner_all);
  // Must be there before the flags send the node to the loader, whose script reads its exit code
  // from this file.
  dir.Write("loader.code", "0");
  const std::string out = dir.File("run.out");
  SimProcess sim({"run", dir.path(), "--speed", "40", "--seed", "8"}, out, bin.File("bbs-sim"));

  SetFlags(1, {9, 10}, true);
  ASSERT_TRUE(WaitFor([&] { return dir.Read("loader.log").size() > 0; }, 5)) << "the loader never ran";
  // The script writes to a relative path, so finding the log here already shows that the loader
  // runs in the BBS directory.
  EXPECT_EQ(dir.Read("loader.log"), "1 " + dir.path() + "\n");
  EXPECT_TRUE(WaitFor([&] { return !StatusIs(1, 0); }, 5)) << "exit code 0 starts the BBS again";

  dir.Write("loader.code", "1");
  SetFlags(1, {9, 10}, true);  // a caller may be on line by now: down at once
  // A log line is the path and 3 more characters. With a path of 20, one line is 23 and two are
  // 46, so passing 42 takes a second run of the loader.
  ASSERT_TRUE(WaitFor([&] { return dir.Read("loader.log").size() > 2 + 2 * dir.path().size(); }, 5));
  std::this_thread::sleep_for(std::chrono::milliseconds(1000));
  EXPECT_TRUE(StatusIs(1, 0)) << "exit code 1 leaves the node down";
  EXPECT_EQ(sim.Wait(), 0) << "with its only node stopped, bbs-sim ends";
  EXPECT_NE(dir.Read("run.out").find("node 1: loader ended with 1"), std::string::npos);
}

// A file the node cannot open is named with its DOS error in words, as the console logs it.
TEST_F(Run, AFileTheNodeCannotOpenIsSaidWithTheErrorInWords) {
  Init(1, 3);
  fs::remove(dir.File("ACTIVITY.001"));
  // A directory under the log's name makes the open fail even for root, whom file permissions
  // would not stop.
  fs::create_directory(dir.File("ACTIVITY.001"));
  const std::string out = dir.File("run.out");
  SimProcess sim({"run", dir.path(), "--speed", "40", "--seed", "3", "--duration", "1"}, out);
  // The log that cannot be opened does not end the run: bbs-sim finishes its duration and returns
  // 0.
  EXPECT_EQ(sim.Wait(), 0);
  EXPECT_NE(
      dir.Read("run.out").find("bbs-sim: node 1: cannot open ACTIVITY.001 (DOS error 75 (access denied))\n"),
      std::string::npos)
      << dir.Read("run.out");
}

}  // namespace
}  // namespace bbssim_test
