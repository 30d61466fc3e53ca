// The node loop. Each look at the node's record is one locked read-modify-write; what the
// step asks for besides (log lines, chat lines, system totals) is done after the unlock, each
// under its own lock.
#include "node_loop.h"

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <thread>

#include "common/files.h"
#include "loader.h"
#include "shared_files.h"
#include "stress.h"

namespace bbssim {
namespace {

using SteadyClock = std::chrono::steady_clock;
constexpr auto kStressGap = std::chrono::microseconds(100);

void Print(bool quiet, const std::string& line) {
  if (quiet) return;
  const std::string out = line + "\n";
  [[maybe_unused]] const auto n = write(STDOUT_FILENO, out.data(), out.size());  // one write: lines never mix
}

// The node record buffers are always whole records.
Rec AsRecord(Bytes b) {
  return Rec{b.data(), kRecordLength};
}

void Complain(int node, const std::string& what, int err) {
  Print(false,
        "bbs-sim: node " + std::to_string(node) + ": " + what + " (" + common::DosErrorText(err) + ")");
}

class Node {
 public:
  Node(const NodeSetup& setup, const volatile std::sig_atomic_t& stop)
      : setup_(setup),
        stop_(stop),
        n_(setup.world.node),
        info_(files_, setup.dir + "NODEINFO.DAT", stop),
        log_(files_, setup.dir + ActivityName(n_), stop),
        chat_(files_, setup.dir + ChatName(n_), stop),
        group_(files_, setup.dir + ChatName(0), stop),
        sim_(setup.world, NodeSeed(setup.seed, n_)),
        loader_(LoaderSetup{setup.dir, setup.mvfrontPath, n_, setup.world.speed,
                            [this](const std::string& s) { Say(s); }},
                files_, stop),
        start_(SteadyClock::now()) {}

  int Run();

 private:
  SimNow Now() const {
    const std::chrono::duration<double> real = SteadyClock::now() - start_;
    return {real.count() * setup_.world.speed, std::time(nullptr)};
  }
  void Say(const std::string& s) const {
    Print(setup_.quiet, StampTime(LocalStamp(std::time(nullptr))) + " node " + std::to_string(n_) + ": " + s);
  }
  bool Look(const std::function<void(Rec, Effects&)>& step);
  void Apply(const Effects& fx);
  void CountSysopLines();
  int Stress();
  void Pause(double realSeconds) const;

  const NodeSetup& setup_;
  const volatile std::sig_atomic_t& stop_;
  const int n_;
  platform::DosFiles files_;
  SharedFile info_, log_, chat_, group_;
  NodeSim sim_;
  Loader loader_;
  SteadyClock::time_point start_;
  std::int64_t chatSeen_ = 0;  // bytes of this node's chat file already looked at
  int sysopLines_ = 0;
};

void Node::Pause(double realSeconds) const {
  const auto until = SteadyClock::now() + std::chrono::duration<double>(realSeconds);
  while (!stop_ && SteadyClock::now() < until) std::this_thread::sleep_for(std::chrono::milliseconds(5));
}

// One locked read-modify-write of the node's record.
bool Node::Look(const std::function<void(Rec, Effects&)>& step) {
  Record rec;
  Effects fx;
  bool changed = false;
  const int err = info_.Update(n_ + 1, rec, [&](Bytes r) {
    const Record before = rec;
    step(AsRecord(r), fx);
    changed = before != rec;
    return changed;
  });
  if (err != 0) {
    if (!stop_) Complain(n_, "NODEINFO.DAT record " + std::to_string(n_ + 1) + " not updated", err);
    return false;
  }
  Apply(fx);
  return fx.down;
}

void Node::Apply(const Effects& fx) {
  for (const std::string& s : fx.say) Print(setup_.quiet, s);
  for (const std::string& line : fx.log)
    if (const int err = log_.AppendText(ActivityLine(std::time(nullptr), line)); err != 0)
      Complain(n_, ActivityName(n_) + " not written", err);
  for (const ChatOut& c : fx.chat) {
    SharedFile& file = c.file == 0 ? group_ : chat_;
    int err = file.Open(true);
    if (err == 0) err = file.Append(MakeChatRecord(n_, c.name, c.text));
    if (err != 0) Complain(n_, ChatName(c.file) + " not written", err);
  }
  const bool counts = std::any_of(fx.counts.begin(), fx.counts.end(), [](int v) { return v != 0; });
  if (!counts && fx.lastCaller.empty()) return;
  Record sys;
  const int err = info_.Update(1, sys, [&](Bytes r) {
    const Rec rec = AsRecord(r);
    for (std::size_t i = 0; i < 4; ++i) {
      const std::size_t total = mvfile::system_offset::kTotalCount1 + 4 * i;
      const std::size_t period = mvfile::system_offset::kPeriodCount1 + 2 * i;
      mvfile::PutInt32(rec, total, mvfile::GetInt32(rec, total) + fx.counts[i]);
      mvfile::PutInt16(rec, period, mvfile::GetUint16(rec, period) + fx.counts[i]);
    }
    if (!fx.lastCaller.empty()) {
      mvfile::PutShortString(rec, kSysLastCaller, fx.lastCaller);
      mvfile::PutShortString(rec, kSysLastCity, fx.lastCity);
    }
    return true;
  });
  if (err != 0 && !stop_) Complain(n_, "system record not updated", err);
}

// Counts the sysop's lines (sender node 0) that arrived in this node's chat file.
void Node::CountSysopLines() {
  if (chat_.Open(false) != 0) return;
  std::int64_t size = 0;
  if (chat_.Size(size) != 0) return;
  if (size < chatSeen_) chatSeen_ = 0;  // the file was started anew
  for (; chatSeen_ + static_cast<std::int64_t>(kChatRecordLength) <= size;
       chatSeen_ += static_cast<std::int64_t>(kChatRecordLength)) {
    std::uint8_t from = 0xFF;
    std::size_t got = 0;
    if (chat_.ReadAt(chatSeen_, std::span(&from, 1), got) != 0 || got != 1) return;
    if (from == 0) ++sysopLines_;
  }
}

int Node::Stress() {
  std::uint32_t serial = 0;
  Record rec;
  while (!stop_) {
    const int err = info_.Update(n_ + 1, rec, [&](Bytes r) {
      PutStressPattern(AsRecord(r), n_, ++serial);
      return true;
    });
    if (err != 0 && !stop_) {
      Complain(n_, "stress write failed", err);
      return 1;
    }
    // A lock taken again at once would starve every other program that retries after a pause.
    std::this_thread::sleep_for(kStressGap);
  }
  Print(setup_.quiet, "node " + std::to_string(n_) + ": " + std::to_string(serial) + " stress writes, " +
                          std::to_string(info_.refusals()) + " locks refused");
  return 0;
}

int Node::Run() {
  if (const int err = info_.Open(false); err != 0) {
    Complain(n_, "cannot open NODEINFO.DAT", err);
    return 1;
  }
  if (const int err = log_.Open(true); err != 0) Complain(n_, "cannot open " + ActivityName(n_), err);
  if (setup_.stress) return Stress();
  // Looks at the record about twice a simulated second, at most 200 times a real second.
  const double poll = std::clamp(0.5 / setup_.world.speed, 0.005, 0.25);
  while (!stop_) {
    Look([&](Rec r, Effects& fx) { sim_.Start(r, Now(), fx); });
    bool down = false;
    while (!stop_ && !down) {
      Pause(poll);
      CountSysopLines();
      down = Look([&](Rec r, Effects& fx) { sim_.Step(r, Now(), sysopLines_, fx); });
    }
    if (stop_) break;
    const int code = loader_.Run();
    if (code == kLoaderStopped) break;
    // Exact codes, as a node's batch file must test them: 143 (SIGTERM) is no reboot.
    if (code != kLoaderGoOn && code != kLoaderReboot) {
      Say("loader ended with " + std::to_string(code) + ": the node stays down");
      return 0;
    }
    if (code == kLoaderReboot) {
      Say("rebooting");
      Pause(std::clamp(8.0 / setup_.world.speed, 0.05, 8.0));
    }
  }
  // Stopped: the caller is dropped and the record left DOWN. The stop flag is set, so the lock
  // wait must not give up here: take one more chance with a flag of our own.
  volatile std::sig_atomic_t never = 0;
  SharedFile last(files_, setup_.dir + "NODEINFO.DAT", never);
  if (last.Open(false) == 0) {
    Record rec;
    Effects fx;
    last.Update(n_ + 1, rec, [&](Bytes r) {
      const Record before = rec;
      sim_.Stop(AsRecord(r), Now(), fx);
      return before != rec;
    });
    for (const std::string& s : fx.say) Print(setup_.quiet, s);
    for (const std::string& line : fx.log) log_.AppendText(ActivityLine(std::time(nullptr), line));
  }
  return 0;
}

}  // namespace

int RunNode(const NodeSetup& setup, const volatile std::sig_atomic_t& stop) {
  Node node(setup, stop);
  return node.Run();
}

}  // namespace bbssim
