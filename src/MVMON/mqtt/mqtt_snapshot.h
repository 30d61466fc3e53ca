// What the console's MQTT link publishes after a refresh pass, made from the records that
// pass has just read instead of a second reading of NODEINFO.DAT: the Snapshot a reader
// would take of the file as the pass left it.
#pragma once

#include "MVMON/status/status_snapshot.h"

namespace console {
struct Console;
}

namespace mvmon {

// False when the last pass could not open the file: there is nothing new to publish. A
// record the pass found locked is unreadable, as it is to a reader; one past the file's
// last whole record is missing, as the console shows it.
bool PassSnapshot(const console::Console& con, Snapshot& out);

}  // namespace mvmon
