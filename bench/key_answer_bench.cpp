// The console's answer time to a key with one node record locked for good by another
// program, against the same console with no lock, in one run: the real main loop on the
// system clock, REFRESH 1, keys (Down, Up) at random moments. The answer time runs from the
// key's arrival to the first screen update after the loop took it. The p50 and p99 of the
// locked run should stay within 2 times those of the free run.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "MVFILE/node_record.h"
#include "MVMON/mvmon.h"
#include "console/console.h"
#include "platform/virtual.h"

namespace {

namespace fs = std::filesystem;

constexpr int kNodes = 16;
constexpr int kKeys = 400;
constexpr double kWarmUp = 7.0;  // the start-up's own writes (one bounded wait) come first
constexpr int kLockedNode = 3;

double Monotonic() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

struct Done {};

// Keys at random moments; a key counts as answered at the first screen update that finds
// the key buffer empty again.
class KeyTerminal final : public platform::Terminal {
 public:
  KeyTerminal() : nextKeyAt_(Monotonic() + kWarmUp) {}
  void Render(const platform::VideoMemory&, const platform::MouseState&) override {
    if (!pending_ || !pf->keys.Empty()) return;
    const double now = Monotonic();
    answers.push_back(now - deliveredAt_);
    pending_ = false;
    nextKeyAt_ = now + std::uniform_real_distribution<double>(0.02, 0.08)(rng_);
  }
  bool Wait(double maxSeconds, bool wantInput, std::vector<platform::InputEvent>& events) override {
    if (static_cast<int>(answers.size()) >= kKeys) throw Done{};
    const double until = Monotonic() + std::max(0.0, maxSeconds);
    for (;;) {
      const double now = Monotonic();
      if (!pending_ && now >= nextKeyAt_) {
        platform::InputEvent e;
        e.key = {0, (answers.size() % 2) ? platform::scan::kUp : platform::scan::kDown};
        events.push_back(e);
        pending_ = true;
        deliveredAt_ = now;
        if (wantInput) return true;
      }
      if (now >= until) return false;
      const double wake = pending_ ? until : std::min(until, nextKeyAt_);
      const double left = std::max(0.0, wake - now);
      timespec ts{static_cast<time_t>(left), static_cast<long>((left - static_cast<long>(left)) * 1e9)};
      nanosleep(&ts, nullptr);
    }
  }
  void Suspend() override {}
  void Resume() override {}
  bool HasColour() const override { return true; }
  bool HasMouse() const override { return false; }
  bool ReportsAlt() const override { return false; }

  platform::Platform* pf = nullptr;
  std::vector<double> answers;

 private:
  std::mt19937 rng_{42};
  double nextKeyAt_;
  bool pending_ = false;
  double deliveredAt_ = 0;
};

std::string BuildDir() {
  char self[4096] = {};
  const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
  return n > 0 ? fs::path(std::string(self, static_cast<std::size_t>(n))).parent_path().string() : ".";
}

// A BBS of kNodes nodes from bbs-sim, refreshed every second.
std::string MakeBoard() {
  std::string tmpl = (fs::temp_directory_path() / "mvkeybench-XXXXXX").string();
  if (!mkdtemp(tmpl.data())) std::abort();
  const std::string cmd =
      BuildDir() + "/bbs-sim init " + tmpl + " --nodes " + std::to_string(kNodes) + " >/dev/null";
  if (std::system(cmd.c_str()) != 0) std::abort();
  std::ofstream(tmpl + "/MVMON.CFG", std::ios::app) << "REFRESH=1\r\n";
  return tmpl;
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
  auto terminal = std::make_unique<KeyTerminal>();
  KeyTerminal* keys = terminal.get();
  platform::DriveMap drives;
  drives.roots['C'] = dir;
  auto files = std::make_unique<platform::DosFiles>(drives);
  files->ChangeDir(dir);
  platform::Platform pf(std::move(terminal), std::make_unique<platform::SystemClock>(),
                        std::make_unique<platform::RecordingSpeaker>(),
                        std::make_unique<platform::RecordingCommandProcessor>(), std::move(files));
  keys->pf = &pf;
  pf.programDir = BuildDir() + "/";
  pf.environment = {"COMSPEC=/bin/sh"};
  console::Console con(pf);
  con.state.splashShown = true;
  try {
    mvmon::RunConsole(con);
  } catch (const Done&) {
  }
  std::vector<double> times = keys->answers;
  std::sort(times.begin(), times.end());
  return times;
}

double Percentile(const std::vector<double>& sorted, double p) {
  if (sorted.empty()) return 0;
  return sorted[std::min(sorted.size() - 1,
                         static_cast<std::size_t>(p * static_cast<double>(sorted.size())))];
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

    const double p50 = Percentile(free, 0.5), p99 = Percentile(free, 0.99);
    const double l50 = Percentile(locked, 0.5), l99 = Percentile(locked, 0.99);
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
