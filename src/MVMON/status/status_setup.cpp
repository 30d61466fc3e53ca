/*
 * Fills the settings for a reader in a fixed order: the configuration file, then the record of
 * MAKEMORV.DAT, then the path of NODEINFO.DAT. Each step uses directories the ones before it have
 * set, so they cannot be swapped. The first failure ends the load with a message and leaves the
 * settings partly filled, so a caller that must keep its old ones loads into a separate object.
 */
#include "MVMON/status/status_setup.h"

#include <array>

#include "MVINIT/bbs_files.h"
#include "MVINIT/config_file.h"
#include "MVINIT/config_parse.h"
#include "common/files.h"
#include "platform/files.h"

namespace mvmon {
namespace {

std::string Where(platform::DosFiles& files, const std::string& dosPath) {
  std::string host;
  if (files.Resolve(dosPath, host) != 0) return dosPath;
  return host == dosPath ? host : dosPath + " (" + host + ")";
}

int Fail(std::string& message, std::string text) {
  message = "MVMON: " + std::move(text);
  return kUsageExitCode;
}

constexpr double kBbsConfigWait = 1.0;  // seconds for the lock of MAKEMORV.DAT's record

// Record 1 of MAKEMORV.DAT, read only, as the BBS may have it open.
int ReadBbsConfigRecord(const ReaderHost& host, const std::string& path, mvinit::Settings& s) {
  int handle = -1;
  if (const int err = host.files.Open(path, platform::Access::kRead, platform::Share::kDenyNone, handle))
    return err;
  std::array<std::uint8_t, mvinit::kBbsConfigRecordLength> record{};
  const mvfile::ReadResult r = ReadShared(host, handle, 1, record, kBbsConfigWait);
  // Closed before the result is looked at, so the handle is released on failure too.
  host.files.Close(handle);
  if (r.error == 0) mvinit::ApplyBbsConfigRecord(s, record);
  return r.error;
}

}  // namespace

int LoadReaderSettings(const ReaderHost& host, std::string_view configPath, mvinit::Settings& s,
                       std::string& message) {
  platform::DosFiles& files = host.files;
  const std::string config(configPath);
  if (!files.Exists(config)) return Fail(message, config + " was not found at " + Where(files, config));
  std::string text;
  if (const int err = mvinit::ReadWholeFile(files, config, text))
    return Fail(message, config + " could not be read (" + common::DosErrorText(err) + ")");
  mvinit::ApplyConfigText(s, text);
  if (s.bbsDirGiven) s.bbsDir = s.mvDir;

  // Directory and name are joined without a separator, so the directory must already end in one;
  // the same holds for bbsDir below.
  const std::string bbsConfig = s.mvLogDir + "MAKEMORV.DAT";
  if (!files.Exists(bbsConfig))
    return Fail(message, "MAKEMORV.DAT was not found at " + Where(files, bbsConfig));
  if (const int err = ReadBbsConfigRecord(host, bbsConfig, s))
    return Fail(message, Where(files, bbsConfig) + " could not be read (" + common::DosErrorText(err) + ")");

  s.nodeInfoPath = s.bbsDir + "NODEINFO.DAT";
  if (!files.Exists(s.nodeInfoPath))
    return Fail(message, "NODEINFO.DAT was not found at " + Where(files, s.nodeInfoPath));
  // Comes last so that the limits cover values from both the configuration text and the BBS's
  // record.
  mvinit::LimitConfigValues(s);
  return 0;
}

}  // namespace mvmon
