#include "MVMON/quit.h"

#include "MVCURSOR/regions.h"
#include "MVMON/node_control.h"
#include "common/screen.h"
#include "console/console.h"

namespace mvmon {

void Quit(console::Console& con) {
  const mvinit::Toggles& dn = con.settings.onExit;
  for (int n = 1; n <= con.nodes.MaxNode(); ++n) {
    ApplyToggleSetting(con, 2, n, dn.printer);
    ApplyToggleSetting(con, 3, n, dn.page);
    ApplyToggleSetting(con, 4, n, dn.bell);
    ApplyToggleSetting(con, 5, n, dn.keyboard);
  }
  mvcursor::MousePointer(con, false);
  common::ClearBox(con.pf, 1, 1, 25, 80, 7);
  con.state.quitRequested = true;
}

}  // namespace mvmon
