// What the key-answer benchmarks share: a terminal that presses Down and Up at random
// moments and times each answer, a bbs-sim board refreshed every second, and the real
// console run on it with the system clock until enough keys are answered.
#pragma once

#include <stdlib.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "MVMON/mvmon.h"
#include "bench_clock.h"
#include "console/console.h"
#include "platform/virtual.h"
#include "stub_terminal.h"

namespace bench {

struct Done {};

// A key counts as answered at the first screen update that finds the key buffer empty again.
class KeyTerminal final : public StubTerminal {
 public:
  KeyTerminal(int keys, double warmUp, unsigned seed)
      : keys_(keys), rng_(seed), nextKeyAt_(Monotonic() + warmUp) {}
  void Render(const platform::VideoMemory&, const platform::MouseState&) override {
    if (!pending_ || !pf->keys.Empty()) return;
    const double now = Monotonic();
    answers.push_back(now - deliveredAt_);
    pending_ = false;
    nextKeyAt_ = now + std::uniform_real_distribution<double>(0.02, 0.08)(rng_);
  }
  bool Wait(double maxSeconds, bool wantInput, std::vector<platform::InputEvent>& events) override {
    if (static_cast<int>(answers.size()) >= keys_) throw Done{};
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
      const double left = std::max(0.0, (pending_ ? until : std::min(until, nextKeyAt_)) - now);
      timespec ts{static_cast<time_t>(left), static_cast<long>((left - static_cast<long>(left)) * 1e9)};
      nanosleep(&ts, nullptr);
    }
  }

  platform::Platform* pf = nullptr;
  std::vector<double> answers;

 private:
  int keys_;
  std::mt19937 rng_;
  double nextKeyAt_;
  bool pending_ = false;
  double deliveredAt_ = 0;
};

// A board of `nodes` nodes from bbs-sim in a fresh temporary folder, REFRESH 1.
inline std::string MakeBoard(const std::string& name, int nodes) {
  std::string tmpl = (std::filesystem::temp_directory_path() / (name + "-XXXXXX")).string();
  if (!mkdtemp(tmpl.data())) std::abort();
  const std::string cmd = bench::MakeBoardCommand(tmpl, nodes);
  if (std::system(cmd.c_str()) != 0) std::abort();
  std::ofstream(tmpl + "/MVMON.CFG", std::ios::app) << "REFRESH=1\r\n";
  return tmpl;
}

// The answer times of the console on the board in `dir` to `keys` keys after `warmUp`
// seconds, sorted. `before` may add to the console before it runs; what it returns is kept
// until the console has ended.
inline std::vector<double> AnswerTimes(
    const std::string& dir, int keys, double warmUp, unsigned seed,
    const std::function<std::shared_ptr<void>(console::Console&)>& before = {}) {
  auto terminal = std::make_unique<KeyTerminal>(keys, warmUp, seed);
  KeyTerminal* keyTerminal = terminal.get();
  platform::DriveMap drives;
  drives.roots['C'] = dir;
  auto files = std::make_unique<platform::DosFiles>(drives);
  files->ChangeDir(dir);
  platform::Platform pf(std::move(terminal), std::make_unique<platform::SystemClock>(),
                        std::make_unique<platform::RecordingSpeaker>(),
                        std::make_unique<platform::RecordingCommandProcessor>(), std::move(files));
  keyTerminal->pf = &pf;
  pf.programDir = BuildDir() + "/";
  pf.environment = {"COMSPEC=/bin/sh"};
  console::Console con(pf);
  con.state.splashShown = true;
  const std::shared_ptr<void> added = before ? before(con) : nullptr;
  try {
    mvmon::RunConsole(con);
  } catch (const Done&) {
  }
  std::vector<double> times = keyTerminal->answers;
  std::sort(times.begin(), times.end());
  return times;
}

inline double Percentile(const std::vector<double>& sorted, double p) {
  if (sorted.empty()) return 0;
  return sorted[std::min(sorted.size() - 1,
                         static_cast<std::size_t>(p * static_cast<double>(sorted.size())))];
}

}  // namespace bench
