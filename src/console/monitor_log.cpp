#include "console/monitor_log.h"

#include <string>

#include "common/dates.h"
#include "console/console.h"

namespace console {

void WriteLogLine(Console& con, std::string_view message) {
  platform::DosFiles& files = con.pf.files();
  const std::string path = con.pf.homeDir + "MVMON.LOG";
  const bool existed = files.Exists(path);
  int handle = -1;
  if (existed ? files.Open(path, platform::Access::kReadWrite, platform::Share::kDenyNone, handle)
              : files.Create(path, handle))
    return;
  const platform::Now now = con.pf.clock().Read();
  std::string text;
  if (!existed)
    text = "MVMON log created at " + common::SecsToTime(now.seconds) + " on " + common::DateText(now.date) +
           "\r\n";
  text += common::DateText(now.date) + " " + common::SecsToTime(now.seconds) + " ";
  text.append(message);
  text += "\r\n";
  std::int64_t size = 0;
  std::size_t put = 0;
  if (files.SizeOf(handle, size) == 0)
    files.WriteAt(handle, size, {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()}, put);
  files.Close(handle);
}

}  // namespace console
