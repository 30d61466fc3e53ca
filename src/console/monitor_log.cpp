#include "console/monitor_log.h"

#include <cstdio>
#include <string>

#include "console/console.h"

namespace console {
namespace {

std::string DateText(const platform::Date& d) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%02d-%02d-%04d", d.month % 100, d.day % 100, d.year % 10000);
  return buf;
}

std::string TimeText(double seconds) {
  const int s = static_cast<int>(seconds);
  char buf[16];
  std::snprintf(buf, sizeof buf, "%02d:%02d:%02d", (s / 3600) % 100, (s / 60) % 60, s % 60);
  return buf;
}

}  // namespace

void WriteLogLine(Console& con, std::string_view message) {
  platform::DosFiles& files = con.pf.files();
  const std::string path = con.pf.programDir + "MVMON.LOG";
  const bool existed = files.Exists(path);
  int handle = -1;
  if (existed ? files.Open(path, platform::Access::kReadWrite, platform::Share::kDenyNone, handle)
              : files.Create(path, handle))
    return;
  const platform::Now now = con.pf.clock().Read();
  std::string text;
  if (!existed) text = "MVMON log created at " + TimeText(now.seconds) + " on " + DateText(now.date) + "\r\n";
  text += DateText(now.date) + " " + TimeText(now.seconds) + " ";
  text.append(message);
  text += "\r\n";
  std::int64_t size = 0;
  std::size_t put = 0;
  if (files.SizeOf(handle, size) == 0)
    files.WriteAt(handle, size, {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()}, put);
  files.Close(handle);
}

}  // namespace console
