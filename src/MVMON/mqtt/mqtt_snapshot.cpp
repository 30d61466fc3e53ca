#include "MVMON/mqtt/mqtt_snapshot.h"

#include <algorithm>

#include "console/console.h"

namespace mvmon {
namespace {

RecordState SystemState(const mvfile::NodeFileState& file) {
  if (file.nodesInFile < 0) return RecordState::kMissing;  // not even the system record is whole
  return file.systemRefusedPasses > 0 ? RecordState::kUnreadable : RecordState::kOk;
}

// A record the pass found locked is unreadable, as it is to a reader, who keeps its last
// values; a node not in the table yet was not read by the pass.
void PassNode(const console::Console& con, int n, NodeState& node) {
  if (n <= con.nodes.MaxNode() && con.nodes[n].model.state != RecordState::kUnreadable) {
    node = con.nodes[n].model;
  } else {
    node = NodeState{};
    node.state = RecordState::kUnreadable;
  }
  node.number = n;
}

std::size_t SnapshotNodes(const console::Console& con) {
  return static_cast<std::size_t>(std::max(con.settings.maxNode, 0));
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
  out.nodes.resize(SnapshotNodes(con));
  for (std::size_t i = 0; i < out.nodes.size(); ++i) PassNode(con, static_cast<int>(i) + 1, out.nodes[i]);
  return true;
}

bool PassUnchanged(const console::Console& con, PassSeen& seen) {
  const mvfile::NodeFileState& file = con.nodes.file;
  if (!seen.any || SystemState(file) != seen.systemState || file.systemRecord != seen.systemRecord ||
      SnapshotNodes(con) != seen.nodes.size())
    return false;
  for (std::size_t i = 0; i < seen.nodes.size(); ++i) {
    const int n = static_cast<int>(i) + 1;
    const NodeState* model = n <= con.nodes.MaxNode() ? &con.nodes[n].model : nullptr;
    // Most nodes compare as they stand; the others as PassSnapshot would make them.
    if (model && model->state != RecordState::kUnreadable && model->number == n) {
      if (!(*model == seen.nodes[i])) return false;
      continue;
    }
    PassNode(con, n, seen.scratch);
    if (!(seen.scratch == seen.nodes[i])) return false;
  }
  return true;
}

void NoteSnapshot(const console::Console& con, const Snapshot& snapshot, PassSeen& seen) {
  seen.any = true;
  seen.systemState = SystemState(con.nodes.file);
  seen.systemRecord = con.nodes.file.systemRecord;
  seen.nodes = snapshot.nodes;
}

}  // namespace mvmon
