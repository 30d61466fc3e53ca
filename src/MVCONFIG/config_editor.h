// The full-screen configuration editor: the CONFIG screen with every current value, one
// letter per item, F2 to write MVMON.CFG, F3 to leave without writing, F10 to end.
#pragma once

#include <string>

namespace console {
struct Console;
}
namespace mvinit {
struct Settings;
}

namespace mvconfig {

// Runs until F2 or F3. Ends the program (platform::ProgramExit) on F10, and on Escape from
// a directory item whose file is missing.
void RunConfigEditor(console::Console& con);

// Writes every value into its place on the CONFIG screen and draws the key bar.
void ShowConfigValues(console::Console& con);

// Sends the sysop to item B or A (by putting the letter in the keyboard buffer) while the
// log directory lacks MAKEMORV.DAT or the BBS directory lacks NODEINFO.DAT.
void CheckBbsFiles(console::Console& con);

// The settings the editor starts from when there is no MVMON.CFG.
void SetEditorDefaults(mvinit::Settings& s, const std::string& homeDir);

}  // namespace mvconfig
