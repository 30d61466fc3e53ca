// The reader modes and the alarm command, measured in the same run as the console's own
// work: a --status snapshot of 254 nodes against the console's refresh pass, and a key
// handled by the console's loop with no alarm command against four that hang.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "MVFILE/node_record.h"
#include "MVFILE/refresh.h"
#include "MVMON/alarm/alarm_command.h"
#include "MVMON/mvmon.h"
#include "MVMON/redraw.h"
#include "MVMON/status/status_snapshot.h"
#include "common/dates.h"
#include "console/console.h"
#include "platform/terminal_platform.h"
#include "platform/virtual.h"

namespace {

// Three benchmarks drive one started console over a scratch BBS directory, which the first of them
// to run builds and the rest reuse. Two time the refresh pass and the status snapshot on the same
// node file; the third pushes keys into the console's queue and lets the main loop take them. The
// reporter keeps the medians by run name, and main prints them as two ratios. Since the console is
// shared, a benchmark has to undo what it attaches to it before it returns.
constexpr int kNodes = 254;

// Builds 300 zero bytes with the directory as a counted string: its length at offset 231, its
// characters from 232. A 20-character path puts 20 in byte 231 and fills 232 to 251. Beyond 68
// characters the string would grow past 300 bytes.
std::string Makemorv(const std::string& bbsDir) {
  std::string bytes(300, '\0');
  bytes[231] = static_cast<char>(bbsDir.size());
  bytes.replace(232, bbsDir.size(), bbsDir);
  return bytes;
}

// A 254-node BBS with callers on most nodes, and a started console over it.
struct Board {
  Board() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "mvbench-XXXXXX").string();
    if (!mkdtemp(tmpl.data())) std::abort();
    dir = tmpl;
    // The stream is a temporary, closed at the end of the statement, so the file is complete
    // before StartConsole runs.
    std::ofstream(dir + "/MVMON.CFG")
        << "MVDIR=" << dir << "\r\nMVLOGDIR=" << dir << "\r\nMAXNODE=" << kNodes << "\r\nREFRESH=1\r\n";
    std::ofstream(dir + "/MAKEMORV.DAT", std::ios::binary) << Makemorv(dir);
    std::ofstream info(dir + "/NODEINFO.DAT", std::ios::binary);
    const mvfile::RecordBytes sys = mvfile::BlankRecord();
    info.write(reinterpret_cast<const char*>(sys.data()), sys.size());
    for (int n = 1; n <= kNodes; ++n) {
      mvfile::RecordBytes r{};
      mvfile::NodeRecord node;
      // Every fifth node is up without a caller on line: 50 of the 254, leaving 204 logged on.
      node.statusCode = n % 5 == 0 ? mvfile::kStatusUp : mvfile::kStatusLoggedOn;
      node.callerName = "CALLER NUMBER " + std::to_string(n);
      node.speed = 2400 * (n % 24);
      node.dueOffStamp = {mvfile::StoredDay(common::DateToDay("12-23-2026")), 7200};
      mvfile::EncodeNodeRecord(node, r);
      info.write(reinterpret_cast<const char*>(r.data()), r.size());
    }
    info.close();
    const std::string slb = platform::ProgramDir(nullptr) + "MVMON.SLB";
    if (std::filesystem::exists(slb)) std::filesystem::copy_file(slb, dir + "/MVMON.SLB");
    vm = platform::MakeVirtualMachine(dir);
    vm.platform->environment = {"COMSPEC=/bin/sh"};
    vm.terminal->endWhenEmpty = false;
    con = std::make_unique<console::Console>(*vm.platform);
    // Has to be set before StartConsole, so that start-up finds the splash already shown.
    con->state.splashShown = true;
    mvmon::StartConsole(*con);
    // One pass ahead of the measurements, so that work done just once after the start is not
    // timed.
    mvmon::MainLoopPass(*con);
  }
  ~Board() {
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
  std::string dir;
  platform::VirtualMachine vm;
  std::unique_ptr<console::Console> con;
};

Board& TheBoard() {
  // Built on the first call. The benchmarks call this before their timing loops, so the set-up is
  // not measured.
  static Board board;
  return board;
}

void BM_RefreshPass(benchmark::State& state) {
  console::Console& con = *TheBoard().con;
  for (auto _ : state) mvmon::RefreshNodes(con);
}

void BM_StatusSnapshot(benchmark::State& state) {
  console::Console& con = *TheBoard().con;
  mvmon::Snapshot snapshot;
  for (auto _ : state) mvmon::TakeSnapshot(mvmon::PlatformHost(con.pf), con.settings, snapshot);
  benchmark::DoNotOptimize(snapshot.nodes.back().callerName);
}

// F2 and Escape, each taken by one pass of the console's loop, with state.range(0) alarm
// commands hanging in the background.
void BM_KeyWithHangingAlarmCommands(benchmark::State& state) {
  console::Console& con = *TheBoard().con;
  mvmon::AlarmCommand alarm("sleep 60", 60, [](std::string_view) {});
  // The console keeps a pointer to this local object, so it has to be cleared before the function
  // returns.
  con.alarmCommand = &alarm;
  for (int i = 0; i < state.range(0); ++i)
    alarm.Raise("page", i + 1, "CALLER", "User CALLER Paged the sysop!");
  // One iteration is two keys and two loop passes, hence the "two keys" in the printed line.
  for (auto _ : state) {
    con.pf.keys.Push({0, 60});
    mvmon::MainLoopPass(con);
    con.pf.keys.Push({27, 1});
    mvmon::MainLoopPass(con);
  }
  // Checks that the sleeps outlasted the measurement; had one ended early, the figure would stand
  // for fewer hanging commands than stated.
  if (alarm.Running() != state.range(0)) state.SkipWithError("the alarm commands did not keep running");
  con.alarmCommand = nullptr;
}

BENCHMARK(BM_RefreshPass)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_StatusSnapshot)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_KeyWithHangingAlarmCommands)
    ->Arg(0)
    ->Arg(4)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

class MedianReporter : public benchmark::ConsoleReporter {
 public:
  MedianReporter() : ConsoleReporter(OO_Tabular) {}  // plain text: the output goes into reports
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs)
      if (run.aggregate_name == "median") medians[run.run_name.str()] = run.GetAdjustedRealTime();
    ConsoleReporter::ReportRuns(runs);
  }
  // Matches by prefix because the stored run names go on after the argument, as in "/4/repeats:5".
  // An added argument such as 40 would also match "/4". Gives 0 when nothing matches, which main
  // takes as not run.
  double Of(const std::string& name) const {
    for (const auto& [key, value] : medians)
      if (key.rfind(name, 0) == 0) return value;
    return 0;
  }
  std::map<std::string, double> medians;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  MedianReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  const double refresh = reporter.Of("BM_RefreshPass"), snapshot = reporter.Of("BM_StatusSnapshot");
  const double idleKey = reporter.Of("BM_KeyWithHangingAlarmCommands/0");
  const double busyKey = reporter.Of("BM_KeyWithHangingAlarmCommands/4");
  if (refresh > 0)
    std::printf("snapshot of %d nodes: %.1f us; the console's refresh pass: %.1f us; ratio %.2f\n", kNodes,
                snapshot, refresh, snapshot / refresh);
  if (idleKey > 0)
    std::printf(
        "two keys through the loop: %.1f us with no alarm command, %.1f us with 4 hanging; ratio %.2f\n",
        idleKey, busyKey, busyKey / idleKey);
  benchmark::Shutdown();
  // The ratios are for reading: unlike a goal check, they do not affect the exit code.
  return 0;
}
