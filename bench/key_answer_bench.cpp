// The console's answer time to a key with one node record locked for good by another
// program, against the same console with no lock, in one run: the real main loop on the
// system clock, REFRESH 1, keys (Down, Up) at random moments. The answer time runs from the
// key's arrival to the first screen update after the loop took it. The p50 and p99 of the
// locked run should stay within 2 times those of the free run.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "MVFILE/node_record.h"
#include "key_answer_rig.h"

namespace {

namespace fs = std::filesystem;

constexpr int kNodes = 16;
constexpr int kKeys = 400;
constexpr double kWarmUp = 7.0;  // the start-up's own writes (one bounded wait) come first
constexpr int kLockedNode = 3;

// A BBS of kNodes nodes from bbs-sim, refreshed every second.
std::string MakeBoard() {
  return bench::MakeBoard("mvkeybench", kNodes);
}

// Another program holding a node's record lock until it is killed.
pid_t HoldRecord(const std::string& path, int node) {
  int ready[2];
  if (pipe(ready) != 0) std::abort();
  const pid_t pid = fork();
  if (pid == 0) {
    const int fd = open(path.c_str(), O_RDWR);
    struct flock fl = {};
    fl.l_type = F_WRLCK;
    fl.l_start = static_cast<off_t>(node) * mvfile::kNodeRecordLength;
    fl.l_len = mvfile::kNodeRecordLength;
    if (fd < 0 || fcntl(fd, F_OFD_SETLKW, &fl) != 0) _exit(1);
    const char c = 'L';
    if (write(ready[1], &c, 1) != 1) _exit(2);
    for (;;) pause();
  }
  char c = 0;
  if (read(ready[0], &c, 1) != 1) std::abort();
  close(ready[0]);
  close(ready[1]);
  return pid;
}

std::vector<double> AnswerTimes(const std::string& dir) {
  return bench::AnswerTimes(dir, kKeys, kWarmUp, 42);
}

void BM_KeyAnswerWithALockedRecord(benchmark::State& state) {
  for (auto _ : state) {
    const std::string dir = MakeBoard();
    const std::vector<double> free = AnswerTimes(dir);
    const pid_t holder = HoldRecord(dir + "/NODEINFO.DAT", kLockedNode);
    const std::vector<double> locked = AnswerTimes(dir);
    kill(holder, SIGKILL);
    waitpid(holder, nullptr, 0);
    std::error_code ec;
    fs::remove_all(dir, ec);

    const double p50 = bench::Percentile(free, 0.5), p99 = bench::Percentile(free, 0.99);
    const double l50 = bench::Percentile(locked, 0.5), l99 = bench::Percentile(locked, 0.99);
    state.counters["free_p50_us"] = p50 * 1e6;
    state.counters["free_p99_us"] = p99 * 1e6;
    state.counters["locked_p50_us"] = l50 * 1e6;
    state.counters["locked_p99_us"] = l99 * 1e6;
    state.counters["ratio_p50"] = l50 / p50;
    state.counters["ratio_p99"] = l99 / p99;
    std::printf(
        "key answer, %d keys each: no lock p50 %.0f us p99 %.0f us; node %d locked p50 %.0f us p99 %.0f us"
        " (max %.0f us); ratios %.2f / %.2f (goal <= 2)\n",
        kKeys, p50 * 1e6, p99 * 1e6, kLockedNode, l50 * 1e6, l99 * 1e6, locked.back() * 1e6, l50 / p50,
        l99 / p99);
  }
}
BENCHMARK(BM_KeyAnswerWithALockedRecord)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
