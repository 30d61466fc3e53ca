// One refresh pass over 254 nodes against a bare loop of the same lock, read and unlock calls
// on the same file, in the same run. Prints the pass time and the ratio of the two; the pass
// should stay within 1.5 times the bare loop.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "MVFILE/node_record.h"
#include "MVFILE/refresh.h"
#include "common/dates.h"
#include "console/console.h"
#include "platform/virtual.h"

namespace {

constexpr int kNodes = 254;

struct Board {
  Board() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "mvbench-XXXXXX").string();
    if (!mkdtemp(tmpl.data())) std::abort();
    dir = tmpl;
    WriteNodeFile();
    vm = platform::MakeVirtualMachine(dir);
    con = std::make_unique<console::Console>(*vm.platform);
    con->settings.maxNode = kNodes;
    con->settings.nodeInfoPath = "C:\\NODEINFO.DAT";
    con->settings.bbsDir = "C:\\";
    con->settings.vipCallers = {"NOBODY ON THE LIST"};
    con->settings.badCallers = {"NOBODY ON THE LIST"};
    con->nodes.Create(kNodes);
    con->hooks.periodicTasks = [] {};
  }
  ~Board() {
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }

  // Every status, most nodes with a caller on line who is not yet due off.
  void WriteNodeFile() const {
    std::ofstream out(dir + "/NODEINFO.DAT", std::ios::binary);
    mvfile::RecordBytes sys = mvfile::BlankRecord();
    mvfile::SystemRecord s;
    s.totalCount = {123456789, 234567, 3456, 45};
    s.periodCount = {1234, 234, 34, 4};
    s.periodResetStamp = {mvfile::StoredDay(common::DateToDay("12-01-2026")), 3600};
    mvfile::EncodeSystemRecord(s, sys);
    out.write(reinterpret_cast<const char*>(sys.data()), sys.size());
    for (int n = 1; n <= kNodes; ++n) {
      mvfile::RecordBytes r{};
      mvfile::NodeRecord node;
      node.statusCode = n % 5 == 0 ? mvfile::kStatusUp : n % 7 == 0 ? 2 : mvfile::kStatusLoggedOn;
      node.callerName = "CALLER @NUMBER " + std::to_string(n);
      node.callerExtra = "Somewhere, Earth";
      node.secLevel = "NORMAL";
      node.activityDesc = "Reading messages in the general area";
      node.speed = 2400 * (n % 24);
      node.chatWith = n % 11 == 0 ? n - 1 : 0;
      node.stamp1 = node.stamp2 = {mvfile::StoredDay(common::DateToDay("12-22-2026")), 7200};
      node.dueOffStamp = {mvfile::StoredDay(common::DateToDay("12-23-2026")), 7200};
      node.totalCalls = 1000 * n;
      mvfile::EncodeNodeRecord(node, r);
      out.write(reinterpret_cast<const char*>(r.data()), r.size());
    }
  }

  std::string dir;
  platform::VirtualMachine vm;
  std::unique_ptr<console::Console> con;
};

Board& TheBoard() {
  static Board board;
  return board;
}

void BM_RefreshPass(benchmark::State& state) {
  console::Console& con = *TheBoard().con;
  for (auto _ : state) mvfile::RefreshNodeInfo(con);
  benchmark::DoNotOptimize(con.nodes[kNodes].callerName);
}

// What any pass must do at the least: open, then lock, read and unlock each record.
void BM_BareLoop(benchmark::State& state) {
  console::Console& con = *TheBoard().con;
  platform::DosFiles& files = con.pf.files();
  mvfile::RecordBytes record{};
  for (auto _ : state) {
    int handle = -1;
    files.Open(con.settings.nodeInfoPath, platform::Access::kReadWrite, platform::Share::kDenyNone, handle);
    for (int r = 1; r <= kNodes + 1; ++r) {
      const std::int64_t offset = static_cast<std::int64_t>(r - 1) * mvfile::kNodeRecordLength;
      std::size_t got = 0;
      files.Lock(handle, offset, mvfile::kNodeRecordLength);
      files.ReadAt(handle, offset, record, got);
      files.Unlock(handle, offset, mvfile::kNodeRecordLength);
    }
    files.Close(handle);
    benchmark::DoNotOptimize(record);
  }
}

BENCHMARK(BM_RefreshPass)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_BareLoop)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

// Keeps the median time of each benchmark to compare them after the run.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs)
      if (run.aggregate_name == "median") medians[run.run_name.function_name] = run.GetAdjustedRealTime();
    ConsoleReporter::ReportRuns(runs);
  }
  std::map<std::string, double> medians;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  const auto pass = reporter.medians.find("BM_RefreshPass");
  const auto bare = reporter.medians.find("BM_BareLoop");
  if (pass == reporter.medians.end() || bare == reporter.medians.end() || bare->second <= 0) return 0;
  const double ratio = pass->second / bare->second;
  std::printf(
      "refresh pass over %d nodes: %.1f us; bare lock/read/unlock loop: %.1f us; ratio %.2f (limit 1.50)\n",
      kNodes, pass->second, bare->second, ratio);
  benchmark::Shutdown();
  return ratio <= 1.5 ? 0 : 1;
}
