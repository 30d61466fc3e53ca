// The snapshot as a plain table for people and simple scripts: one line a node, then the
// system totals under their names. UTF-8, one line ending with LF each. The table fits 80
// columns, the node list's columns as the console shows them; the wide one has every field,
// the flags by name.
#pragma once

#include <string>

#include "MVMON/status/status_snapshot.h"

namespace mvmon {

std::string SnapshotTable(const Snapshot& snapshot, bool wide = false);

}  // namespace mvmon
