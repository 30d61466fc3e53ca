// The live refresh pass as the console runs it: once a second, with its real periodic work
// before every node (the clock, the tunes, the saver), at 16, 64 and 254 nodes, against the
// floor in the same minute: open, then lock, read and unlock each record, close. They take
// turns, one pass a second, each the first thing after a sleep to the next second as in the
// console, so each meets caches cooled as far as the machine lets them and neither runs in
// the cache the other warmed. Prints the medians and their ratio; exits non-zero over 1.2.
#include <stdlib.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "MVFILE/node_record.h"
#include "MVFILE/refresh.h"
#include "MVMON/periodic.h"
#include "MVMON/redraw.h"
#include "common/dates.h"
#include "console/console.h"
#include "platform/virtual.h"

namespace {

constexpr double kGoal = 1.2;
constexpr int kPasses = 15;  // of each: the machine is shared, its load comes and goes

// Today's day number on the machine's clock, which the passes run on.
int Today() {
  const time_t now = time(nullptr);
  tm local{};
  localtime_r(&now, &local);
  return common::DateToDay(common::DateText({local.tm_year + 1900, local.tm_mon + 1, local.tm_mday}));
}

struct Board {
  explicit Board(int nodes) : nodes(nodes) {
    std::string tmpl = (std::filesystem::temp_directory_path() / "mvbench-XXXXXX").string();
    if (!mkdtemp(tmpl.data())) std::abort();
    dir = tmpl;
    WriteNodeFile();
    vm = platform::MakeVirtualMachine(dir);
    con = std::make_unique<console::Console>(*vm.platform);
    con->settings.maxNode = nodes;
    con->settings.refresh = 1;
    con->settings.nodeInfoPath = "C:\\NODEINFO.DAT";
    con->settings.bbsDir = "C:\\";
    con->settings.vipCallers = {"NOBODY ON THE LIST"};
    con->settings.badCallers = {"NOBODY ON THE LIST"};
    con->nodes.Create(nodes);
    con->state.firstRefreshDone = true;
    console::Console& c = *con;
    con->upCalls.periodicTasks = [&c] { mvmon::PeriodicTasks(c, mvmon::TasksCaller::kRefresh); };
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
    for (int n = 1; n <= nodes; ++n) {
      mvfile::RecordBytes r{};
      mvfile::NodeRecord node;
      node.statusCode = n % 5 == 0 ? mvfile::kStatusUp : n % 7 == 0 ? 2 : mvfile::kStatusLoggedOn;
      node.callerName = "CALLER @NUMBER " + std::to_string(n);
      node.callerExtra = "Somewhere, Earth";
      node.secLevel = "NORMAL";
      node.activityDesc = "Reading messages in the general area";
      node.speed = 2400 * (n % 24);
      node.chatWith = n % 11 == 0 ? n - 1 : 0;
      node.stamp1 = node.stamp2 = {mvfile::StoredDay(Today() - 1), 7200};
      node.dueOffStamp = {mvfile::StoredDay(Today() + 1), 7200};
      node.totalCalls = 1000 * n;
      mvfile::EncodeNodeRecord(node, r);
      out.write(reinterpret_cast<const char*>(r.data()), r.size());
    }
  }

  int nodes;
  std::string dir;
  platform::VirtualMachine vm;
  std::unique_ptr<console::Console> con;
};

double Seconds(std::chrono::steady_clock::time_point a, std::chrono::steady_clock::time_point b) {
  return std::chrono::duration<double>(b - a).count();
}

// The virtual clock shows the time of day, so the pass's clock work is that of a real second.
void SetClockToNow(platform::VirtualClock& clock) {
  timespec ts{};
  clock_gettime(CLOCK_REALTIME, &ts);
  tm local{};
  localtime_r(&ts.tv_sec, &local);
  clock.Set({local.tm_year + 1900, local.tm_mon + 1, local.tm_mday},
            local.tm_hour * 3600.0 + local.tm_min * 60 + local.tm_sec + ts.tv_nsec / 1e9);
}

void SleepToNextSecond() {
  timespec ts{};
  clock_gettime(CLOCK_REALTIME, &ts);
  std::this_thread::sleep_for(std::chrono::nanoseconds(1'000'000'000 - ts.tv_nsec + 2'000'000));
}

double FloorPass(console::Console& con, int nodes) {
  platform::DosFiles& files = con.pf.files();
  mvfile::RecordBytes record{};
  const auto t0 = std::chrono::steady_clock::now();
  int handle = -1;
  files.Open(con.settings.nodeInfoPath, platform::Access::kReadWrite, platform::Share::kDenyNone, handle);
  for (int r = 1; r <= nodes + 1; ++r) {
    const std::int64_t offset = static_cast<std::int64_t>(r - 1) * mvfile::kNodeRecordLength;
    std::size_t got = 0;
    files.Lock(handle, offset, mvfile::kNodeRecordLength);
    files.ReadAt(handle, offset, record, got);
    files.Unlock(handle, offset, mvfile::kNodeRecordLength);
  }
  files.Close(handle);
  return Seconds(t0, std::chrono::steady_clock::now());
}

// Timed around the pass as the console makes it, after the loop's own work of the second.
double LivePass(Board& b) {
  SetClockToNow(*b.vm.clock);
  b.con->state.LastRefreshTime = b.vm.clock->SecondsSinceMidnight();
  mvmon::PeriodicTasks(*b.con, mvmon::TasksCaller::kMainLoop);
  const auto t0 = std::chrono::steady_clock::now();
  mvmon::RefreshNodes(*b.con);
  return Seconds(t0, std::chrono::steady_clock::now());
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

}  // namespace

int main() {
  int over = 0;
  for (const int nodes : {16, 64, 254}) {
    Board b(nodes);
    std::vector<double> live, floor;
    for (int i = 0; i < 2 * kPasses; ++i) {
      SleepToNextSecond();
      if (i % 2)
        floor.push_back(FloorPass(*b.con, nodes));
      else
        live.push_back(LivePass(b));
    }
    const double ratio = Median(live) / Median(floor);
    std::printf(
        "live refresh pass at 1 Hz, %d nodes: %.0f us median; floor lock/read/unlock %.0f us; ratio %.2f "
        "(goal %.2f)\n",
        nodes, Median(live) * 1e6, Median(floor) * 1e6, ratio, kGoal);
    over += ratio > kGoal;
  }
  return over ? 1 : 0;
}
