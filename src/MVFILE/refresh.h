// The refresh cycle: one pass over NODEINFO.DAT that turns the system record and every node
// record into the node model and the display texts of SystemStats and NodeTable, raises the
// alarms and notices a completed bring-down of the whole system. What the pass leaves to be
// done to the nodes (a bad caller to log off, a down request to keep asserted) is the node
// control's, which carries it out after the pass.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "MVFILE/node_record.h"
#include "MVFILE/node_state.h"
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

// What a pass found: the alarms it raised (logged, their start times set; the node control
// logs a bad caller off), whether a bring-down of the whole system ended in it, and whether
// the writes it was given could be made.
struct PassReport {
  std::vector<RaisedAlarm> alarms;  // in the order raised
  bool systemDown = false;          // every node reports DOWN now, as a bring-down asked
  bool written = true;              // false when writes were asked and none could be made
};

// One pass over the file. Given writes, each record is handled as read (its alarms raised:
// a caller paging the sysop before the page flag is cleared), then changed and written under
// the same lock and shown as written, with one sync at the end. written is false when writes
// were asked and none could be made (the file could not be opened, or only for reading). A
// pass asked for while one runs does nothing.
PassReport RefreshNodeInfo(console::Console& con, PassWrites* writes = nullptr);

// The last node the BBS's file holds a whole record for now, at most MAXNODE: the nodes a
// request for every node goes to. When the file cannot be seen, what the last pass found
// (MAXNODE before any pass).
int LastNodeInFile(console::Console& con);

}  // namespace mvfile
