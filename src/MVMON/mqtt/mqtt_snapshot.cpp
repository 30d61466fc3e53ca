#include "MVMON/mqtt/mqtt_snapshot.h"

#include "console/console.h"

namespace mvmon {
namespace {

RecordState SystemState(const mvfile::NodeFileState& file) {
  if (file.nodesInFile < 0) return RecordState::kMissing;  // not even the system record is whole
  return file.systemRefusedPasses > 0 ? RecordState::kUnreadable : RecordState::kOk;
}

}  // namespace

bool PassSnapshot(const console::Console& con, Snapshot& out) {
  const mvfile::NodeFileState& file = con.nodes.file;
  if (file.openError != 0) return false;
  out = Snapshot{};
  out.taken = con.pf.clock().Read();
  out.utcOffset = LocalUtcOffset(out.taken.date, out.taken.seconds);
  out.systemState = SystemState(file);
  // A reader decodes a record past the end as the blanks it reads as.
  if (out.systemState != RecordState::kUnreadable)
    out.system = mvfile::DecodeSystemRecord(out.systemState == RecordState::kOk
                                                ? file.systemRecord.value_or(mvfile::BlankRecord())
                                                : mvfile::BlankRecord());
  out.nodes.resize(static_cast<std::size_t>(std::max(con.settings.maxNode, 0)));
  for (std::size_t i = 0; i < out.nodes.size(); ++i) {
    const int n = static_cast<int>(i) + 1;
    NodeState& node = out.nodes[i];
    // A record the pass found locked is unreadable, as it is to a reader, who keeps its last
    // values; a node not in the table yet was not read by the pass.
    if (n <= con.nodes.MaxNode() && con.nodes[n].model.state != RecordState::kUnreadable)
      node = con.nodes[n].model;
    else
      node.state = RecordState::kUnreadable;
    node.number = n;
  }
  return true;
}

}  // namespace mvmon
