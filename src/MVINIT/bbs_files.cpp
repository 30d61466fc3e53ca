// MAKEMORV.DAT and SECLEVEL.DAT through the shared record access. Both belong to the BBS
// and are only read.
#include "MVINIT/bbs_files.h"

#include <algorithm>
#include <array>
#include <climits>
#include <span>
#include <string_view>
#include <vector>

#include "MVFILE/shared_io.h"
#include "MVINIT/start_message.h"
#include "common/files.h"
#include "console/console.h"
#include "console/monitor_log.h"

namespace mvinit {
namespace {

constexpr const char* kBbsConfigFile = "MAKEMORV.DAT";
constexpr const char* kSecLevelFile = "SECLEVEL.DAT";
constexpr int kWaitForever = 0;
constexpr int kSecLevelRounds = 3;  // lock waits for one SECLEVEL.DAT record before it is given up

std::string ErrorText(int err) {
  return " (" + common::DosErrorText(err) + ")";
}

// Row 1 says what the console waits for, and is put back as it was once the wait is over.
class WaitNotice {
 public:
  WaitNotice(console::Console& con, std::string text) : con_(con), text_(std::move(text)) {}
  ~WaitNotice() {
    for (std::size_t i = 0; i < saved_.size(); ++i) con_.pf.video.at(1, static_cast<int>(i) + 1) = saved_[i];
  }
  void Show() {
    if (saved_.empty())
      for (int col = 1; col <= platform::kScreenCols; ++col) saved_.push_back(con_.pf.video.at(1, col));
    ShowStartMessage(con_, text_);
  }

 private:
  console::Console& con_;
  std::string text_;
  std::vector<platform::Cell> saved_;
};

// One record of a BBS file. A record the BBS holds locked past the lock wait is busy, not
// missing: it is waited for again (rounds waits in all, kWaitForever for no limit) with a
// notice at row 1. The log says when the wait starts and when the record is read; a failure
// is the caller's to log. Returns 0 or the error of the last attempt.
int ReadBusyRecord(console::Console& con, const std::string& path, int handle, std::span<std::uint8_t> record,
                   std::int32_t recno, int rounds, WaitNotice& notice) {
  const std::string where = path + " record " + std::to_string(recno);
  for (int round = 1;; ++round) {
    std::int32_t at = recno;
    const int rc = mvfile::SharedRecordIO(con, path, handle, record, at, mvfile::kModeRead, false);
    if (rc == 0 && round > 1) console::WriteLogLine(con, where + " is no longer locked and was read");
    if (rc == 0 || !platform::doserr::Busy(rc) || (rounds != kWaitForever && round >= rounds)) return rc;
    if (round == 1)
      console::WriteLogLine(con,
                            where + " is locked by another program" + ErrorText(rc) + "; waiting for it");
    notice.Show();
  }
}

// Opens a BBS file read-only for shared access, reads each record in turn with onRecord
// (or onFailure when it could not be read), and closes it. Returns the DOS error of the
// open, 0 when it opened.
template <std::size_t Length, typename OnRecord, typename OnFailure>
int ReadRecords(console::Console& con, const std::string& path, std::string_view name, std::int32_t count,
                int rounds, OnRecord onRecord, OnFailure onFailure) {
  platform::DosFiles& files = con.pf.files();
  int handle = -1;
  if (const int err = files.Open(path, platform::Access::kRead, platform::Share::kDenyNone, handle))
    return err;
  WaitNotice notice(con, "waiting for " + std::string(name));
  std::array<std::uint8_t, Length> record{};
  for (std::int32_t r = 1; r <= count; ++r) {
    record.fill(0);
    if (const int rc = ReadBusyRecord(con, path, handle, record, r, rounds, notice))
      onFailure(r, rc);
    else
      onRecord(record);
  }
  files.Close(handle);
  return 0;
}

}  // namespace

bool ReadBbsConfig(console::Console& con) {
  Settings& s = con.settings;
  const std::string path = s.mvLogDir + kBbsConfigFile;
  if (!con.pf.files().Exists(path)) {
    ShowStartMessage(con, kNoMakemorvMessage);
    console::WriteLogLine(con, "Morvane Makemorv file [" + path + "] was not found!");
    return false;
  }
  // Without this record the BBS directory may be unknown, and an empty one must never pass
  // for the BBS's: a busy record is waited for as long as it takes.
  const auto failed = [&](std::int32_t, int rc) {
    console::WriteLogLine(con, "Morvane Makemorv file [" + path + "] could not be read" + ErrorText(rc));
  };
  const int err = ReadRecords<kBbsConfigRecordLength>(
      con, path, kBbsConfigFile, 1, kWaitForever,
      [&](const auto& record) { ApplyBbsConfigRecord(s, record); }, failed);
  // The file is there but closed to us: the values stay as they were, and the sysop learns why.
  if (err)
    console::WriteLogLine(con, "Morvane Makemorv file [" + path + "] could not be opened" + ErrorText(err));
  return true;
}

void ReadSecurityLevels(console::Console& con) {
  Settings& s = con.settings;
  s.securityLevels.clear();
  const std::string path = s.mvLogDir + kSecLevelFile;
  std::int64_t size = 0;
  if (!con.pf.files().Exists(path) || con.pf.files().Size(path, size) != 0) {
    console::WriteLogLine(con, "Morvane Security definition file [" + path + "] was not found!");
    return;
  }
  if (size / static_cast<std::int64_t>(kSecLevelRecordLength) > kMostSecLevels) {
    console::WriteLogLine(con, "Morvane Security definition file [" + path + "] holds more than " +
                                   std::to_string(kMostSecLevels) + " levels (" + std::to_string(size) +
                                   " bytes) and is not read");
    return;
  }
  const auto count = static_cast<std::int32_t>(size / static_cast<std::int64_t>(kSecLevelRecordLength));
  int lost = 0;
  const auto failed = [&](std::int32_t recno, int rc) {
    ++lost;
    console::WriteLogLine(con, "Morvane Security definition file [" + path + "] record " +
                                   std::to_string(recno) + " could not be read" + ErrorText(rc) +
                                   "; that level is not in the lists");
  };
  const int err = ReadRecords<kSecLevelRecordLength>(
      con, path, kSecLevelFile, count, kSecLevelRounds,
      [&](const auto& record) {
        if (std::string entry = SecurityLevelEntry(record); !entry.empty())
          s.securityLevels.push_back(std::move(entry));
      },
      failed);
  if (lost > 0)
    ShowStartMessage(con, std::to_string(lost) + (lost == 1 ? " level" : " levels") +
                              " of SECLEVEL.DAT could not be read, see MVMON.LOG");
  if (err)
    console::WriteLogLine(
        con, "Morvane Security definition file [" + path + "] could not be opened" + ErrorText(err));
  std::sort(s.securityLevels.begin(), s.securityLevels.end());
}

}  // namespace mvinit
