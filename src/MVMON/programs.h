// External programs, the command shell and the node batch files: the console hands the
// machine to a command through the command processor and takes it back afterwards.
#pragma once

#include <string>

namespace console {
struct Console;
}

namespace mvmon {

inline constexpr const char* kShellHint = "Type EXIT to return to Morvane! Monitor and Control System";
inline constexpr const char* kPressKeyHint = "Press any key to return to Morvane! Monitor and Control System";

// Runs entry k of the program list (1 is "Shell To Dos"), logs it, goes back to the home
// directory and redraws with a refresh. An entry without a command line does nothing.
void RunProgram(console::Console& con, int k);

// The batch file of a node: home directory + NODEBATPREF + the node number + ".BAT".
std::string NodeBatchFile(const console::Console& con, int node);

// Runs the node's batch file when it exists and redraws with a refresh; false (and nothing
// done) when there is no such file.
bool RunNodeBatch(console::Console& con, int node);

// The program list (F8): the chosen program runs; without a choice the view is refreshed.
void ProgramsList(console::Console& con);

// Wires the program list, the node batch files and the alarm menu into the console's actions
// that are still unset.
void InstallPrograms(console::Console& con);

}  // namespace mvmon
