// Whole-file reads and writes of MVMON.CFG, and its replacement in one step: the new text is
// written completely and flushed under a work name, then renamed over the old file, whose
// content goes into MVMON.CF1 the same way. A crash never leaves the console without a
// configuration, nor MVMON.CF1 torn.
#pragma once

#include <string>
#include <string_view>

namespace platform {
class DosFiles;
}

namespace mvinit {

inline constexpr const char* kConfigWorkFile = "MVMON.CF$";  // the new MVMON.CFG before it goes in
inline constexpr const char* kConfigBackupFile = "MVMON.CF1";
inline constexpr const char* kBackupWorkFile = "MVMON.CB$";  // the new MVMON.CF1 before it goes in

// 0 or the DOS error.
int ReadWholeFile(platform::DosFiles& files, std::string_view name, std::string& text);
// A new file: fails (58, or 88 for a link) where the name is taken.
int WriteWholeFile(platform::DosFiles& files, std::string_view name, std::string_view bytes);

struct ReplaceResult {
  int configError = 0;  // MVMON.CFG was not replaced; MVMON.CFG and MVMON.CF1 are as they were
  int backupError = 0;  // MVMON.CFG was replaced, but MVMON.CF1 still holds the one before
  bool ok() const { return configError == 0; }
  // "DOS error 88 (...)", with the work file's name when that was the file refused.
  std::string ConfigErrorText() const;
  bool workFileFailed = false;
};

// What the sysop and the log are told when MVMON.CF1 could not be made: the failure, then
// what that means.
std::string BackupFailureText(int err);
inline constexpr const char* kBackupKeptText = "MVMON.CFG was saved; the old MVMON.CF1 is kept";

// Replaces MVMON.CFG with text. The file it replaces becomes MVMON.CF1 (a hard link where
// the file system has them, else a copy); when there was no MVMON.CFG, MVMON.CF1 stays as it
// is. Work files a crash left behind are removed first.
ReplaceResult ReplaceConfigFile(platform::DosFiles& files, std::string_view text);

}  // namespace mvinit
