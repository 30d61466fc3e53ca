// MVMON.LOG: one dated line per notable event, in the program directory.
#pragma once

#include <string_view>

namespace console {

struct Console;

// Appends "mm-dd-yyyy hh:mm:ss message" (CR LF), after a creation line when the log is new.
// Control bytes of the message are dropped. An entry is written whole or not at all; a log
// that cannot be written is said once on row 1.
void WriteLogLine(Console& con, std::string_view message);

// A failure the sysop must see, over row 1 until the next key.
void ShowNotice(Console& con, std::string_view message);
// The same, and in the log.
void ShowAndLog(Console& con, std::string_view message);

}  // namespace console
