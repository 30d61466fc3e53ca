// External programs, the command shell and the node batch files: the console hands the
// machine to a command through the command processor and takes it back afterwards.
#pragma once

#include <string>

namespace console {
struct Console;
enum class Redraw : unsigned;
}  // namespace console

namespace mvmon {

inline constexpr const char* kShellHint = "Type EXIT to return to Morvane! Monitor and Control System";
inline constexpr const char* kPressKeyHint = "Press any key to return to Morvane! Monitor and Control System";

// Runs entry k of the program list (1 is "Shell To Dos"), logs it, goes back to the home
// directory and leaves the whole screen to be drawn with a refresh. An entry without a
// command line does nothing.
console::Redraw RunProgram(console::Console& con, int k);

// The batch file of a node: home directory + NODEBATPREF + the node number + ".BAT".
std::string NodeBatchFile(const console::Console& con, int node);

// Runs the node's batch file when it exists, leaving the whole screen to be drawn with a
// refresh; nothing done (and nothing to draw) when there is no such file.
console::Redraw RunNodeBatch(console::Console& con, int node);

// The program list (F8): the chosen program runs; without a choice the view is refreshed.
console::Redraw ProgramsList(console::Console& con);

}  // namespace mvmon
