// The snapshot as a plain table for people and simple scripts: one line a node, then the
// system totals. UTF-8, one line ending with LF each.
#pragma once

#include <string>

#include "MVMON/status_snapshot.h"

namespace mvmon {

std::string SnapshotTable(const Snapshot& snapshot);

}  // namespace mvmon
