// File primitives over the platform's DOS file services.
#include "common/files.h"

#include <algorithm>

namespace common {
namespace {

constexpr int kTrue = -1;
constexpr int kFalse = 0;

// The byte offset of record n, or -1 for a number that names no record.
std::int64_t RecordOffset(long n, std::size_t length) {
  if (n < 1) return -1;
  return static_cast<std::int64_t>(n - 1) * static_cast<std::int64_t>(length);
}

}  // namespace

bool FileExists(platform::Platform& pf, std::string_view name) {
  return pf.files().Exists(name);
}

long FileSize(platform::Platform& pf, std::string_view name) {
  std::int64_t size = 0;
  return pf.files().Size(name, size) == 0 ? static_cast<long>(size) : -1;
}

bool CreateEmpty(platform::Platform& pf, std::string_view name) {
  int handle = -1;
  if (pf.files().Create(name, handle) != 0) return false;
  return pf.files().Close(handle) == 0;
}

bool DeleteFile(platform::Platform& pf, std::string_view name) {
  return pf.files().Delete(name) == 0;
}

bool RenameFile(platform::Platform& pf, std::string_view from, std::string_view to) {
  return pf.files().Rename(from, to) == 0;
}

bool OpenShared(platform::Platform& pf, std::string_view name, platform::Access access, platform::Share share,
                int& handle) {
  return pf.files().Open(name, access, share, handle) == 0;
}

bool CloseFile(platform::Platform& pf, int handle) {
  return pf.files().Close(handle) == 0;
}

bool ReadRecord(platform::Platform& pf, int handle, std::span<std::uint8_t> buffer, long n) {
  platform::DosFiles& files = pf.files();
  const std::int64_t offset = RecordOffset(n, buffer.size());
  if (offset < 0) return files.SetLastError(platform::doserr::kBadFileName), false;
  std::size_t got = 0;
  if (files.ReadAt(handle, offset, buffer, got) != 0) return false;
  if (got < buffer.size()) return files.SetLastError(platform::doserr::kShortRead), false;
  return true;
}

bool WriteRecord(platform::Platform& pf, int handle, std::span<const std::uint8_t> buffer, long n) {
  platform::DosFiles& files = pf.files();
  const std::int64_t offset = RecordOffset(n, buffer.size());
  if (offset < 0) return files.SetLastError(platform::doserr::kBadFileName), false;
  std::size_t put = 0;
  return files.WriteAt(handle, offset, buffer, put) == 0;
}

int LockRegion(platform::Platform& pf, int handle, std::int64_t offset, std::int64_t length) {
  return pf.files().Lock(handle, offset, length) == 0 ? kTrue : kFalse;
}

int UnlockRegion(platform::Platform& pf, int handle, std::int64_t offset, std::int64_t length) {
  return pf.files().Unlock(handle, offset, length) == 0 ? kTrue : kFalse;
}

int FileError(platform::Platform& pf) {
  return pf.files().LastError() != 0 ? kTrue : kFalse;
}
int FileErrorCode(platform::Platform& pf) {
  return pf.files().LastError();
}

std::string AsDirectory(std::string_view dir) {
  std::string out(dir);
  if (out.empty()) return out;
  if (out.front() == '/') {
    std::replace(out.begin(), out.end(), '\\', '/');
    if (out.back() != '/') out += '/';
  } else if (out.back() != '\\' && out.back() != '/') {
    out += '\\';
  }
  return out;
}

std::string DosErrorText(int code) {
  std::string text = "DOS error " + std::to_string(code);
  if (const std::string_view words = platform::DosErrorWords(code); !words.empty())
    text.append(" (").append(words).append(")");
  return text;
}

}  // namespace common
