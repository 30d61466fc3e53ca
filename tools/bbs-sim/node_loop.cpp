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

void Tell(int node, const std::string& what) {
  Print(false, "bbs-sim: node " + std::to_string(node) + ": " + what);
}

void Complain(int node, const std::string& what, int err) {
  Tell(node, what + " (" + common::DosErrorText(err) + ")");
}

// The totals of a step, and the caller who logged on.
void AddToSystemRecord(Rec rec, const Effects& fx) {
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
}

// A file the node keeps open, and the error last said about it (0: none): a failure is said
// once, not on every access, and so is the first access that works again.
struct KeptFile {
  SharedFile file;
  std::string name;
  int said = 0;
};

enum class Looked { kFailed, kDone, kDown };

class Node {
 public:
  Node(const NodeSetup& setup, const volatile std::sig_atomic_t& stop)
      : setup_(setup),
        stop_(stop),
        n_(setup.world.node),
        info_{{files_, setup.dir + "NODEINFO.DAT", stop}, "NODEINFO.DAT"},
        log_{{files_, setup.dir + ActivityName(n_), stop}, ActivityName(n_)},
        chat_{{files_, setup.dir + ChatName(n_), stop}, ChatName(n_)},
        group_{{files_, setup.dir + ChatName(0), stop}, ChatName(0)},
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
  Looked Look(const std::function<void(Rec, Effects&)>& step);
  int Use(KeptFile& kept, bool create, const std::function<int(SharedFile&)>& access);
  void Note(KeptFile& kept, int err, const std::string& failed);
  void WriteLog(const std::string& line);
  void Apply(const Effects& fx);
  void CountSysopLines();
  int Stress();
  void Pause(double realSeconds) const;

  const NodeSetup& setup_;
  const volatile std::sig_atomic_t& stop_;
  const int n_;
  platform::DosFiles files_;
  KeptFile info_, log_, chat_, group_;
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

// One access to a kept file, opened again by name first when its name leads elsewhere now.
// After a failure the handle is dropped, so that the next access opens the file by name.
int Node::Use(KeptFile& kept, bool create, const std::function<int(SharedFile&)>& access) {
  int err = kept.file.Open(create);
  if (err == 0) err = access(kept.file);
  if (err != 0) kept.file.Close();
  return err;
}

void Node::Note(KeptFile& kept, int err, const std::string& failed) {
  if (stop_ || err == kept.said) return;  // a stop breaks off lock waits: nothing to say
  if (err != 0)
    Complain(n_, failed, err);
  else
    Tell(n_, kept.name + " written again");
  kept.said = err;
}

void Node::WriteLog(const std::string& line) {
  const int err =
      Use(log_, true, [&](SharedFile& f) { return f.AppendText(ActivityLine(std::time(nullptr), line)); });
  Note(log_, err, log_.name + " not written");
}

// One locked read-modify-write of the node's record.
Looked Node::Look(const std::function<void(Rec, Effects&)>& step) {
  Record rec;
  Effects fx;
  const int err = Use(info_, false, [&](SharedFile& f) {
    return f.Update(n_ + 1, rec, [&](Bytes r) {
      const Record before = rec;
      step(AsRecord(r), fx);
      return before != rec;
    });
  });
  Note(info_, err, "NODEINFO.DAT record " + std::to_string(n_ + 1) + " not updated");
  if (err != 0) return Looked::kFailed;
  Apply(fx);
  return fx.down ? Looked::kDown : Looked::kDone;
}

void Node::Apply(const Effects& fx) {
  for (const std::string& s : fx.say) Print(setup_.quiet, s);
  for (const std::string& line : fx.log) WriteLog(line);
  for (const ChatOut& c : fx.chat) {
    KeptFile& kept = c.file == 0 ? group_ : chat_;
    const int err =
        Use(kept, true, [&](SharedFile& f) { return f.Append(MakeChatRecord(n_, c.name, c.text)); });
    Note(kept, err, kept.name + " not written");
  }
  const bool counts = std::any_of(fx.counts.begin(), fx.counts.end(), [](int v) { return v != 0; });
  if (!counts && fx.lastCaller.empty()) return;
  Record sys;
  const int err = Use(info_, false, [&](SharedFile& f) {
    return f.Update(1, sys, [&](Bytes r) {
      AddToSystemRecord(AsRecord(r), fx);
      return true;
    });
  });
  Note(info_, err, "system record not updated");
}

// Counts the sysop's lines (sender node 0) that arrived in this node's chat file.
// Nobody need have chatted yet: a missing file is no failure to tell.
void Node::CountSysopLines() {
  Use(chat_, false, [&](SharedFile& f) {
    std::int64_t size = 0;
    if (const int err = f.Size(size); err != 0) return err;
    if (size < chatSeen_) chatSeen_ = 0;  // the file was started anew
    for (; chatSeen_ + static_cast<std::int64_t>(kChatRecordLength) <= size;
         chatSeen_ += static_cast<std::int64_t>(kChatRecordLength)) {
      std::uint8_t from = 0xFF;
      std::size_t got = 0;
      if (const int err = f.ReadAt(chatSeen_, std::span(&from, 1), got); err != 0) return err;
      if (got != 1) break;
      if (from == 0) ++sysopLines_;
    }
    return 0;
  });
}

int Node::Stress() {
  std::uint32_t serial = 0;
  Record rec;
  while (!stop_) {
    const int err = Use(info_, false, [&](SharedFile& f) {
      return f.Update(n_ + 1, rec, [&](Bytes r) {
        PutStressPattern(AsRecord(r), n_, ++serial);
        return true;
      });
    });
    if (err != 0 && !stop_) {
      Complain(n_, "stress write failed", err);
      return 1;
    }
    // A lock taken again at once would starve every other program that retries after a pause.
    std::this_thread::sleep_for(kStressGap);
  }
  Print(setup_.quiet, "node " + std::to_string(n_) + ": " + std::to_string(serial) + " stress writes, " +
                          std::to_string(info_.file.refusals()) + " locks refused");
  return 0;
}

int Node::Run() {
  if (const int err = info_.file.Open(false); err != 0) {
    Complain(n_, "cannot open NODEINFO.DAT", err);
    return 1;
  }
  Note(log_, log_.file.Open(true), "cannot open " + log_.name);
  if (setup_.stress) return Stress();
  // Looks at the record about twice a simulated second, at most 200 times a real second.
  const double poll = std::clamp(0.5 / setup_.world.speed, 0.005, 0.25);
  while (!stop_) {
    // Until the start is in the record, the BBS is not up (the file may be away for a while).
    while (Look([&](Rec r, Effects& fx) { sim_.Start(r, Now(), fx); }) == Looked::kFailed && !stop_)
      Pause(poll);
    bool down = false;
    while (!stop_ && !down) {
      Pause(poll);
      CountSysopLines();
      down = Look([&](Rec r, Effects& fx) { sim_.Step(r, Now(), sysopLines_, fx); }) == Looked::kDown;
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
    for (const std::string& line : fx.log) WriteLog(line);
  }
  return 0;
}

}  // namespace

int RunNode(const NodeSetup& setup, const volatile std::sig_atomic_t& stop) {
  Node node(setup, stop);
  return node.Run();
}

}  // namespace bbssim
