// MVMON.LOG: one dated line per notable event, in the program directory.
#pragma once

#include <string_view>

namespace console {

struct Console;

// Appends "mm-dd-yyyy hh:mm:ss message" (CR LF), after a creation line when the log is new.
// Reports nothing: a log that cannot be written is skipped.
void WriteLogLine(Console& con, std::string_view message);

}  // namespace console
