// The refresh cycle: one pass over NODEINFO.DAT that turns the system record and every node
// record into the display texts of SystemStats and NodeTable, derives hung and paging
// nodes, raises alarms, keeps pending down requests alive and notices a completed
// bring-down of the whole system.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "MVFILE/node_record.h"

namespace console {
struct Console;
}

namespace mvfile {

// Node records as they stand in the file without reading them again: the console has just
// written them (or found them already as wanted) under their locks. Entry n is node n's
// record; they stand only until the console writes a record again (writes says when).
struct KnownRecords {
  std::vector<std::optional<RecordBytes>> byNode;
  std::uint64_t writes = 0;  // NodeFileState::recordWrites when they were taken
};

// A pass given known records takes theirs in place of locking and reading them.
void RefreshNodeInfo(console::Console& con, const KnownRecords* known = nullptr);

// The last node the BBS's file holds a whole record for now, at most MAXNODE: the nodes a
// request for every node goes to. When the file cannot be seen, what the last pass found
// (MAXNODE before any pass).
int LastNodeInFile(console::Console& con);

// Shown forms of a stored stamp: the date as mm-dd-yyyy, blank when the day number is out
// of range; the time as hh:mm, "INVLD" outside 0..86400.
std::string StampDateText(int storedDay);
std::string StampTimeText(std::int32_t seconds);

}  // namespace mvfile
