// What the console's MQTT link publishes after a refresh pass, made from the records that
// pass has just read instead of a second reading of NODEINFO.DAT: the Snapshot a reader
// would take of the file as the pass left it.
#pragma once

#include <optional>
#include <vector>

#include "MVFILE/record_types.h"
#include "MVMON/status/status_snapshot.h"

namespace console {
struct Console;
}

namespace mvmon {

// False when the last pass could not open the file: there is nothing new to publish. A
// record the pass found locked is unreadable, as it is to a reader; one past the file's
// last whole record is missing, as the console shows it.
bool PassSnapshot(const console::Console& con, Snapshot& out);

// What the link's last snapshot was made from.
struct PassSeen {
  bool any = false;
  RecordState systemState = RecordState::kOk;
  std::optional<mvfile::RecordBytes> systemRecord;
  std::vector<NodeState> nodes;  // as PassSnapshot made them
  NodeState scratch;             // reused, so that a comparison allocates nothing
};
// True when the last pass left the system record and every node as `seen` holds them: a
// snapshot of it would be the last one again.
bool PassUnchanged(const console::Console& con, PassSeen& seen);
// Keeps what `snapshot`, just made by PassSnapshot, was made from.
void NoteSnapshot(const console::Console& con, const Snapshot& snapshot, PassSeen& seen);

}  // namespace mvmon
