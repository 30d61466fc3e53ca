/*
 * Shows one log file in the scrolling viewer and then goes back to the home directory. ViewLog
 * picks the directory by mode and makes it current, because ShowViewer opens the log by its bare
 * name. The way home is taken even when the directory could not be entered.
 */
#include "MVMON/log_view.h"

#include <string>

#include "MVCURSOR/regions.h"
#include "MVDISP/frame.h"
#include "MVDISP/screens.h"
#include "MVMON/home_dir.h"
#include "common/browse.h"
#include "common/input.h"
#include "common/screen.h"
#include "console/console.h"

namespace mvmon {
namespace {

using console::Console;

constexpr int kViewerAttr = 30;  // yellow on blue
constexpr int kTabWidth = 8;

bool EnterDir(Console& con, const std::string& dir) {
  platform::DosFiles& files = con.pf.files();
  const std::string target = EnterableDir(dir);
  if (target.empty()) return true;  // the current directory
  // With a target such as D:\LOGS the drive is changed to D first; a failure there leaves the
  // directory alone.
  if (target.find(':') != std::string::npos && files.ChangeDrive(target[0]) != 0) return false;
  return files.ChangeDir(target) == 0;
}

void ShowViewer(Console& con, std::string_view fileName, int mode) {
  mvcursor::MousePointer(con, false);
  console::Frame frame;
  mvdisp::ShowFrameScreen(con, "ACTIVITY", frame);
  // The last three characters are the node number: ACTIVITY.007 gives 007. The name needs at least
  // three, or substr throws.
  const std::string title =
      mode == kMonitorLogMode ? std::string("Viewing MVMON System Log ")
                              : "Viewing Log for node: " + std::string(fileName.substr(fileName.size() - 3));
  common::FastPrint(con.pf, title, 5, 4, con.colours.window);
  common::StuffKeys(con.pf, common::ExtendedKeyText(platform::scan::kEnd));
  // A log that cannot be opened shows nothing and leaves the stuffed End behind.
  // A taller frame shows more of the log.
  if (common::BrowseFile(con.pf, fileName, {6, 2, 23 + frame.Extra(), 78, kViewerAttr, kTabWidth}).error != 0)
    con.pf.keys.Clear();
}

}  // namespace

console::Redraw ViewLog(Console& con, std::string_view fileName, int mode) {
  const std::string dir = mode == kMonitorLogMode ? con.pf.homeDir : con.settings.mvLogDir;
  if (EnterDir(con, dir)) ShowViewer(con, fileName, mode);
  ReturnHome(con);
  return console::Redraw::kScreen | console::Redraw::kRefresh;
}

}  // namespace mvmon
