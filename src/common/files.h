// The file primitives both programs use: thin calls over the platform's DOS file services
// that keep the DOS error of the last call for FileError and FileErrorCode.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "platform/platform.h"

namespace common {

bool FileExists(platform::Platform& pf, std::string_view name);
long FileSize(platform::Platform& pf, std::string_view name);     // -1 when missing
bool CreateEmpty(platform::Platform& pf, std::string_view name);  // creates or truncates
bool DeleteFile(platform::Platform& pf, std::string_view name);
bool RenameFile(platform::Platform& pf, std::string_view from, std::string_view to);

// handle is -1 on failure.
bool OpenShared(platform::Platform& pf, std::string_view name, platform::Access access, platform::Share share,
                int& handle);
bool CloseFile(platform::Platform& pf, int handle);

// Record n (from 1) of buffer.size() bytes at (n - 1) * size. A record cut short by the end
// of the file fails with 62; its bytes that were there are in the buffer, the rest is as it
// was. A record number below 1 fails with 52.
bool ReadRecord(platform::Platform& pf, int handle, std::span<std::uint8_t> buffer, long n);
bool WriteRecord(platform::Platform& pf, int handle, std::span<const std::uint8_t> buffer, long n);

// -1 when the region is locked (unlocked), 0 when refused.
int LockRegion(platform::Platform& pf, int handle, std::int64_t offset, std::int64_t length);
int UnlockRegion(platform::Platform& pf, int handle, std::int64_t offset, std::int64_t length);

// -1 when the last file call failed, else 0; the failure's code (53, 62, 70, 73, ...).
int FileError(platform::Platform& pf);
int FileErrorCode(platform::Platform& pf);

// A directory as file names are appended to it. A host path (one that starts with "/") is
// written with "/" throughout and ends with "/"; any other is a DOS path and ends with "\"
// (or the "/" it already ends with). Empty stays empty: the current directory.
std::string AsDirectory(std::string_view dir);

// "DOS error 61 (disk full)": the number the log and the peers know, with its words.
std::string DosErrorText(int code);

}  // namespace common
