#include "MVMON/system_control.h"

#include <string>

#include "MVFILE/refresh.h"
#include "MVMON/node_control.h"
#include "common/screen.h"
#include "console/console.h"

namespace mvmon {

void DownAllAfterLogoff(console::Console& con) {
  const int last = mvfile::LastNodeInFile(con);  // no down request for a node the BBS lacks
  for (int n = 1; n <= last; ++n) {
    SetNodeFlag(con, 9, -1, n);
    CreateDownFile(con, n);
    con.nodes[n].DownRequest = mvfile::kDownAfterLogoff;
  }
}

void DownAllNow(console::Console& con) {
  DownAllAfterLogoff(con);
  const int last = mvfile::LastNodeInFile(con);
  for (int n = 1; n <= last; ++n) {
    SetNodeFlag(con, 10, -1, n);
    CreateDownFile(con, n);
    con.nodes[n].DownRequest = mvfile::kLogoffNow;
  }
}

void StartSystemDown(console::Console& con) {
  DownAllNow(con);
  con.state.SystemDownState = -1;
  common::FastPrint(con.pf, kBringingDownText, 1, 23, con.colours.alert);
}

namespace {

void ReleaseNextDown(console::Console& con) {
  for (int n = 1; n <= con.nodes.MaxNode(); ++n) {
    SetNodeFlag(con, 9, 0, n);
    DeleteDownFile(con, n);
    con.nodes[n].DownRequest = mvfile::kNoRequest;
  }
}

void ReleaseLogoff(console::Console& con) {
  for (int n = 1; n <= con.nodes.MaxNode(); ++n) {
    DeleteDownFile(con, n);
    SetNodeFlag(con, 10, 0, n);
  }
}

}  // namespace

void BringAllNodesUp(console::Console& con) {
  ReleaseNextDown(con);
  ReleaseLogoff(con);
}

void BringSystemBackUp(console::Console& con) {
  ReleaseNextDown(con);
  con.state.SystemDownState = 0;
  common::FastPrint(con.pf, std::string(14, '\xC4'), 1, 23, mvinit::kListColour);
  ReleaseLogoff(con);
}

}  // namespace mvmon
