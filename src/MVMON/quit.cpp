#include "MVMON/quit.h"

#include "MVCURSOR/regions.h"
#include "MVMON/node_control.h"
#include "common/screen.h"
#include "console/console.h"

namespace mvmon {

void Quit(console::Console& con) {
  for (int n = 1; n <= con.nodes.MaxNode(); ++n) ApplyToggles(con, n, con.settings.onExit);
  mvcursor::MousePointer(con, false);
  common::ClearBox(con.pf, 1, 1, 25, 80, 7);
  con.state.quitRequested = true;
}

}  // namespace mvmon
