// Several bbs-sim nodes rewrite their records as fast as they can while the console
// refreshes and sets flags: no record the console reads is torn, and no flag it set is lost.
// Then nodes that count in their records while the console sets flags in the same records:
// no count is undone by a console update.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <map>
#include <random>

#include "MVFILE/refresh.h"
#include "MVFILE/shared_io.h"
#include "MVMON/node_control.h"
#include "common/format.h"
#include "rig.h"

namespace mvfile {
namespace {

using mvfile_test::NodeFile;
using mvfile_test::Rig;
using mvfile_test::Time;

constexpr int kNodes = 6;
constexpr double kConsoleSeconds = 3.0;  // at least, and at least kMinPasses passes
constexpr int kMinPasses = 20;
constexpr double kMostSeconds = 60.0;
// Flags the stress writers leave alone and the refresh does not change on its own.
constexpr int kConsoleFlags[] = {1, 2, 3, 4, 5, 7, 12, 15, 17, 18, 19};

const std::string kSim = std::string(MV_BUILD_DIR) + "/bbs-sim";

pid_t Start(const std::vector<std::string>& args) {
  const pid_t pid = fork();
  if (pid == 0) {
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(argv[0], argv.data());
    _exit(127);
  }
  return pid;
}

int Finish(pid_t pid) {
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128;
}

// The stress pattern of one write: a serial number in many places of the record.
struct StressView {
  bool stress = false;
  bool intact = false;
  std::uint32_t serial = 0;
};

// Record recno of NODEINFO.DAT as the console's own accesses read it: under its lock, waiting
// for it as they do.
int ReadLocked(console::Console& con, RecordBytes& raw, int recno) {
  platform::DosFiles& files = con.pf.files();
  int handle = -1;
  if (const int rc =
          files.Open(con.settings.nodeInfoPath, platform::Access::kRead, platform::Share::kDenyNone, handle))
    return rc;
  const ConsoleAccess access(con, handle, con.settings.nodeInfoPath);
  const ReadResult r =
      ReadRecord(access.file(), recno, raw, {kLockRetryLimit, kLockBurstAttempts, kLockRetryPause});
  files.Close(handle);
  return r.error != 0 ? r.error : r.got == raw.size() ? 0 : platform::doserr::kShortRead;
}

StressView ReadStress(ConstRecordSpan r, int node) {
  StressView v;
  const NodeRecord rec = DecodeNodeRecord(r);
  v.stress = rec.activityDesc.rfind("STRESS WRITE ", 0) == 0;
  if (!v.stress) return v;
  v.serial = static_cast<std::uint32_t>(GetInt32(r, 146));
  char text[32];
  std::snprintf(text, sizeof text, "STRESS WRITE %010u", v.serial);
  v.intact = rec.activityDesc == text && static_cast<std::uint32_t>(rec.totalCalls) == v.serial &&
             GetUint16(r, 236) == node && rec.callerName == "STRESS NODE " + std::to_string(node);
  for (std::size_t i = 0; i < 20; ++i) v.intact = v.intact && GetInt32(r, 156 + 4 * i) == rec.totalCalls;
  return v;
}

TEST(MultiProcess, NoTornRecordAndNoLostFlag) {
  if (!std::filesystem::exists(kSim)) GTEST_SKIP() << "bbs-sim not built";
  Rig rig(kNodes, Time::kReal);
  ASSERT_EQ(Finish(Start({kSim, "init", rig.dir.path(), "--nodes", std::to_string(kNodes)})), 0);
  const pid_t sim = Start({kSim, "run", rig.dir.path(), "--nodes", std::to_string(kNodes), "--stress",
                           "--quiet", "--duration", std::to_string(kMostSeconds + 30)});
  ASSERT_GT(sim, 0);

  // The nodes take a moment to start; the test begins once every one of them has written.
  const auto started = std::chrono::steady_clock::now();
  for (int n = 1; n <= kNodes;) {
    RecordBytes raw{};
    if (ReadLocked(*rig.con, raw, n + 1) == 0 && ReadStress(raw, n).stress) {
      ++n;
      continue;
    }
    ASSERT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count(), 20.0)
        << "node " << n << " never wrote";
    usleep(10'000);
  }
  const double startup = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  // A pass gives up on a record a node keeps locked past its short wait, and the entry keeps
  // its last values; the picture is complete once some pass has read every node.
  const auto allShown = [&] {
    for (int n = 1; n <= kNodes; ++n)
      if (rig.con->nodes[n].activityDesc.rfind("STRESS WRITE ", 0) != 0) return false;
    return true;
  };
  for (int pass = 0; pass < 100 && !allShown(); ++pass) RefreshNodeInfo(*rig.con);
  ASSERT_TRUE(allShown());

  std::mt19937 rng(7);
  std::map<std::pair<int, int>, int> setByConsole;  // (node, flag) -> last value set
  std::map<int, std::uint32_t> lastSerial;
  int passes = 0, rawReads = 0, torn = 0, flagSets = 0, backwards = 0;
  const auto start = std::chrono::steady_clock::now();
  const auto seconds = [&] {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  };
  while ((seconds() < kConsoleSeconds || passes < kMinPasses) && seconds() < kMostSeconds) {
    RefreshNodeInfo(*rig.con);
    ++passes;
    for (int n = 1; n <= kNodes; ++n) {
      const NodeEntry& e = rig.con->nodes[n];
      if (e.activityDesc.rfind("STRESS WRITE ", 0) != 0) continue;
      // One read gave every text of the entry: its serial copies agree.
      const auto serial = std::stoul(e.activityDesc.substr(13, 10));
      if (e.number2 != common::Pad(common::FormatMask(static_cast<std::int64_t>(serial), "#######,"), 9) ||
          e.callerName != common::Pad("STRESS NODE " + std::to_string(n), 25))
        ++torn;
      if (serial < lastSerial[n]) ++backwards;
      lastSerial[n] = static_cast<std::uint32_t>(serial);

      RecordBytes raw{};
      ASSERT_EQ(ReadLocked(*rig.con, raw, n + 1), 0);
      const StressView v = ReadStress(raw, n);
      if (v.stress) {
        ++rawReads;
        if (!v.intact) ++torn;
      }
    }
    const int node = 1 + static_cast<int>(rng() % kNodes);
    const int flag = kConsoleFlags[rng() % std::size(kConsoleFlags)];
    const int value = (rng() & 1) ? -1 : 0;
    mvmon::SetNodeFlag(*rig.con, flag, value, node);
    setByConsole[{node, flag}] = value;
    ++flagSets;
  }
  const double ran = seconds();
  kill(sim, SIGTERM);
  EXPECT_EQ(Finish(sim), 0);

  EXPECT_EQ(torn, 0);
  EXPECT_EQ(backwards, 0);
  EXPECT_GE(passes, kMinPasses);
  EXPECT_GE(rawReads, kMinPasses * kNodes);
  for (int n = 1; n <= kNodes; ++n) EXPECT_GT(lastSerial[n], 1u) << "node " << n << " never wrote";
  for (const auto& [key, value] : setByConsole) {
    const RecordBytes r = rig.FileRecord(key.first + 1);
    EXPECT_EQ(GetNodeFlag(r, key.second), value != 0) << "node " << key.first << " flag " << key.second;
  }
  EXPECT_EQ(rig.LogLines("FAILED"), 0) << rig.Log();
  std::printf("nodes started in %.2f s; %d passes in %.2f s, %d raw reads, %d flags set; last serials:",
              startup, passes, ran, rawReads, flagSets);
  for (const auto& [n, s] : lastSerial) std::printf(" %u", s);
  std::printf("\n");
}

// A node that counts in its own record: each write is a locked read, one more, a write. Any
// update of the console that wrote back a record read outside the node's lock would undo
// some of these counts. Returns how many it made.
constexpr std::size_t kCounterAt = 146;  // bytes the console never uses

int CountingNode(const std::string& path, int node, double seconds) {
  const int fd = open(path.c_str(), O_RDWR);
  if (fd < 0) return -1;
  const off_t offset = static_cast<off_t>(node) * kNodeRecordLength;
  int count = 0;
  const auto start = std::chrono::steady_clock::now();
  while (std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() < seconds) {
    struct flock fl = {};
    fl.l_type = F_WRLCK;
    fl.l_start = offset;
    fl.l_len = kNodeRecordLength;
    if (fcntl(fd, F_OFD_SETLK, &fl) != 0) {
      usleep(50);
      continue;
    }
    RecordBytes r{};
    if (pread(fd, r.data(), r.size(), offset) != static_cast<ssize_t>(r.size())) return -1;
    PutInt32(r, kCounterAt, GetInt32(r, kCounterAt) + 1);
    if (pwrite(fd, r.data(), r.size(), offset) != static_cast<ssize_t>(r.size())) return -1;
    fl.l_type = F_UNLCK;
    fcntl(fd, F_OFD_SETLK, &fl);
    ++count;
    usleep(20);
  }
  close(fd);
  return count;
}

TEST(MultiProcess, ConsoleUpdatesNeverUndoANodesWrite) {
  constexpr int kCounting = 4;
  constexpr double kSeconds = 2.0;
  Rig rig(kCounting, Time::kReal);
  rig.WriteNodeFile(NodeFile(std::vector<NodeRecord>(kCounting)));
  std::vector<pid_t> nodes;
  std::vector<int> results;
  for (int n = 1; n <= kCounting; ++n) {
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    const pid_t pid = fork();
    if (pid == 0) {
      const int count = CountingNode(rig.NodeInfoHost(), n, kSeconds);
      _exit(write(fds[1], &count, sizeof count) == sizeof count ? 0 : 1);
    }
    close(fds[1]);
    nodes.push_back(pid);
    results.push_back(fds[0]);
  }
  std::mt19937 rng(11);
  std::map<std::pair<int, int>, int> setByConsole;
  int updates = 0;
  const auto start = std::chrono::steady_clock::now();
  while (std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() < kSeconds) {
    const int node = 1 + static_cast<int>(rng() % kCounting);
    const int flag = kConsoleFlags[rng() % std::size(kConsoleFlags)];
    const int value = (rng() & 1) ? -1 : 0;
    mvmon::SetNodeFlag(*rig.con, flag, value, node);
    setByConsole[{node, flag}] = value;
    ++updates;
  }
  for (int n = 1; n <= kCounting; ++n) {
    int count = -1;
    ASSERT_EQ(read(results[n - 1], &count, sizeof count), static_cast<ssize_t>(sizeof count));
    EXPECT_EQ(Finish(nodes[n - 1]), 0);
    EXPECT_GT(count, 100) << "node " << n;
    EXPECT_EQ(GetInt32(rig.FileRecord(n + 1), kCounterAt), count) << "node " << n << ": counts undone";
  }
  for (const auto& [key, value] : setByConsole)
    EXPECT_EQ(GetNodeFlag(rig.FileRecord(key.first + 1), key.second), value != 0)
        << "node " << key.first << " flag " << key.second;
  EXPECT_GT(updates, 20);
  EXPECT_EQ(rig.LogLines("FAILED"), 0) << rig.Log();
}

}  // namespace
}  // namespace mvfile
