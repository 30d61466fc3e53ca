// The console's answer time to a key while its MQTT broker is away, against the same
// console without --mqtt, in one run: the real main loop on the system clock, REFRESH 1,
// keys (Down, Up) every 20-80 ms. "refused": nothing listens on the broker's port, so every
// retry is refused at once; "silent": the broker's address never answers, so each connect
// hangs until it times out. The key's answer runs from its arrival to the first screen
// update after the loop took it. A key that waited for the network would take a second or
// more; the goal is that no key takes longer than kLongestAnswer, and the p50 stays within
// 2 times the one without MQTT (the p99 is a key that lands on a refresh pass, which with
// MQTT also builds the JSON).
#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "MVFILE/refresh.h"
#include "MVMON/mqtt/mqtt_link.h"
#include "MVMON/mqtt/mqtt_publish.h"
#include "MVMON/status/status_setup.h"
#include "console/console.h"
#include "key_answer_rig.h"
#include "platform/virtual.h"

namespace {

// The MQTT module beside this program, as MVMON --mqtt loads it.
const mvmon::MqttModule& MqttModule() {
  std::string error;
  const mvmon::MqttModule* module = mvmon::MqttModule::Load(error);
  if (!module) throw std::runtime_error(error);
  return *module;
}

namespace fs = std::filesystem;

constexpr int kKeys = 200;
constexpr double kWarmUp = 3.0;
constexpr double kLongestAnswer = 0.05;  // seconds

std::string MakeBoard(int nodes = 16) {
  return bench::MakeBoard("mvmqttbench", nodes);
}

// A loopback port nobody listens on.
int ClosedPort() {
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof a;
  if (bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 ||
      getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len) != 0)
    std::abort();
  close(fd);
  return ntohs(a.sin_port);
}

std::vector<double> AnswerTimes(const std::string& dir, const std::string& url) {
  return bench::AnswerTimes(dir, kKeys, kWarmUp, 7, [&url](console::Console& con) -> std::shared_ptr<void> {
    if (url.empty()) return nullptr;
    mvmon::MqttOptions o;
    std::string error;
    if (!mvmon::ParseMqttUrl(url, o, error)) std::abort();
    o.enabled = true;
    o.prefix = "mvmon/bench";
    auto link = std::make_shared<mvmon::MqttLink>(MqttModule(), o, con);
    con.mqtt = link.get();
    return link;
  });
}

void BM_KeyAnswerWhileTheBrokerIsAway(benchmark::State& state) {
  for (auto _ : state) {
    const std::string dir = MakeBoard();
    const std::vector<double> plain = AnswerTimes(dir, "");
    const std::vector<double> refused = AnswerTimes(dir, "mqtt://127.0.0.1:" + std::to_string(ClosedPort()));
    // TEST-NET-1: never routed, so the connect waits for its timeout.
    const std::vector<double> silent = AnswerTimes(dir, "mqtt://192.0.2.1:1883");
    std::error_code ec;
    fs::remove_all(dir, ec);
    const double p50 = bench::Percentile(plain, 0.5), p99 = bench::Percentile(plain, 0.99);
    for (const auto& [name, times] : {std::pair{"refused", &refused}, std::pair{"silent", &silent}}) {
      const double q50 = bench::Percentile(*times, 0.5), q99 = bench::Percentile(*times, 0.99);
      state.counters[std::string(name) + "_p50_us"] = q50 * 1e6;
      state.counters[std::string(name) + "_p99_us"] = q99 * 1e6;
      state.counters[std::string(name) + "_ratio_p99"] = q99 / p99;
      std::printf(
          "key answer, %d keys: without MQTT p50 %.0f us p99 %.0f us; broker %s p50 %.0f us p99 %.0f us"
          " (max %.0f us, goal <= %.0f us); ratios %.2f / %.2f (p50 goal <= 2)\n",
          kKeys, p50 * 1e6, p99 * 1e6, name, q50 * 1e6, q99 * 1e6, times->back() * 1e6, kLongestAnswer * 1e6,
          q50 / p50, q99 / p99);
      if (q50 / p50 > 2 || times->back() > kLongestAnswer) state.SkipWithError("a key waits for the broker");
    }
  }
}
BENCHMARK(BM_KeyAnswerWhileTheBrokerIsAway)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// What --watch --mqtt does each second on a board of 250 nodes: a reading of NODEINFO.DAT,
// the change events and the JSON of every node, with the broker away (the messages are
// kept, not sent). The console's link takes the records its refresh pass read instead.
void BM_PublishPass(benchmark::State& state) {
  const std::string dir = MakeBoard(250);
  platform::DriveMap drives;
  drives.roots['C'] = dir;
  platform::DosFiles files(drives);
  files.ChangeDir(dir);
  const platform::SystemClock clock;
  mvinit::Settings settings;
  std::string message;
  if (mvmon::LoadReaderSettings(mvmon::RealHost(files, clock), dir + "/MVMON.CFG", settings, message) != 0)
    std::abort();
  mvmon::MqttOptions o;
  std::string error;
  if (!mvmon::ParseMqttUrl("mqtt://127.0.0.1:" + std::to_string(ClosedPort()), o, error)) std::abort();
  o.prefix = "mvmon/bench";
  auto client = MqttModule().Connect(o, nullptr);
  mvmon::ChangeDetector detector(settings);
  mvmon::MqttPublisher publisher(*client);
  for (auto _ : state) {
    mvmon::Snapshot snapshot;
    mvmon::TakeSnapshot(mvmon::RealHost(files, clock), settings, snapshot);
    publisher.Publish(snapshot, detector.Next(snapshot));
  }
  std::error_code ec;
  fs::remove_all(dir, ec);
}
BENCHMARK(BM_PublishPass)->Unit(benchmark::kMicrosecond);

// The link's share of the console's refresh on a board of 250 nodes: the pass, then the
// link's Publish after it (the broker away, so the messages are kept, not sent), each timed.
void BM_LinkShareOfRefresh(benchmark::State& state) {
  const std::string dir = MakeBoard(250);
  platform::VirtualMachine vm = platform::MakeVirtualMachine(dir);
  console::Console con(*vm.platform);
  std::string message;
  if (mvmon::LoadReaderSettings(mvmon::PlatformHost(*vm.platform), dir + "/MVMON.CFG", con.settings,
                                message) != 0)
    std::abort();
  con.nodes.Create(con.settings.maxNode);
  con.state.firstRefreshDone = true;
  mvmon::MqttOptions o;
  std::string error;
  if (!mvmon::ParseMqttUrl("mqtt://127.0.0.1:" + std::to_string(ClosedPort()), o, error)) std::abort();
  o.enabled = true;
  o.prefix = "mvmon/bench";
  mvmon::MqttLink link(MqttModule(), o, con);
  double pass = 0, share = 0;
  for (auto _ : state) {
    const double t0 = bench::Monotonic();
    const mvfile::PassReport report = mvfile::RefreshNodeInfo(con);
    const double t1 = bench::Monotonic();
    link.Publish(con, report);
    const double t2 = bench::Monotonic();
    pass += t1 - t0;
    share += t2 - t1;
    state.SetIterationTime(t2 - t1);
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["pass_us"] = pass / n * 1e6;
  state.counters["link_us"] = share / n * 1e6;
  state.counters["link_share"] = share / (pass + share);
  std::error_code ec;
  fs::remove_all(dir, ec);
}
BENCHMARK(BM_LinkShareOfRefresh)->Unit(benchmark::kMicrosecond)->UseManualTime();

}  // namespace

BENCHMARK_MAIN();
