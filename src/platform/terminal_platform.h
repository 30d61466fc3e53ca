// Pieces of the real platform's start-up that can be checked without a terminal.
#pragma once

#include <string>

#include "platform/files.h"

namespace platform {

inline constexpr const char* kDriveMapFile = "MVDRIVES.CFG";

// The drive map from MVDRIVES.CFG in currentDir, else in programDir (both with a trailing
// '/' or empty for the working directory); an empty map when neither has the file. Throws
// std::runtime_error naming the file and the line when the file cannot be read.
DriveMap LoadDriveMap(const std::string& currentDir, const std::string& programDir);

// The installed data folder (the screen libraries): share/mvmon beside the program's bin/
// folder when there is one, else the folder the build was configured to install into.
std::string DataDir(const std::string& programDir);

// The directory of the running program, with a trailing '/'.
std::string ProgramDir(const char* argv0);

}  // namespace platform
