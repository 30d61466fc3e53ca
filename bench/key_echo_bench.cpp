// Key answer time of the built MVMON under a pseudo-terminal (80x25, a bbs-sim board of 16
// nodes, REFRESH 1): Down and Up in turn, each between two refreshes, timed from the write of
// the key to the first byte the console sends back; against a bare echo program (raw mode,
// each byte read written back) under the same kind of terminal, the keys to the two taking
// turns in the same seconds. Prints the
// p50 and p99 of both and their ratio; exits non-zero when the p50 ratio is over 1.5.
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench_clock.h"

namespace {

namespace fs = std::filesystem;

constexpr double kGoal = 1.5;
constexpr int kKeys = 300;

using bench::BuildDir;
using bench::Monotonic;

double Wall() {
  return bench::ClockSeconds(CLOCK_REALTIME);
}

// Reads what comes within `seconds`; true when anything came.
bool Drain(int fd, double seconds) {
  bool any = false;
  const double until = Monotonic() + seconds;
  char buf[65536];
  for (double now = Monotonic(); now < until; now = Monotonic()) {
    pollfd p{fd, POLLIN, 0};
    if (poll(&p, 1, static_cast<int>((until - now) * 1000) + 1) <= 0) continue;
    if (read(fd, buf, sizeof buf) <= 0) break;
    any = true;
  }
  return any;
}

void EchoProgram() {
  termios t{};
  tcgetattr(0, &t);
  cfmakeraw(&t);
  tcsetattr(0, TCSANOW, &t);
  char buf[256];
  for (ssize_t n; (n = read(0, buf, sizeof buf)) > 0;)
    if (write(1, buf, static_cast<std::size_t>(n)) < 0) break;
  _exit(0);
}

struct Child {
  pid_t pid = -1;
  int fd = -1;
};

Child Start(const std::string& dir, bool console) {
  winsize ws{25, 80, 0, 0};
  Child c;
  c.pid = forkpty(&c.fd, nullptr, nullptr, &ws);
  if (c.pid < 0) std::abort();
  if (c.pid == 0) {
    if (!console) EchoProgram();
    if (chdir(dir.c_str()) != 0) _exit(127);
    setenv("TERM", "xterm", 1);
    const std::string program = BuildDir() + "/MVMON";
    execl(program.c_str(), "MVMON", static_cast<char*>(nullptr));
    _exit(127);
  }
  return c;
}

void Stop(Child& c, bool console) {
  if (console && write(c.fd, "\x1b[21~", 5) == 5) Drain(c.fd, 1.0);  // F10: the on-exit settings
  kill(c.pid, SIGTERM);
  Drain(c.fd, 0.2);
  waitpid(c.pid, nullptr, 0);
  close(c.fd);
}

// Both programs are timed in the same seconds, so that whatever the machine does meanwhile
// weighs on both alike: ten places a second, 0.25 to 0.7 s past it (clear of the refresh on
// the tick), each with one key to either program, the first of the two taking turns.
constexpr int kSlotsPerSecond = 10;
constexpr double kFirstSlot = 0.25, kSlotStep = 0.05;

// Sends one key and returns how long the first byte of the answer took, or a negative
// number when none came within a second.
double AnswerTime(const Child& c, const char* key) {
  char buf[65536];
  const double t0 = Monotonic();
  if (write(c.fd, key, 3) != 3) return -1;
  pollfd p{c.fd, POLLIN, 0};
  if (poll(&p, 1, 1000) <= 0) return -1;
  const double t = Monotonic() - t0;
  if (read(c.fd, buf, sizeof buf) < 0) return -1;
  return t;
}

struct Times {
  std::vector<double> console, echo;
};

Times AnswerTimes(Child& console, Child& echo) {
  Times times;
  for (int i = 0; i < kKeys; ++i) {
    const double w = Wall();
    const double target = std::floor(w) + kFirstSlot + kSlotStep * (i % kSlotsPerSecond);
    const double wait = target > w ? target - w : target + 1 - w;
    Drain(console.fd, wait);
    Drain(echo.fd, 0);
    const char* key = i % 2 ? "\x1b[A" : "\x1b[B";
    const bool consoleFirst = (i / 2) % 2 == 0;
    for (int turn = 0; turn < 2; ++turn) {
      const bool toConsole = consoleFirst == (turn == 0);
      const double t = AnswerTime(toConsole ? console : echo, key);
      if (t >= 0) (toConsole ? times.console : times.echo).push_back(t);
      Drain(toConsole ? console.fd : echo.fd, 0.005);  // the rest of the answer
    }
  }
  std::sort(times.console.begin(), times.console.end());
  std::sort(times.echo.begin(), times.echo.end());
  return times;
}

double Percentile(const std::vector<double>& sorted, double p) {
  if (sorted.empty()) return 0;
  return sorted[std::min(sorted.size() - 1,
                         static_cast<std::size_t>(p * static_cast<double>(sorted.size())))];
}

}  // namespace

int main() {
  std::string dir = (fs::temp_directory_path() / "mvkeyecho-XXXXXX").string();
  if (!mkdtemp(dir.data())) return 1;
  if (std::system(bench::MakeBoardCommand(dir, 16).c_str()) != 0) return 1;
  std::ofstream(dir + "/MVMON.CFG", std::ios::app) << "REFRESH=1\r\nSAVER=30000\r\n";

  Child console = Start(dir, true);
  Drain(console.fd, 1.0);  // the splash
  if (write(console.fd, "\r", 1) != 1) return 1;
  Drain(console.fd, 2.0);  // the node list and its first refreshes
  Child echo = Start(dir, false);
  Drain(echo.fd, 0.3);
  const Times times = AnswerTimes(console, echo);
  const std::vector<double>& mv = times.console;
  const std::vector<double>& bare = times.echo;
  Stop(console, true);
  Stop(echo, false);
  std::error_code ec;
  fs::remove_all(dir, ec);

  const double p50 = Percentile(mv, 0.5), p99 = Percentile(mv, 0.99);
  const double e50 = Percentile(bare, 0.5), e99 = Percentile(bare, 0.99);
  if (mv.empty() || bare.empty()) {
    std::printf("key answer under a terminal: no answer (%zu console, %zu echo)\n", mv.size(), bare.size());
    return 1;
  }
  std::printf(
      "key answer under a terminal, %zu keys: MVMON p50 %.0f us p99 %.0f us; bare echo p50 %.0f us p99 %.0f "
      "us; "
      "ratio p50 %.2f (goal %.2f)\n",
      mv.size(), p50 * 1e6, p99 * 1e6, e50 * 1e6, e99 * 1e6, p50 / e50, kGoal);
  return p50 / e50 > kGoal ? 1 : 0;
}
