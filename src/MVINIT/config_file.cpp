// Whole-file access to MVMON.CFG and its atomic replacement. Nothing is ever written into
// MVMON.CFG or MVMON.CF1 themselves: each is made whole under a work name and renamed into
// place, so a crash at any moment leaves each of them an earlier whole file.
#include "MVINIT/config_file.h"

#include <cstdint>

#include "MVINIT/config_loader.h"
#include "common/files.h"
#include "platform/files.h"

namespace mvinit {
namespace {

// A work file is deleted, never written over: after a crash MVMON.CB$ may be a second name
// of MVMON.CFG, and truncating it would empty the configuration. A link of that name goes
// too, without touching what it points to.
void RemoveWorkFile(platform::DosFiles& files, const char* name) {
  files.DeleteOwn(name);
}

// MVMON.CB$ as a whole copy of the current MVMON.CFG; 0 or the DOS error.
int PrepareBackup(platform::DosFiles& files) {
  if (files.Link(kConfigFileName, kBackupWorkFile) == 0) return 0;
  std::string old;
  int err = ReadWholeFile(files, kConfigFileName, old);
  if (!err) err = WriteWholeFile(files, kBackupWorkFile, old);
  if (err) RemoveWorkFile(files, kBackupWorkFile);
  return err;
}

}  // namespace

int ReadWholeFile(platform::DosFiles& files, std::string_view name, std::string& text) {
  return files.ReadWhole(name, text);
}

int WriteWholeFile(platform::DosFiles& files, std::string_view name, std::string_view bytes) {
  int handle = -1;
  int err = files.CreateOwn(name, platform::DosFiles::Make::kNew, handle);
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

std::string BackupFailureText(int err) {
  return std::string(kConfigBackupFile) + " could not be written (" + common::DosErrorText(err) + ")";
}

std::string ReplaceResult::ConfigErrorText() const {
  return (workFileFailed ? std::string(kConfigWorkFile) + ": " : std::string()) +
         common::DosErrorText(configError);
}

ReplaceResult ReplaceConfigFile(platform::DosFiles& files, std::string_view text) {
  ReplaceResult r;
  RemoveWorkFile(files, kConfigWorkFile);
  RemoveWorkFile(files, kBackupWorkFile);
  if ((r.configError = WriteWholeFile(files, kConfigWorkFile, text))) {
    r.workFileFailed = true;
    RemoveWorkFile(files, kConfigWorkFile);
    return r;
  }
  const bool hadConfig = files.Exists(kConfigFileName);
  if (hadConfig) r.backupError = PrepareBackup(files);
  if ((r.configError = files.Replace(kConfigWorkFile, kConfigFileName))) {
    RemoveWorkFile(files, kConfigWorkFile);
    RemoveWorkFile(files, kBackupWorkFile);
    r.backupError = 0;  // nothing changed: there is no backup to miss
    return r;
  }
  if (hadConfig && !r.backupError && (r.backupError = files.Replace(kBackupWorkFile, kConfigBackupFile)))
    RemoveWorkFile(files, kBackupWorkFile);
  return r;
}

}  // namespace mvinit
