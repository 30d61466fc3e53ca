// What the console does with the alarms a node raises in a refresh pass (the node model
// decides when each is raised, node_model.h): the MVMON.LOG lines, the alarm start times the
// main loop sounds, and the occasions for the pass's report.
#pragma once

#include <vector>

#include "MVFILE/node_model.h"

namespace console {
struct Console;
}

namespace mvfile {

// The log lines and start times of the alarms node n raised, added to raised in order. The
// bad caller's line is the node control's, written once the caller is logged off.
void ReportAlarms(console::Console& con, int n, AlarmSet alarms, std::vector<RaisedAlarm>& raised);

}  // namespace mvfile
