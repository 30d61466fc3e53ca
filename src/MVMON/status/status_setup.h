// The settings a reader of the BBS (--status, --watch) needs: MVMON.CFG, the BBS directory
// from MAKEMORV.DAT when MVMON.CFG names none, and the place of NODEINFO.DAT. Read without
// the console: nothing is created, written or logged.
#pragma once

#include <string>
#include <string_view>

#include "MVINIT/settings.h"
#include "MVMON/status/reader_host.h"

namespace mvmon {

inline constexpr int kUsageExitCode = 2;  // bad usage, or a required file missing or unreadable

// 0, or kUsageExitCode with a message naming the file that is missing or cannot be read.
int LoadReaderSettings(const ReaderHost& host, std::string_view configPath, mvinit::Settings& s,
                       std::string& message);

}  // namespace mvmon
