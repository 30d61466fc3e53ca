// Passes started by a change of NODEINFO.DAT instead of the REFRESH timer, and the chat view's
// file followed the same way. The platform watches the files (its wait ends on a change, and
// the console's own writes are no change); the pace of the passes is change_rules.h's. The
// REFRESH timer stays for the clock's checks and for file systems nothing can watch.
#pragma once

#include "MVFILE/change_rules.h"

namespace console {
struct Console;
}

namespace mvmon {

// Keeps the watches on the files the console shows and takes the changes its waits brought:
// the chat view follows its file at once, NODEINFO.DAT gets a pass when it is due.
void FollowFileChanges(console::Console& con);
// Seconds until the pass a change asks for; -1 when none waits.
double SecondsToChangePass(const console::Console& con);
// A pass is starting: what changed before it is read by it.
void ChangesReadByPass(console::Console& con);

}  // namespace mvmon
