// bbs-sim run: one process per node, as separate machines would be. The parent only starts
// the nodes, waits, and on SIGINT, SIGTERM or the end of --duration asks each node to stop
// (each leaves its record DOWN) and waits for them.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>
#include <vector>

#include "bbs_files.h"
#include "commands.h"
#include "node_loop.h"

namespace bbssim {
namespace {

namespace fs = std::filesystem;

// Set by the signal handler: the one piece of process-wide state, as a handler needs it.
volatile std::sig_atomic_t gStop = 0;
// Only sets the flag, since little else is allowed inside a signal handler. After the fork each
// process has its own copy of the flag.
extern "C" void OnStopSignal(int) {
  gStop = 1;
}

void CatchStopSignals() {
  struct sigaction sa {};
  sa.sa_handler = OnStopSignal;
  sigemptyset(&sa.sa_mask);
  sigaction(SIGINT, &sa, nullptr);
  sigaction(SIGTERM, &sa, nullptr);
}

// A file that cannot be opened gives an empty string, not an error.
std::string ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// What the nodes need to know of the board, from its own files.
bool LoadWorld(const fs::path& dir, int& nodes, World& world, std::string& error) {
  std::error_code ec;
  const auto infoSize = fs::file_size(dir / "NODEINFO.DAT", ec);
  if (ec) {
    error = (dir / "NODEINFO.DAT").string() + " is missing; run bbs-sim init first";
    return false;
  }
  // One record is the system's, not a node's: a file of 5 records holds 4 nodes. An empty file
  // gives -1, which the range test below refuses.
  const int held = static_cast<int>(infoSize / kRecordLength) - 1;
  if (nodes == 0) nodes = std::min(held, 254);
  if (nodes < 1 || nodes > held) {
    error = "NODEINFO.DAT holds " + std::to_string(std::max(held, 0)) + " node records, not " +
            std::to_string(nodes);
    return false;
  }
  const std::string sec = ReadAll(dir / "SECLEVEL.DAT");
  world.levels = ReadSeclevel(std::span(reinterpret_cast<const std::uint8_t*>(sec.data()), sec.size()));
  const std::string cfg = ReadAll(dir / "MVMON.CFG");
  world.vipCallers = ReadCfgList(cfg, "USER");
  world.badCallers = ReadCfgList(cfg, "BADCALLER");
  world.sysopNames = ReadCfgList(cfg, "SYSNAME");
  world.maxNode = nodes;
  return true;
}

// Entries of nodes already waited for are 0 and must be skipped: kill with pid 0 would signal the
// parent's whole process group.
void StopAll(const std::vector<pid_t>& pids) {
  for (pid_t pid : pids)
    if (pid > 0) kill(pid, SIGTERM);
}

}  // namespace

// Returns 1 when the board cannot be loaded, otherwise the highest exit code among the nodes.
int RunCommand(const Options& o) {
  const fs::path dir = fs::absolute(o.dir).lexically_normal();
  int nodes = o.nodes;
  World world;
  world.speed = o.speed;
  std::string error;
  if (!LoadWorld(dir, nodes, world, error)) {
    std::fprintf(stderr, "bbs-sim: %s\n", error.c_str());
    return 1;
  }
  std::string mvfront = ProgramDir() + "MVFRONT";
  if (!fs::exists(mvfront)) mvfront.clear();
  std::string hostDir = dir.string();
  if (hostDir.back() != '/') hostDir += '/';

  // Must come before the forks, so that the children inherit the handler and SIGTERM from StopAll
  // sets their flag instead of ending them at once.
  CatchStopSignals();
  // Output still buffered here would be copied into every child and could appear more than once.
  std::fflush(stdout);
  std::vector<pid_t> pids;
  for (int n = 1; n <= nodes; ++n) {
    NodeSetup setup{world, hostDir, mvfront, o.seed, o.stress, o.quiet};
    setup.world.node = n;
    const pid_t pid = fork();
    if (pid < 0) {
      std::perror("bbs-sim: fork");
      // The nodes already started are then stopped by the wait loop, just as after a signal.
      gStop = 1;
      break;
    }
    // _exit keeps the child out of the parent's loop and skips the exit handlers it inherited.
    if (pid == 0) _exit(RunNode(setup, gStop));
    pids.push_back(pid);
  }

  const auto start = std::chrono::steady_clock::now();
  bool asked = false;
  std::size_t running = pids.size();
  int worst = 0;
  auto killAt = std::chrono::steady_clock::time_point::max();
  while (running > 0) {
    int status = 0;
    const pid_t done = waitpid(-1, &status, WNOHANG);
    if (done > 0) {
      --running;
      // Once waited for, the pid may be reused by the system, so it must not be signalled again.
      for (pid_t& p : pids)
        if (p == done) p = 0;
      // A node ended by a signal has no exit code and counts as 1.
      const int code = WIFEXITED(status) ? WEXITSTATUS(status) : 1;
      worst = std::max(worst, code);
      continue;
    }
    const std::chrono::duration<double> ran = std::chrono::steady_clock::now() - start;
    if (!asked && (gStop || (o.duration > 0 && ran.count() >= o.duration))) {
      StopAll(pids);
      asked = true;
      // Nodes get 10 seconds to finish by themselves before SIGKILL.
      killAt = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    }
    if (asked && std::chrono::steady_clock::now() > killAt) {
      for (pid_t pid : pids)
        if (pid > 0) kill(pid, SIGKILL);
      // Back to the far future, so SIGKILL is sent only once.
      killAt = std::chrono::steady_clock::time_point::max();
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return worst;
}

}  // namespace bbssim
