// Whole-file access to MVMON.CFG and its atomic replacement.
#include "MVINIT/config_file.h"

#include <cstdint>

#include "MVINIT/config_loader.h"
#include "platform/files.h"

namespace mvinit {

int ReadWholeFile(platform::DosFiles& files, std::string_view name, std::string& text) {
  int handle = -1;
  std::int64_t size = 0;
  int err = files.Open(name, platform::Access::kRead, platform::Share::kCompat, handle);
  if (!err) err = files.SizeOf(handle, size);
  if (!err) {
    text.resize(static_cast<std::size_t>(size));
    std::size_t got = 0;
    err = files.ReadAt(handle, 0, {reinterpret_cast<std::uint8_t*>(text.data()), text.size()}, got);
    text.resize(got);
  }
  if (handle >= 0) files.Close(handle);
  return err;
}

int WriteWholeFile(platform::DosFiles& files, std::string_view name, std::string_view bytes) {
  int handle = -1;
  int err = files.Create(name, handle);
  std::size_t put = 0;
  if (!err)
    err = files.WriteAt(handle, 0, {reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()}, put);
  if (!err && put != bytes.size()) err = platform::doserr::kShortWrite;
  if (!err) err = files.Commit(handle);
  if (handle >= 0) {
    const int closeErr = files.Close(handle);
    if (!err) err = closeErr;
  }
  return err;
}

int ReplaceConfigFile(platform::DosFiles& files, const std::optional<std::string>& previous,
                      std::string_view text) {
  if (previous) {
    if (const int err = WriteWholeFile(files, kConfigBackupFile, *previous)) return err;
  } else if (files.Exists(kConfigBackupFile)) {
    files.Delete(kConfigBackupFile);  // there is no previous configuration to keep
  }
  if (const int err = WriteWholeFile(files, kConfigWorkFile, text)) {
    files.Delete(kConfigWorkFile);
    return err;
  }
  if (const int err = files.Replace(kConfigWorkFile, kConfigFileName)) {
    files.Delete(kConfigWorkFile);
    return err;
  }
  return 0;
}

}  // namespace mvinit
