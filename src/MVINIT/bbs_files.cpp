// MAKEMORV.DAT and SECLEVEL.DAT through the shared record access. Both belong to the BBS
// and are only read.
#include "MVINIT/bbs_files.h"

#include <algorithm>
#include <array>
#include <climits>

#include "MVFILE/shared_io.h"
#include "MVINIT/start_message.h"
#include "common/files.h"
#include "console/console.h"
#include "console/monitor_log.h"

namespace mvinit {
namespace {

// Opens a BBS file read-only for shared access, reads each record in turn with onRecord,
// and closes it. Returns the DOS error of the open, 0 when it opened.
template <std::size_t Length, typename OnRecord>
int ReadRecords(console::Console& con, const std::string& path, std::int32_t count, OnRecord onRecord) {
  platform::DosFiles& files = con.pf.files();
  int handle = -1;
  if (const int err = files.Open(path, platform::Access::kRead, platform::Share::kDenyNone, handle))
    return err;
  std::array<std::uint8_t, Length> record{};
  for (std::int32_t r = 1; r <= count; ++r) {
    record.fill(0);
    std::int32_t recno = r;
    if (mvfile::SharedRecordIO(con, path, handle, record, recno, mvfile::kModeRead) == 0) onRecord(record);
  }
  files.Close(handle);
  return 0;
}

std::string ErrorText(int err) {
  return " (" + common::DosErrorText(err) + ")";
}

}  // namespace

bool ReadBbsConfig(console::Console& con) {
  Settings& s = con.settings;
  const std::string path = s.mvLogDir + "MAKEMORV.DAT";
  if (!con.pf.files().Exists(path)) {
    ShowStartMessage(con, "Morvane! MAKEMORV.DAT Not found!");
    console::WriteLogLine(con, "Morvane Makemorv file [" + path + "] was not found!");
    return false;
  }
  const int err = ReadRecords<kBbsConfigRecordLength>(
      con, path, 1, [&](const auto& record) { ApplyBbsConfigRecord(s, record); });
  // The file is there but closed to us: the values stay as they were, and the sysop learns why.
  if (err)
    console::WriteLogLine(con, "Morvane Makemorv file [" + path + "] could not be opened" + ErrorText(err));
  return true;
}

void ReadSecurityLevels(console::Console& con) {
  Settings& s = con.settings;
  s.securityLevels.clear();
  const std::string path = s.mvLogDir + "SECLEVEL.DAT";
  std::int64_t size = 0;
  if (!con.pf.files().Exists(path) || con.pf.files().Size(path, size) != 0) {
    console::WriteLogLine(con, "Morvane Security definition file [" + path + "] was not found!");
    return;
  }
  const auto count =
      static_cast<std::int32_t>(std::min<std::int64_t>(size / kSecLevelRecordLength, INT32_MAX));
  const int err = ReadRecords<kSecLevelRecordLength>(con, path, count, [&](const auto& record) {
    if (std::string entry = SecurityLevelEntry(record); !entry.empty())
      s.securityLevels.push_back(std::move(entry));
  });
  if (err)
    console::WriteLogLine(
        con, "Morvane Security definition file [" + path + "] could not be opened" + ErrorText(err));
  std::sort(s.securityLevels.begin(), s.securityLevels.end());
}

}  // namespace mvinit
