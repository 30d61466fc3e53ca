// The console's home directory (the folder it was started in, where MVMON.CFG is) and the
// way back to it after a log view or an external program moved the current directory.
#pragma once

#include <string>

namespace console {
struct Console;
}

namespace mvmon {

// A directory as it is entered: without its trailing separator unless it is a drive root.
std::string EnterableDir(const std::string& dir);
// Back to the home drive and directory.
void ReturnHome(console::Console& con);

}  // namespace mvmon
