// The refresh cycle: one pass over NODEINFO.DAT that turns the system record and every node
// record into the display texts of SystemStats and NodeTable, derives hung and paging
// nodes, raises alarms, keeps pending down requests alive and notices a completed
// bring-down of the whole system.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "MVFILE/node_record.h"
#include "MVFILE/shared_io.h"

namespace console {
struct Console;
}

namespace mvfile {

// Flags every node's record gets as the first pass of a run reads it (the on-load settings),
// waiting for the records' locks within the budget.
struct PassWrites {
  std::vector<FlagChange> changes;
  UpdateBudget budget;
};

// One pass over the file. Given writes, each record is handled as read (its alarms raised:
// a caller paging the sysop before the page flag is cleared), then changed and written under
// the same lock and shown as written, with one sync at the end. Returns false when writes
// were asked and none could be made (the file could not be opened, or only for reading).
bool RefreshNodeInfo(console::Console& con, PassWrites* writes = nullptr);

// The last node the BBS's file holds a whole record for now, at most MAXNODE: the nodes a
// request for every node goes to. When the file cannot be seen, what the last pass found
// (MAXNODE before any pass).
int LastNodeInFile(console::Console& con);

// Shown forms of a stored stamp: the date as mm-dd-yyyy, blank when the day number is out
// of range; the time as hh:mm, "INVLD" outside 0..86400.
std::string StampDateText(int storedDay);
std::string StampTimeText(std::int32_t seconds);

}  // namespace mvfile
