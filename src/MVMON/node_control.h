// Node control: the node flags the console writes into NODEINFO.DAT, the log-off of a
// caller, and the down-request files MVMDN.<node> that hold a node down.
#pragma once

#include <string>
#include <vector>

#include "MVINIT/settings.h"

namespace console {
struct Console;
}

namespace mvfile {
struct UpdateBudget;
}

namespace mvmon {

inline constexpr int kDeleteAttempts = 11;

// Stores value in the node's flag and writes that one bit into the node's record, changed
// in the record as read under the record's lock, so flags the BBS changed meanwhile stay.
// A budget, when given, bounds the wait of a whole run of writes (see UpdateBudget).
void SetNodeFlag(console::Console& con, int flag, int value, int node,
                 mvfile::UpdateBudget* budget = nullptr);
struct FlagChange {
  int flag;
  int value;
};
// The load or exit settings (printer, page, bell, keyboard: flags 2-5) as flag changes:
// setting 0 leaves the flag; -1 sets it; anything else clears it (UP*/DN* settings).
std::vector<FlagChange> ToggleChanges(const mvinit::Toggles& toggles);
// The flag changes of one moment (start, exit) on every node, in the table and in one
// locked read-modify-write of each node's record; the budget bounds the wait of the run.
void SetFlagsOnEveryNode(console::Console& con, const std::vector<FlagChange>& changes,
                         mvfile::UpdateBudget& budget);
// Flag 10 (Logoff Caller) on, DownRequest -2.
void LogOffCaller(console::Console& con, int node);

// Zeroes the node's total calls in its record.
void ResetTotalCalls(console::Console& con, int node);
// Zeroes the four period counters of the system record and stamps the reset with now.
void ResetSystemStatistics(console::Console& con);

// BBS directory + "MVMDN." + node number without leading zeros.
std::string DownFilePath(const console::Console& con, int node);
bool DownFileExists(console::Console& con, int node);
// Creates the file or cuts an existing one to length 0. Failures are not reported.
void CreateDownFile(console::Console& con, int node);
// Writes one blank at the file's first byte: the loader reboots the node.
void MarkReboot(console::Console& con, int node);
// Deletes the file when it exists, with up to 11 attempts; then gives up silently.
void DeleteDownFile(console::Console& con, int node);

}  // namespace mvmon
