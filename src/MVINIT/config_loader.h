// LoadConfiguration: MVMON.CFG, then the BBS definition files, until all three required
// files (MVMON.CFG, MAKEMORV.DAT, NODEINFO.DAT) are found.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace console {
struct Console;
}

namespace mvinit {

inline constexpr const char* kConfigFileName = "MVMON.CFG";
inline constexpr int kMissingFileExitCode = 2;

// The command of the first environment string that contains "COMSPEC" (the text after its
// first "="); nothing when no string contains it.
std::optional<std::string> ComspecEntry(const std::vector<std::string>& environment);

// Reads the configuration into con.settings. A missing required file is shown at row 1,
// logged, and handed to con.upCalls.runConfigEditor, after which the start-up state is
// restored and the reading starts over. Without an editor, or when MVMON.CFG exists but
// cannot be read, it puts the reason in settings.exitMessage and throws
// platform::ProgramExit.
void LoadConfiguration(console::Console& con);

}  // namespace mvinit
