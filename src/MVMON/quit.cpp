#include "MVMON/quit.h"

#include "MVCURSOR/regions.h"
#include "MVFILE/shared_io.h"
#include "MVMON/bbs_claim.h"
#include "MVMON/node_control.h"
#include "common/screen.h"
#include "console/console.h"

namespace mvmon {

// The on-exit settings wait no longer than one bounded wait in all, so a locked file never
// keeps F10 from ending; what could not be written is logged once, by node.
void Quit(console::Console& con) {
  mvfile::UpdateBudget budget;
  SetFlagsOnEveryNode(con, ToggleChanges(con.settings.onExit), budget);
  mvfile::LogUnwritten(con, "On-exit settings", budget);
  ReleaseBbsClaim(con);
  mvcursor::MousePointer(con, false);
  common::ClearBox(con.pf, 1, 1, con.pf.video.rows, con.pf.video.cols, 7);
  con.state.quitRequested = true;
}

}  // namespace mvmon
