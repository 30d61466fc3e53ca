// Node control: the node flags the console writes into NODEINFO.DAT, the log-off of a
// caller, and the down-request files MVMDN.<node> that hold a node down.
#pragma once

#include <string>
#include <vector>

#include "MVFILE/node_record.h"
#include "MVINIT/settings.h"

namespace console {
struct Console;
}

namespace mvfile {
struct UpdateBudget;
struct PassReport;
}  // namespace mvfile

namespace mvmon {

inline constexpr int kDeleteAttempts = 11;

// Stores value in the node's flag and writes that one bit into the node's record, changed
// in the record as read under the record's lock, so flags the BBS changed meanwhile stay.
// A budget, when given, bounds the wait of a whole run of writes (see UpdateBudget).
// Returns 0, or the DOS error of the write that failed.
int SetNodeFlag(console::Console& con, int flag, int value, int node, mvfile::UpdateBudget* budget = nullptr);
using mvfile::FlagChange;
// The load or exit settings (printer, page, bell, keyboard: flags 2-5) as flag changes:
// setting 0 leaves the flag; -1 sets it; anything else clears it (UP*/DN* settings).
std::vector<FlagChange> ToggleChanges(const mvinit::Toggles& toggles);
// The flag changes of one moment (start, exit) on every node, in the table and in one
// locked read-modify-write of each node's record; the budget bounds the wait of the run.
void SetFlagsOnEveryNode(console::Console& con, const std::vector<FlagChange>& changes,
                         mvfile::UpdateBudget& budget);
// The down protocol of one node. Flag 9 (Next Down) and the down-request file MVMDN.<node>
// hold the node down, flag 10 (Logoff Caller) ends the caller's call first, and DownRequest
// keeps what was asked so the refresh sets the flags again while the file stands. Each call
// does nothing for a node outside 1..MAXNODE, and returns 0 or the DOS error of the first
// write (record or down file) that failed; the others are still made.
//
// Flag 10 on, DownRequest -2 (kLogoffNow).
int LogOffCaller(console::Console& con, int node);
// Flag 9 on, the down file, DownRequest -1 (kDownAfterLogoff).
int NodeDownAfterLogoff(console::Console& con, int node);
// Flag 9 on, the caller logged off, the down file.
int NodeDownNow(console::Console& con, int node);
// Down now with the reboot mark in the down file, DownRequest -3 (kDownAndReboot).
int NodeDownAndReboot(console::Console& con, int node);
// The down file deleted, flags 9 and 10 off, DownRequest 0.
int NodeUp(console::Console& con, int node);
// SetNodeFlag, with flag 9's down file made (value not 0) or deleted (0) first.
int SetFlagWithDownFile(console::Console& con, int flag, int value, int node);

// What a refresh pass leaves to node control, carried out after it: a page flag left on a node
// waiting for calls is cleared; each pending down request is kept asserted while its file
// stands, and a bad caller's log-off while the caller stays on line; each bad caller the pass
// raised is logged off ("... Autologged off"), and a down request for a bad caller who left
// ends.
void CarryOutPass(console::Console& con, const mvfile::PassReport& report);

// BBS directory + "MVMDN." + node number without leading zeros.
std::string DownFilePath(const console::Console& con, int node);
bool DownFileExists(console::Console& con, int node);
// Creates the file or cuts an existing one to length 0. Nothing is shown; returns 0 or the
// DOS error.
int CreateDownFile(console::Console& con, int node);
// Writes one blank at the file's first byte: the loader reboots the node. 0 or the error.
int MarkReboot(console::Console& con, int node);
// Deletes the file when it exists, with up to 11 attempts; then gives up, with the error
// of the last attempt.
int DeleteDownFile(console::Console& con, int node);

}  // namespace mvmon
