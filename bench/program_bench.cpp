// The whole console, headless on the system clock and the real files of a bbs-sim board:
//  - start: from the key that ends the splash to the first screen of the node list with data
//    (the first refresh and the on-load settings), and F10 to the end (the on-exit settings),
//    at 16, 64 and 254 nodes, against the floor of one locked write per node and one sync;
//  - terminal bytes with 24 nodes changing every second, against the bytes of the cells whose
//    change shows (the same renderer fed only those);
//  - REFRESH=0: processor time per pass against the floor pass (lock, read, unlock each
//    record), one pass after another and none inside another.
// Prints each as a ratio measured in this run; exits non-zero when one is over its goal.
#include <fcntl.h>
#include <stdlib.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "MVFILE/node_record.h"
#include "MVMON/mvmon.h"
#include "bench_clock.h"
#include "console/console.h"
#include "platform/platform.h"
#include "platform/terminal_render.h"
#include "platform/virtual.h"
#include "stub_terminal.h"

namespace {

namespace fs = std::filesystem;

constexpr double kStartGoal = 1.5, kExitGoal = 1.5, kBytesGoal = 1.05, kRefreshZeroGoal = 1.5;
constexpr int kRuns = 9;
constexpr int kChangingNodes = 24;
constexpr double kChangeSeconds = 8;
constexpr double kRefreshZeroSeconds = 3;
// A disk's sync costs more the longer since its last one (on this machine's virtual disk
// 0.1 ms right after one, 0.5 ms from 30 ms on). A start or an exit comes after seconds
// without a sync, so each timed start, exit and floor comes after this long without one.
constexpr double kSyncSettleSeconds = 0.05;

using bench::BuildDir;
using bench::Monotonic;

double CpuSeconds() {
  return bench::ClockSeconds(CLOCK_PROCESS_CPUTIME_ID);
}

void Sleep(double seconds) {
  if (seconds <= 0) return;
  timespec ts{static_cast<time_t>(seconds), static_cast<long>((seconds - static_cast<long>(seconds)) * 1e9)};
  nanosleep(&ts, nullptr);
}

std::string MakeBoard(int nodes, int refresh) {
  std::string tmpl = (fs::temp_directory_path() / "mvwhole-XXXXXX").string();
  if (!mkdtemp(tmpl.data())) std::abort();
  const std::string cmd = bench::MakeBoardCommand(tmpl, nodes);
  if (std::system(cmd.c_str()) != 0) std::abort();
  std::ofstream(tmpl + "/MVMON.CFG", std::ios::app) << "REFRESH=" << refresh << "\r\nSAVER=30000\r\n";
  return tmpl;
}

// A record changed as a node changes it: under its lock, one write.
void WriteRecord(int fd, int record, const mvfile::RecordBytes& bytes) {
  struct flock fl {};
  fl.l_type = F_WRLCK;
  fl.l_start = static_cast<off_t>(record) * mvfile::kNodeRecordLength;
  fl.l_len = mvfile::kNodeRecordLength;
  fcntl(fd, F_OFD_SETLKW, &fl);
  if (pwrite(fd, bytes.data(), bytes.size(), fl.l_start) < 0) std::perror("pwrite");
  fl.l_type = F_UNLCK;
  fcntl(fd, F_OFD_SETLK, &fl);
}

// The floors: each record locked, read, changed, written and unlocked, one sync; or only
// locked, read and unlocked.
double FloorSeconds(const std::string& path, int records, bool write, bool cpu) {
  if (write) Sleep(kSyncSettleSeconds);
  const double t0 = cpu ? CpuSeconds() : Monotonic();
  const int fd = open(path.c_str(), O_RDWR);
  mvfile::RecordBytes r{};
  for (int i = 0; i < records; ++i) {
    struct flock fl {};
    fl.l_type = F_WRLCK;
    fl.l_start = static_cast<off_t>(i) * mvfile::kNodeRecordLength;
    fl.l_len = mvfile::kNodeRecordLength;
    fcntl(fd, F_OFD_SETLK, &fl);
    if (pread(fd, r.data(), r.size(), fl.l_start) < 0) break;
    if (write && i > 0) {
      r[mvfile::node_offset::kNodeFlags] ^= 0x02;
      if (pwrite(fd, r.data(), r.size(), fl.l_start) < 0) break;
    }
    fl.l_type = F_UNLCK;
    fcntl(fd, F_OFD_SETLK, &fl);
  }
  if (write) fdatasync(fd);
  close(fd);
  return (cpu ? CpuSeconds() : Monotonic()) - t0;
}

bool VisibleChange(platform::Cell was, platform::Cell now) {
  if (was.ch != now.ch) return true;
  if (was.attr == now.attr) return false;
  const bool blank = now.ch == ' ' || now.ch == 0 || now.ch == 255;
  return !blank || (was.attr & 0x70) != (now.attr & 0x70);
}

// Drives the console: ends the splash with a key, then (when asked) changes nodes every
// second while it counts the terminal bytes, then presses F10.
class BenchTerminal final : public bench::StubTerminal {
 public:
  BenchTerminal(std::string nodeFile, bool changeNodes)
      : nodeFile_(std::move(nodeFile)), change_(changeNodes) {}

  void Render(const platform::VideoMemory& video, const platform::MouseState& mouse) override {
    // The list is there once the first refresh has ended (a render can fall inside it, in a
    // lock wait).
    if (listShownAt < 0 && splashEndedAt >= 0 && con->state.firstRefreshDone && !con->state.refreshInProgress)
      listShownAt = Monotonic();
    const std::size_t sent = live_.Draw(video, mouse).size();
    for (std::size_t i = 0; i < video.cells.size(); ++i)
      if (VisibleChange(visible_.cells[i], video.cells[i])) visible_.cells[i] = video.cells[i];
    const std::size_t needed = floor_.Draw(visible_, mouse).size();
    if (counting_) bytes += sent, floorBytes += needed;
  }

  bool Wait(double maxSeconds, bool wantInput, std::vector<platform::InputEvent>& events) override {
    const double now = Monotonic();
    if (wantInput && splashEndedAt < 0) return Settle(), Press(platform::scan::kEnter, events, splashEndedAt);
    if (listShownAt >= 0 && f10At < 0) {
      if (change_ && changeStart_ < 0) changeStart_ = now, counting_ = true;
      if (!change_ || now - changeStart_ >= kChangeSeconds) {
        counting_ = false;
        return Settle(), Press(platform::scan::kF10, events, f10At);
      }
      ChangeNodes(now);
    }
    Sleep(std::max(0.0, std::min(maxSeconds, change_ ? NextChange(now) - now : maxSeconds)));
    return false;
  }

  console::Console* con = nullptr;
  double splashEndedAt = -1, listShownAt = -1, f10At = -1;
  std::size_t bytes = 0, floorBytes = 0;

 private:
  static void Settle() { Sleep(kSyncSettleSeconds); }
  bool Press(std::uint8_t scan, std::vector<platform::InputEvent>& events, double& at) {
    platform::InputEvent e;
    e.key = {0, scan};
    events.push_back(e);
    at = Monotonic();
    return true;
  }
  double NextChange(double now) const { return changeStart_ < 0 ? now + 1 : changeStart_ + changes_; }
  // Once a second 24 nodes show another caller, speed and activity.
  void ChangeNodes(double now) {
    if (now < NextChange(now)) return;
    ++changes_;
    const int fd = open(nodeFile_.c_str(), O_RDWR);
    for (int n = 1; n <= kChangingNodes; ++n) {
      mvfile::NodeRecord r;
      r.statusCode = mvfile::kStatusLoggedOn;
      r.callerName = "CALLER " + std::to_string(n) + (changes_ % 2 ? " EVEN" : " ODD");
      r.secLevel = "NORMAL";
      r.activityCode = changes_ % 3;
      r.speed = changes_ % 2 ? 2400 : 9600;
      r.activityDesc = changes_ % 2 ? "Reading messages" : "Downloading a file";
      r.dueOffStamp = {mvfile::StoredDay(99999), 0};
      mvfile::RecordBytes bytes = mvfile::BlankRecord();
      mvfile::EncodeNodeRecord(r, bytes);
      WriteRecord(fd, n, bytes);
    }
    close(fd);
  }

  std::string nodeFile_;
  bool change_;
  bool counting_ = false;
  double changeStart_ = -1;
  int changes_ = 0;
  platform::ScreenRenderer live_, floor_;
  platform::VideoMemory visible_;
};

struct Run {
  double start = 0, exit = 0;
  std::size_t bytes = 0, floorBytes = 0;
  double seconds = 0;
};

std::unique_ptr<platform::Platform> MakePlatform(const std::string& dir,
                                                 std::unique_ptr<platform::Terminal> t) {
  platform::DriveMap drives;
  drives.roots['C'] = dir;
  auto files = std::make_unique<platform::DosFiles>(drives);
  files->ChangeDir(dir);
  auto pf = std::make_unique<platform::Platform>(
      std::move(t), std::make_unique<platform::SystemClock>(), std::make_unique<platform::RecordingSpeaker>(),
      std::make_unique<platform::RecordingCommandProcessor>(), std::move(files));
  pf->programDir = BuildDir() + "/";
  pf->environment = {"COMSPEC=/bin/sh"};
  return pf;
}

Run RunProgram(const std::string& dir, bool changeNodes) {
  auto terminal = std::make_unique<BenchTerminal>(dir + "/NODEINFO.DAT", changeNodes);
  BenchTerminal* t = terminal.get();
  auto pf = MakePlatform(dir, std::move(terminal));
  console::Console con(*pf);
  t->con = &con;
  const int code = mvmon::RunConsole(con);
  const double end = Monotonic();
  if (code != 0 || t->listShownAt < 0)
    std::fprintf(stderr, "the console ended with %d before its list showed\n", code);
  return {t->listShownAt - t->splashEndedAt, end - t->f10At, t->bytes, t->floorBytes, 0};
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

int StartAndExit() {
  int over = 0;
  for (const int nodes : {16, 64, 254}) {
    const std::string dir = MakeBoard(nodes, 1);
    std::vector<double> start, exit, floor;
    for (int i = 0; i < kRuns; ++i) {
      // Each goes first in turn, so neither always meets the cache the other warmed.
      if (i % 2) floor.push_back(FloorSeconds(dir + "/NODEINFO.DAT", nodes + 1, true, false));
      const Run r = RunProgram(dir, false);
      start.push_back(r.start);
      exit.push_back(r.exit);
      if (i % 2 == 0) floor.push_back(FloorSeconds(dir + "/NODEINFO.DAT", nodes + 1, true, false));
    }
    const double f = Median(floor), s = Median(start), e = Median(exit);
    std::printf(
        "splash to node list with data, %d nodes: %.2f ms; one write per node %.2f ms; ratio %.2f (goal "
        "%.2f)\n",
        nodes, s * 1e3, f * 1e3, s / f, kStartGoal);
    std::printf("F10 to exit, %d nodes: %.2f ms; one write per node %.2f ms; ratio %.2f (goal %.2f)\n", nodes,
                e * 1e3, f * 1e3, e / f, kExitGoal);
    over += s / f > kStartGoal;
    over += e / f > kExitGoal;
    std::error_code ec;
    fs::remove_all(dir, ec);
  }
  return over;
}

int TerminalBytes() {
  const std::string dir = MakeBoard(254, 1);
  const Run r = RunProgram(dir, true);
  std::error_code ec;
  fs::remove_all(dir, ec);
  const double ratio =
      static_cast<double>(r.bytes) / static_cast<double>(std::max<std::size_t>(r.floorBytes, 1));
  std::printf(
      "terminal bytes, %d nodes changing: %.0f bytes/s; visible changes only %.0f bytes/s; ratio %.2f (goal "
      "%.2f)\n",
      kChangingNodes, static_cast<double>(r.bytes) / kChangeSeconds,
      static_cast<double>(r.floorBytes) / kChangeSeconds, ratio, kBytesGoal);
  return ratio > kBytesGoal;
}

// Read calls of this process: each pass reads every record once.
long ReadCalls() {
  std::ifstream io("/proc/self/io");
  std::string key;
  long value = 0;
  while (io >> key >> value)
    if (key == "syscr:") return value;
  return 0;
}

// REFRESH=0 for a few seconds of the main loop, then F10.
class RefreshZeroTerminal final : public bench::StubTerminal {
 public:
  void Render(const platform::VideoMemory&, const platform::MouseState&) override {}
  bool Wait(double maxSeconds, bool wantInput, std::vector<platform::InputEvent>& events) override {
    const double now = Monotonic();
    if (wantInput && !splashDone_) {
      splashDone_ = true;
      events.push_back({platform::InputEvent::Kind::kKey, {0, platform::scan::kEnter}});
      return true;
    }
    if (splashDone_ && con->state.firstRefreshDone && startedAt < 0) {
      startedAt = now, cpuAt = CpuSeconds(), readsAt = ReadCalls();
    }
    if (startedAt >= 0 && now - startedAt >= kRefreshZeroSeconds && !ended_) {
      cpu = CpuSeconds() - cpuAt, reads = ReadCalls() - readsAt, ended_ = true;
      events.push_back({platform::InputEvent::Kind::kKey, {0, platform::scan::kF10}});
      return true;
    }
    Sleep(maxSeconds);
    return false;
  }

  console::Console* con = nullptr;
  double startedAt = -1, cpuAt = 0, cpu = 0;
  long readsAt = 0, reads = 0;

 private:
  bool splashDone_ = false, ended_ = false;
};

int RefreshZero() {
  constexpr int kNodes = 254;
  const std::string dir = MakeBoard(kNodes, 0);
  auto terminal = std::make_unique<RefreshZeroTerminal>();
  RefreshZeroTerminal* t = terminal.get();
  double passes = 0, cpu = 0;
  {
    auto pf = MakePlatform(dir, std::move(terminal));  // owns the terminal: t goes with it
    console::Console con(*pf);
    t->con = &con;
    mvmon::RunConsole(con);
    passes = static_cast<double>(t->reads) / (kNodes + 1);
    cpu = t->cpu;
  }
  std::vector<double> floor;
  for (int i = 0; i < 50; ++i) floor.push_back(FloorSeconds(dir + "/NODEINFO.DAT", kNodes + 1, false, true));
  std::error_code ec;
  fs::remove_all(dir, ec);
  const double perPass = cpu / std::max(passes, 1.0), f = Median(floor);
  std::printf(
      "REFRESH=0, %d nodes: %.0f passes/s, %.1f%% of a core, %.0f us cpu a pass; floor pass %.0f us; ratio "
      "%.2f "
      "(goal %.2f)\n",
      kNodes, passes / kRefreshZeroSeconds, 100 * cpu / kRefreshZeroSeconds, perPass * 1e6, f * 1e6,
      perPass / f, kRefreshZeroGoal);
  return perPass / f > kRefreshZeroGoal;
}

}  // namespace

int main() {
  int over = StartAndExit();
  over += TerminalBytes();
  over += RefreshZero();
  return over ? 1 : 0;
}
