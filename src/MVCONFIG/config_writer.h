// MVMON.CFG as the configuration editor writes it: every setting on a line of its own, in a
// fixed order, the old file kept in MVMON.CF1.
#pragma once

#include <string>

#include "MVINIT/config_file.h"
#include "MVINIT/settings.h"

namespace console {
struct Console;
}

namespace mvconfig {

// The whole file, each line ended by CR LF.
std::string ConfigFileText(const mvinit::Settings& s);

// Writes MVMON.CFG in the current directory, the old one kept in MVMON.CF1.
mvinit::ReplaceResult SaveConfig(console::Console& con);

}  // namespace mvconfig
