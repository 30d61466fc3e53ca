// Hostile NODEINFO.DAT contents: every record decodes without reading outside its bytes,
// encoding what was decoded gives the same bytes back, and a refresh pass over a file of
// those bytes finishes.
#include <stdlib.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <vector>

#include "MVFILE/node_model.h"
#include "MVFILE/node_record.h"
#include "MVFILE/refresh.h"
#include "MVMON/redraw.h"
#include "common/format.h"
#include "console/console.h"
#include "platform/virtual.h"
#include "scratch_dir.h"

namespace {

constexpr int kMaxNodes = 6;

// The console and its scratch folder, built once and reused for every input. Members are destroyed
// in reverse order, so con goes before the platform it was built on, and the folder goes last.
struct Board {
  Board() {
    vm = platform::MakeVirtualMachine(dir);
    vm.terminal->endWhenEmpty = false;
    con = std::make_unique<console::Console>(*vm.platform);
    con->settings.nodeInfoPath = "C:\\NODEINFO.DAT";
    con->settings.bbsDir = "C:\\";
    // Padded to 25, the width that callerName is held to after the refresh.
    con->settings.vipCallers = {common::Pad("A", 25)};
    con->settings.badCallers = {common::Pad("B", 25)};
    con->settings.securityAlarms = {common::Pad("C", 25)};
  }
  ScratchDir scratch;
  const std::string& dir = scratch.path;
  platform::VirtualMachine vm;
  std::unique_ptr<console::Console> con;
};

void CheckCodec(const std::uint8_t* data, std::size_t size) {
  for (std::size_t at = 0; at < size; at += mvfile::kNodeRecordLength) {
    mvfile::RecordBytes r = mvfile::BlankRecord();
    // A short last piece overwrites only the start of the blank record, so the copy never reads
    // past the input.
    std::copy_n(data + at, std::min<std::size_t>(mvfile::kNodeRecordLength, size - at), r.begin());
    const mvfile::RecordBytes before = r;
    const mvfile::NodeRecord node = mvfile::DecodeNodeRecord(r);
    mvfile::EncodeNodeRecord(node, r);
    const mvfile::SystemRecord sys = mvfile::DecodeSystemRecord(r);
    mvfile::EncodeSystemRecord(sys, r);
    // Both encoders write into the record that was decoded, so bytes neither of them touches stay
    // equal; a mismatch means an encoder changed a byte.
    if (r != before) std::abort();
    (void)mvfile::StampDateText(node.dueOffStamp.day);
    (void)mvfile::StampTimeText(node.dueOffStamp.seconds);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  CheckCodec(data, size);
  static Board board;
  {
    // The inner scope closes the stream, so the bytes are on file before the refresh reads them;
    // truncation drops what a longer earlier input left.
    std::ofstream out(board.dir + "/NODEINFO.DAT", std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  console::Console& con = *board.con;
  // The node count comes from the input too, so a file shorter than MAXNODE records is met.
  con.settings.maxNode = 1 + (size > 0 ? data[0] % kMaxNodes : 0);
  // The board outlives each input, so the nodes are created anew once maxNode is set; the loop
  // below indexes them from 1 to maxNode.
  con.nodes.Create(con.settings.maxNode);
  con.state.SystemDownState =
      size > 1 && (data[1] & 1) ? console::SystemDown::kRequested : console::SystemDown::kNormal;
  mvmon::RefreshNodes(con);
  mvmon::RefreshNodes(con);  // a second pass meets the marks of the first
  for (int n = 1; n <= con.settings.maxNode; ++n)
    if (con.nodes[n].callerName.size() != 25 || con.nodes[n].statusText.size() != 4) std::abort();
  // Removed so that log text does not pile up from one input to the next.
  std::filesystem::remove(board.dir + "/MVMON.LOG");
  return 0;
}

std::vector<std::vector<std::uint8_t>> MvFuzzSeeds() {
  std::vector<std::vector<std::uint8_t>> seeds;
  std::vector<std::uint8_t> file(3 * mvfile::kNodeRecordLength, 0);
  // Stored as a copy, so the changes to file below leave this all-zero seed alone.
  seeds.push_back(file);
  mvfile::NodeRecord caller;
  caller.statusCode = mvfile::kStatusLoggedOn;
  caller.callerName = "B";
  caller.secLevel = "C";
  caller.flags[mvfile::kFlagPagingSysop] = true;
  caller.chatWith = 2;
  mvfile::RecordSpan second(file.data() + mvfile::kNodeRecordLength, mvfile::kNodeRecordLength);
  mvfile::EncodeNodeRecord(caller, second);
  // Only the status changes: the third record keeps the name, paging flag and chat partner of the
  // second.
  caller.statusCode = mvfile::kStatusUp;
  mvfile::RecordSpan third(file.data() + 2 * mvfile::kNodeRecordLength, mvfile::kNodeRecordLength);
  mvfile::EncodeNodeRecord(caller, third);
  // The first byte sets the node count: 1 + 2 % 6 = 3.
  file[0] = 2;
  seeds.push_back(file);
  // A space is 32, so this seed also asks for 1 + 32 % 6 = 3 nodes, from a file of only two
  // records.
  seeds.emplace_back(mvfile::kNodeRecordLength * 2, ' ');
  return seeds;
}
