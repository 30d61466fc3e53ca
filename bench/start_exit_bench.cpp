// The flag writes of start-up and F10 (flag 11 and the on-load settings, the on-exit ones)
// at 16, 64 and 254 nodes, against the least such a run must do: open, then lock, read,
// write and unlock each node's record, one sync, close. The flag-at-a-time writes (one
// update per flag, each opened, synced and closed) run too, for comparison. Prints the
// ratios; exits non-zero when one-write-per-node is over 1.5 times the floor.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "MVFILE/node_record.h"
#include "MVFILE/shared_io.h"
#include "MVMON/node_control.h"
#include "console/console.h"
#include "platform/virtual.h"

namespace {

// Three benchmarks rewrite the flags in a scratch NODEINFO.DAT: the floor through plain file
// calls, the other two through the console's own update functions. They share one Board per node
// count, built on first use and kept until the program ends, so they work on the same file in
// turn. The reporter picks the medians out of the library's results as these are printed, and main
// looks them up by name afterwards, so benchmark names, arguments and lookup strings have to
// agree.
constexpr double kGoal = 1.5;

struct Board {
  explicit Board(int nodes) : nodes(nodes) {
    std::string tmpl = (std::filesystem::temp_directory_path() / "mvbench-XXXXXX").string();
    if (!mkdtemp(tmpl.data())) std::abort();
    dir = tmpl;
    std::ofstream out(dir + "/NODEINFO.DAT", std::ios::binary);
    const mvfile::RecordBytes blank = mvfile::BlankRecord();
    // One record more than there are nodes: record 1 is not a node's, and node n sits in record n
    // + 1. For 16 nodes that makes 17 records.
    for (int r = 0; r <= nodes; ++r) out.write(reinterpret_cast<const char*>(blank.data()), blank.size());
    // Puts the buffered records on disk before the console or a benchmark opens the file.
    out.close();
    vm = platform::MakeVirtualMachine(dir);
    con = std::make_unique<console::Console>(*vm.platform);
    con->settings.maxNode = nodes;
    con->settings.nodeInfoPath = "C:\\NODEINFO.DAT";
    con->settings.bbsDir = "C:\\";
    con->nodes.Create(nodes);
    con->upCalls.periodicTasks = [] {};
  }
  ~Board() {
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
  int nodes;
  std::string dir;
  platform::VirtualMachine vm;
  // Declared after vm so that it is destroyed first, as it was built on vm's platform.
  std::unique_ptr<console::Console> con;
};

Board& BoardOf(int nodes) {
  static std::map<int, std::unique_ptr<Board>> boards;
  auto& b = boards[nodes];
  if (!b) b = std::make_unique<Board>(nodes);
  return *b;
}

// Start-up's changes, every other run the other way, so every record changes each run.
std::vector<mvmon::FlagChange> Changes(bool on) {
  const int v = on ? -1 : 0;
  return {{11, 0}, {2, v}, {3, v}, {4, v}, {5, v}};
}

void BM_OneWritePerNode(benchmark::State& state) {
  Board& b = BoardOf(static_cast<int>(state.range(0)));
  // Flipped before each use, so the first run writes -1, the second 0, and so on.
  bool on = false;
  for (auto _ : state) {
    mvfile::UpdateBudget budget;
    mvmon::SetFlagsOnEveryNode(*b.con, Changes(on = !on), budget);
  }
}

void BM_FlagAtATime(benchmark::State& state) {
  Board& b = BoardOf(static_cast<int>(state.range(0)));
  bool on = false;
  for (auto _ : state) {
    // One budget covers the whole run: at 16 nodes, 5 changes each, that is 80 updates.
    mvfile::UpdateBudget budget;
    const auto changes = Changes(on = !on);
    for (int n = 1; n <= b.nodes; ++n)
      for (const auto& c : changes) mvmon::SetNodeFlag(*b.con, c.flag, c.value, n, &budget);
  }
}

void BM_Floor(benchmark::State& state) {
  Board& b = BoardOf(static_cast<int>(state.range(0)));
  platform::DosFiles& files = b.con->pf.files();
  mvfile::RecordBytes record{};
  bool on = false;
  for (auto _ : state) {
    on = !on;
    int handle = -1;
    files.Open(b.con->settings.nodeInfoPath, platform::Access::kReadWrite, platform::Share::kDenyNone,
               handle);
    // Starts at 2 to pass over record 1; node 1 lies (2 - 1) record lengths into the file.
    for (int r = 2; r <= b.nodes + 1; ++r) {
      const std::int64_t offset = static_cast<std::int64_t>(r - 1) * mvfile::kNodeRecordLength;
      std::size_t done = 0;
      files.Lock(handle, offset, mvfile::kNodeRecordLength);
      files.ReadAt(handle, offset, record, done);
      for (int f : {2, 3, 4, 5}) mvfile::PutNodeFlag(record, f, on);
      files.WriteAt(handle, offset, record, done);
      files.Unlock(handle, offset, mvfile::kNodeRecordLength);
    }
    files.Commit(handle);
    files.Close(handle);
  }
}

#define NODE_COUNTS \
  ->Arg(16)->Arg(64)->Arg(254)->Unit(benchmark::kMillisecond)->Repetitions(3)->ReportAggregatesOnly(true)
BENCHMARK(BM_Floor) NODE_COUNTS;
BENCHMARK(BM_OneWritePerNode) NODE_COUNTS;
BENCHMARK(BM_FlagAtATime) NODE_COUNTS->Iterations(3);

class RatioReporter : public benchmark::ConsoleReporter {
 public:
  RatioReporter() : ConsoleReporter(OO_Tabular) {}  // plain text: the output goes into reports
  void ReportRuns(const std::vector<Run>& runs) override {
    // A key is function and argument, such as BM_Floor/16. The full run name also carries
    // repetition and iteration settings, which main's lookups would not match.
    for (const Run& run : runs)
      if (run.aggregate_name == "median")
        medians[run.run_name.function_name + "/" + run.run_name.args] = run.GetAdjustedRealTime();
    ConsoleReporter::ReportRuns(runs);
  }
  std::map<std::string, double> medians;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  int over = 0;
  for (const char* nodes : {"16", "64", "254"}) {
    const double floor = reporter.medians["BM_Floor/" + std::string(nodes)];
    const double one = reporter.medians["BM_OneWritePerNode/" + std::string(nodes)];
    const double old = reporter.medians["BM_FlagAtATime/" + std::string(nodes)];
    // A benchmark left out by a filter has no median and reads as 0; skipping here avoids dividing
    // by it.
    if (floor <= 0) continue;
    std::printf(
        "start/exit flag writes, %s nodes: one write per node %.2f ms, flag at a time %.2f ms, floor %.2f "
        "ms; "
        "ratios %.2f and %.2f (goal %.2f)\n",
        nodes, one, old, floor, one / floor, old / floor, kGoal);
    // With a floor of 2 ms, 3.2 ms for one write per node gives 1.6, which is over 1.5 and adds
    // one. The flag-at-a-time ratio is printed but not judged.
    over += one / floor > kGoal;
  }
  benchmark::Shutdown();
  return over ? 1 : 0;
}
