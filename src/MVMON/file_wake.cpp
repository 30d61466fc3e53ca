#include "MVMON/file_wake.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "MVDISP/chat_window.h"
#include "MVDISP/views.h"
#include "MVMON/chat.h"
#include "MVMON/redraw.h"
#include "console/console.h"

namespace mvmon {
namespace {

// The watch of one file, kept on the file that DOS path names now.
void KeepWatch(console::Console& con, console::FileWatch& w, const std::string& dosPath) {
  if (w.dosPath == dosPath && (w.id >= 0 || w.tried)) return;
  platform::FileChanges& changes = con.pf.changes();
  if (w.id >= 0) changes.Forget(w.id);
  w = {};
  w.dosPath = dosPath;
  w.tried = true;
  std::string host;
  if (dosPath.empty() || con.pf.files().Resolve(dosPath, host) != 0) return;
  w.id = changes.Watch(host);
}

bool Changed(console::Console& con, const console::FileWatch& w) {
  if (w.id < 0) return false;
  const platform::ChangeSet bit = 1u << w.id;
  const bool changed = (con.pf.fileChanges & bit) != 0;
  con.pf.fileChanges &= ~bit;
  return changed;
}

}  // namespace

void FollowFileChanges(console::Console& con) {
  console::FileWake& wake = con.state.wake;
  console::ConsoleState& s = con.state;
  const bool chatShown = s.viewMode == console::kViewChat;
  KeepWatch(con, wake.chatFile, chatShown ? mvdisp::ChatFileName(con, s.ChatNode) : std::string());
  const double now = console::Now(con);
  if (Changed(con, wake.nodeFile) && wake.changeSeenAt < 0) wake.changeSeenAt = now;
  if (Changed(con, wake.chatFile) && chatShown) ChatFollow(con);
  con.pf.fileChanges = 0;  // files no longer watched
  if (s.refreshInProgress || SecondsToChangePass(con) != 0) return;
  RefreshNodes(con);
  wake.lastChangePass = console::Now(con);
  if (!s.SaverActive) mvdisp::ShowView(con);
}

double SecondsToChangePass(const console::Console& con) {
  const console::FileWake& wake = con.state.wake;
  if (wake.changeSeenAt < 0) return -1;
  const double now = console::Now(con);
  // Differences of the time of day: a wait over midnight counts as long past.
  const double settled = mvfile::kChangeSettle - std::fabs(now - wake.changeSeenAt);
  const double spaced =
      wake.lastChangePass < 0 ? 0 : mvfile::kChangePassGap - std::fabs(now - wake.lastChangePass);
  return std::max({0.0, settled, spaced});
}

void ChangesReadByPass(console::Console& con) {
  console::FileWake& wake = con.state.wake;
  KeepWatch(con, wake.nodeFile, con.settings.nodeInfoPath);  // watched before it is read
  con.pf.fileChanges |= con.pf.changes().Take();
  Changed(con, wake.nodeFile);
  wake.changeSeenAt = -1;
  wake.nodeFile.tried = false;  // one that could not be watched is tried again next pass
}

}  // namespace mvmon
