// Whole-file reads and writes of MVMON.CFG, and its replacement in one step: the new text is
// written completely and flushed under a work name, then renamed over the old file, whose
// content stays in MVMON.CF1. A crash never leaves the console without a configuration.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace platform {
class DosFiles;
}

namespace mvinit {

inline constexpr const char* kConfigWorkFile = "MVMON.CF$";  // the new file before it replaces MVMON.CFG
inline constexpr const char* kConfigBackupFile = "MVMON.CF1";

// 0 or the DOS error.
int ReadWholeFile(platform::DosFiles& files, std::string_view name, std::string& text);
int WriteWholeFile(platform::DosFiles& files, std::string_view name, std::string_view bytes);

// Replaces MVMON.CFG with text. previous is what MVMON.CFG held (nothing when there was no
// file): it becomes MVMON.CF1. Returns 0 or the DOS error that stopped it; MVMON.CFG is then
// as it was.
int ReplaceConfigFile(platform::DosFiles& files, const std::optional<std::string>& previous,
                      std::string_view text);

}  // namespace mvinit
