/*
 * Brings the console back to its home directory, changing the drive before the path.
 */
#include "MVMON/home_dir.h"

#include <cctype>

#include "console/console.h"

namespace mvmon {

std::string EnterableDir(const std::string& dir) {
  // A root such as "C:\" keeps its separator, because "C:" alone means that drive's current
  // directory.
  if (dir.size() <= 3) return dir;
  const char last = dir.back();
  return last == '\\' || last == '/' ? dir.substr(0, dir.size() - 1) : dir;
}

void ReturnHome(console::Console& con) {
  platform::DosFiles& files = con.pf.files();
  const std::string& home = con.pf.homeDir;
  if (home.empty()) return;
  if (home.size() >= 2 && home[1] == ':' && std::isalpha(static_cast<unsigned char>(home[0])))
    files.ChangeDrive(home[0]);
  files.ChangeDir(EnterableDir(home));
}

}  // namespace mvmon
