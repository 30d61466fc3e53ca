#include "MVMON/mqtt/mqtt_snapshot.h"

#include "console/console.h"

namespace mvmon {
namespace {

RecordState SystemState(const mvfile::NodeFileState& file) {
  if (file.nodesInFile < 0) return RecordState::kMissing;  // not even the system record is whole
  return file.systemRefusedPasses > 0 ? RecordState::kUnreadable : RecordState::kOk;
}

void PassNode(const console::Console& con, const platform::Now& now, NodeState& node) {
  if (node.number > con.nodes.MaxNode()) {
    node.state = RecordState::kUnreadable;  // not in the table yet: the pass did not read it
    return;
  }
  const mvfile::NodeEntry& entry = con.nodes[node.number];
  if (entry.absent) {
    node.state = RecordState::kMissing;
    return;
  }
  if (entry.stale || !entry.textsFrom) {
    node.state = RecordState::kUnreadable;
    return;
  }
  node.record = mvfile::DecodeNodeRecord(*entry.textsFrom);
  // The flags the console itself wrote after the read (a bad caller logged off, a down
  // request kept up) are in the file now.
  for (int f = 1; f <= mvfile::kNodeFlagCount; ++f)
    node.record.flags[static_cast<std::size_t>(f)] = entry.flag[static_cast<std::size_t>(f)] != 0;
  DeriveNode(node, con.settings, now);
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
    out.nodes[i].number = static_cast<int>(i) + 1;
    PassNode(con, out.taken, out.nodes[i]);
  }
  MirrorChats(out.nodes);
  return true;
}

}  // namespace mvmon
