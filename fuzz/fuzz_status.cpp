// Hostile NODEINFO.DAT contents for the readers of --status and --watch: the snapshot, its
// JSON (which must always be valid UTF-8), its table and the change events of two readings
// finish on any bytes.
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <vector>

#include "MVFILE/node_record.h"
#include "MVMON/status/status_events.h"
#include "MVMON/status/status_json.h"
#include "MVMON/status/status_snapshot.h"
#include "MVMON/status/status_table.h"
#include "common/format.h"
#include "platform/files.h"
#include "scratch_dir.h"

namespace {

constexpr int kMaxNodes = 6;

void Write(const std::string& path, const std::uint8_t* data, std::size_t size) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static ScratchDir dir("mvfuzz-status");
  static platform::DosFiles files;
  static const platform::VirtualClock clock;
  mvinit::Settings s;
  s.nodeInfoPath = dir.path + "/NODEINFO.DAT";
  s.maxNode = 1 + (size > 0 ? data[0] % kMaxNodes : 0);
  s.vipCallers = {common::Pad("A", 25)};
  s.badCallers = {common::Pad("B", 25)};
  s.securityAlarms = {common::Pad("C", 25)};
  mvmon::ChangeDetector detector(s);
  // Two readings: the whole input, then the input without its first record, so that every
  // kind of change between two records is met.
  for (const std::size_t skip : {std::size_t{0}, std::min<std::size_t>(size, mvfile::kNodeRecordLength)}) {
    Write(s.nodeInfoPath, data + skip, size - skip);
    mvmon::Snapshot snapshot;
    if (mvmon::TakeSnapshot(mvmon::RealHost(files, clock), s, snapshot) != 0) std::abort();
    if (snapshot.nodes.size() != static_cast<std::size_t>(s.maxNode)) std::abort();
    (void)mvmon::SnapshotJson(snapshot).dump();  // throws on text that is not UTF-8
    (void)mvmon::SnapshotTable(snapshot);
    (void)mvmon::SnapshotTable(snapshot, true);
    for (const mvmon::ChangeEvent& e : detector.Next(snapshot)) (void)mvmon::EventJson(e).dump();
  }
  return 0;
}

std::vector<std::vector<std::uint8_t>> MvFuzzSeeds() {
  std::vector<std::vector<std::uint8_t>> seeds;
  std::vector<std::uint8_t> file(4 * mvfile::kNodeRecordLength, 0);
  mvfile::NodeRecord caller;
  caller.statusCode = mvfile::kStatusLoggedOn;
  caller.callerName = "B\x82\xC9";
  caller.secLevel = "C";
  caller.flags[mvfile::kFlagPagingSysop] = true;
  caller.chatWith = 3;
  for (int r = 1; r <= 3; ++r) {
    mvfile::RecordSpan rec(file.data() + r * mvfile::kNodeRecordLength, mvfile::kNodeRecordLength);
    mvfile::EncodeNodeRecord(caller, rec);
    caller.statusCode = r == 1 ? mvfile::kStatusUp : 0;
  }
  file[0] = 3;
  seeds.push_back(file);
  seeds.emplace_back(mvfile::kNodeRecordLength * 3, ' ');
  seeds.emplace_back(100, 0xFF);
  return seeds;
}
