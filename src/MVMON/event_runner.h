// Scheduled events from MVMON.CFG: once a minute the due ones run, the date of each run is
// written back into the EVENT line, and the start of the next one is kept for the frame.
#pragma once

#include <string>
#include <string_view>

#include "MVINIT/config_file.h"
#include "MVINIT/settings.h"

namespace console {
struct Console;
}

namespace mvmon {

using mvinit::kConfigBackupFile;
using mvinit::kConfigWorkFile;

// Whether the event is due today by its frequency, days and last run.
bool DueByDate(const mvinit::Event& e, std::string_view today);

// Runs every event due now, sets NextEventText; true when one ran.
bool RunDueEvents(console::Console& con);
// The start of the first event still to run today, into NextEventText ("" for none).
void NoteNextEvent(console::Console& con);

// The whole of MVMON.CFG, each line ended by CR LF, with the last-ran columns of the event's
// EVENT line set to date: the line at its line number, or, when the file was edited since
// it was read, the first line that holds the same event (its line number is then updated).
// found is false, and no line changed, when no line holds it.
std::string StampEventLine(std::string_view text, mvinit::Event& e, std::string_view date, bool& found);

}  // namespace mvmon
