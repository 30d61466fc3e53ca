#include "platform/process_figures.h"

#include <dirent.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

namespace platform {
namespace {

// The boot time of /proc/stat's "btime" line: a process's start is counted from it.
double BootTime() {
  std::ifstream in("/proc/stat");
  std::string key;
  double value = 0;
  while (in >> key) {
    if (key == "btime" && in >> value) return value;
    in.ignore(1 << 20, '\n');
  }
  return 0;
}

double OpenFds() {
  DIR* dir = opendir("/proc/self/fd");
  if (!dir) return 0;
  double n = 0;
  while (const dirent* e = readdir(dir))
    if (e->d_name[0] != '.') ++n;
  closedir(dir);
  return n - 1;  // the directory's own descriptor
}

}  // namespace

bool ReadProcessFigures(ProcessFigures& out) {
  out = {};
  std::ifstream in("/proc/self/stat");
  std::string line;
  if (!std::getline(in, line)) return false;
  // The command name may hold blanks and parentheses: the fields start after the last ')'.
  const auto close = line.rfind(')');
  if (close == std::string::npos) return false;
  std::istringstream fields(line.substr(close + 2));
  std::string f[22];  // fields 3..24
  for (std::string& x : f)
    if (!(fields >> x)) return false;
  const double ticks = static_cast<double>(sysconf(_SC_CLK_TCK));
  const double page = static_cast<double>(sysconf(_SC_PAGESIZE));
  out.cpuSeconds =
      (std::strtod(f[11].c_str(), nullptr) + std::strtod(f[12].c_str(), nullptr)) / ticks;  // utime, stime
  out.startTime = BootTime() + std::strtod(f[19].c_str(), nullptr) / ticks;
  out.virtualBytes = std::strtod(f[20].c_str(), nullptr);
  out.residentBytes = std::strtod(f[21].c_str(), nullptr) * page;
  out.openFds = OpenFds();
  rlimit limit{};
  if (getrlimit(RLIMIT_NOFILE, &limit) == 0) out.maxFds = static_cast<double>(limit.rlim_cur);
  return true;
}

}  // namespace platform
