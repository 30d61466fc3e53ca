// Key answer time of the built MVMON under a pseudo-terminal (80x25, a bbs-sim board of 16
// nodes, REFRESH 1): Down and Up in turn, each between two refreshes, timed from the write of
// the key to the first byte the console sends back; against a bare echo program (raw mode,
// each byte read written back) under the same kind of terminal in the same run. Prints the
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
constexpr int kKeys = 80;

using bench::BuildDir;
using bench::Monotonic;

double Wall() { return bench::ClockSeconds(CLOCK_REALTIME); }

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

// Four keys a second, 0.3 to 0.6 s past it, clear of the refresh on the tick.
std::vector<double> AnswerTimes(Child& c) {
  std::vector<double> times;
  char buf[65536];
  for (int i = 0; i < kKeys; ++i) {
    const double w = Wall();
    const double target = std::floor(w) + 0.3 + 0.1 * (i % 4);
    const double wait = target > w ? target - w : target + 1 - w;
    Drain(c.fd, wait);
    const char* key = i % 2 ? "\x1b[A" : "\x1b[B";
    const double t0 = Monotonic();
    if (write(c.fd, key, 3) != 3) break;
    pollfd p{c.fd, POLLIN, 0};
    if (poll(&p, 1, 1000) <= 0) continue;
    times.push_back(Monotonic() - t0);
    if (read(c.fd, buf, sizeof buf) < 0) break;
  }
  std::sort(times.begin(), times.end());
  return times;
}

double Percentile(const std::vector<double>& sorted, double p) {
  if (sorted.empty()) return 0;
  return sorted[std::min(sorted.size() - 1, static_cast<std::size_t>(p * static_cast<double>(sorted.size())))];
}

}  // namespace

int main() {
  std::string dir = (fs::temp_directory_path() / "mvkeyecho-XXXXXX").string();
  if (!mkdtemp(dir.data())) return 1;
  if (std::system((BuildDir() + "/bbs-sim init " + dir + " --nodes 16 >/dev/null").c_str()) != 0) return 1;
  std::ofstream(dir + "/MVMON.CFG", std::ios::app) << "REFRESH=1\r\nSAVER=30000\r\n";

  Child console = Start(dir, true);
  Drain(console.fd, 1.0);  // the splash
  if (write(console.fd, "\r", 1) != 1) return 1;
  Drain(console.fd, 2.0);  // the node list and its first refreshes
  const std::vector<double> mv = AnswerTimes(console);
  Stop(console, true);

  Child echo = Start(dir, false);
  Drain(echo.fd, 0.3);
  const std::vector<double> bare = AnswerTimes(echo);
  Stop(echo, false);
  std::error_code ec;
  fs::remove_all(dir, ec);

  const double p50 = Percentile(mv, 0.5), p99 = Percentile(mv, 0.99);
  const double e50 = Percentile(bare, 0.5), e99 = Percentile(bare, 0.99);
  if (mv.empty() || bare.empty()) {
    std::printf("key answer under a terminal: no answer (%zu console, %zu echo)\n", mv.size(), bare.size());
    return 1;
  }
  std::printf("key answer under a terminal, %zu keys: MVMON p50 %.0f us p99 %.0f us; bare echo p50 %.0f us p99 %.0f us; "
              "ratio p50 %.2f (goal %.2f)\n",
              mv.size(), p50 * 1e6, p99 * 1e6, e50 * 1e6, e99 * 1e6, p50 / e50, kGoal);
  return p50 / e50 > kGoal ? 1 : 0;
}
