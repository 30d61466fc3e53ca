#include "console/monitor_log.h"

#include <string>

#include "common/dates.h"
#include "common/files.h"
#include "common/format.h"
#include "common/screen.h"
#include "console/console.h"

namespace console {
namespace {

using platform::doserr::kAlreadyExists;
using platform::doserr::kNotFound;
using platform::doserr::kShortWrite;

constexpr const char* kLogName = "MVMON.LOG";

// The log, opened for appending; created (with its first line) when there is none. A name
// others may have put there is written only when it is a plain file.
int OpenLog(platform::DosFiles& files, const std::string& path, bool& created, int& handle) {
  created = false;
  int rc = files.OpenOwn(path, platform::Access::kReadWrite, platform::Share::kDenyNone, handle);
  if (rc != kNotFound) return rc;
  rc = files.CreateOwn(path, platform::DosFiles::Make::kNew, handle);
  if (rc == kAlreadyExists)  // made by another program just now
    return files.OpenOwn(path, platform::Access::kReadWrite, platform::Share::kDenyNone, handle);
  created = rc == 0;
  return rc;
}

// Whether the log ends inside a line (an entry cut short by a crash or another writer).
bool EndsMidLine(platform::DosFiles& files, int handle, std::int64_t size) {
  std::uint8_t last = '\n';
  std::size_t got = 0;
  return size > 0 && files.ReadAt(handle, size - 1, {&last, 1}, got) == 0 && got == 1 && last != '\n';
}

// The whole entry at the end, or nothing: a short write is cut back off.
int Append(platform::DosFiles& files, int handle, const std::string& text) {
  std::int64_t size = 0;
  if (const int rc = files.SizeOf(handle, size)) return rc;
  const std::string entry = EndsMidLine(files, handle, size) ? "\r\n" + text : text;
  std::size_t put = 0;
  int rc =
      files.WriteAt(handle, size, {reinterpret_cast<const std::uint8_t*>(entry.data()), entry.size()}, put);
  if (rc == 0 && put < entry.size()) rc = kShortWrite;
  if (rc != 0 && put > 0) files.Truncate(handle, size);
  return rc;
}

// The log cannot say that it cannot be written: row 1 does, once until it can again.
void NoteLogFailure(Console& con, int rc) {
  if (con.state.logFailureShown) return;
  con.state.logFailureShown = true;
  ShowNotice(con, std::string(kLogName) + " could not be written (" + common::DosErrorText(rc) + ")");
}

}  // namespace

void WriteLogLine(Console& con, std::string_view message) {
  platform::DosFiles& files = con.pf.files();
  const std::string path = con.pf.homeDir + kLogName;
  bool created = false;
  int handle = -1;
  int rc = OpenLog(files, path, created, handle);
  if (rc == 0) {
    const platform::Now now = con.pf.clock().Read();
    std::string text;
    if (created)
      text = "MVMON log created at " + common::SecsToTime(now.seconds) + " on " + common::DateText(now.date) +
             "\r\n";
    text += common::DateText(now.date) + " " + common::SecsToTime(now.seconds) + " ";
    // Names and texts from the BBS's files may hold any byte: one entry stays one line.
    text += common::CleanLine(message, message.size());
    text += "\r\n";
    rc = Append(files, handle, text);
    files.Close(handle);
  }
  if (rc != 0) return NoteLogFailure(con, rc);
  con.state.logFailureShown = false;
}

void ShowNotice(Console& con, std::string_view message) {
  con.state.rowOneNotice = common::CleanLine(message, platform::kScreenCols);
  common::FastPrint(con.pf, common::Pad(con.state.rowOneNotice, platform::kScreenCols), 1, 1,
                    con.colours.alert);
}

void ShowAndLog(Console& con, std::string_view message) {
  ShowNotice(con, message);
  WriteLogLine(con, message);
}

}  // namespace console
