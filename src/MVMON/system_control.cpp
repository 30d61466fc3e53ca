/*
 * Applies the single-node requests of node control to the whole system and keeps the bring-down
 * state and its text on the frame in step. The DownAll functions and RebootAllNodes only send the
 * requests, so their callers add MarkSystemDown when the console should show a bring-down.
 */
#include "MVMON/system_control.h"

#include <string>

#include "MVDISP/screens.h"
#include "MVFILE/refresh.h"
#include "MVMON/node_control.h"
#include "common/screen.h"
#include "console/console.h"

namespace mvmon {
namespace {

using mvdisp::kDownTextCol;
using mvdisp::kDownTextRow;
// The horizontal single line of CP437.
constexpr char kFrameLine = '\xC4';

// No down request for a node the BBS lacks.
void ForEachNodeInFile(console::Console& con, void (*request)(console::Console&, int)) {
  const int last = mvfile::LastNodeInFile(con);
  for (int n = 1; n <= last; ++n) request(con, n);
}

}  // namespace

void DownAllAfterLogoff(console::Console& con) {
  ForEachNodeInFile(con, NodeDownAfterLogoff);
}

void DownAllNow(console::Console& con) {
  ForEachNodeInFile(con, NodeDownNow);
}

void RebootAllNodes(console::Console& con) {
  ForEachNodeInFile(con, NodeDownAndReboot);
}

void MarkSystemDown(console::Console& con, std::string_view text) {
  con.state.SystemDownState = console::SystemDown::kRequested;
  common::FastPrint(con.pf, text, kDownTextRow, kDownTextCol, con.colours.alert);
}

void StartSystemDown(console::Console& con) {
  DownAllNow(con);
  MarkSystemDown(con, mvdisp::kBringingDownText);
}

void BringAllNodesUp(console::Console& con) {
  // Runs to MaxNode, not to the last node in the file as the down requests do, and leaves
  // SystemDownState alone.
  for (int n = 1; n <= con.nodes.MaxNode(); ++n) NodeUp(con, n);
}

void BringSystemBackUp(console::Console& con) {
  BringAllNodesUp(con);
  con.state.SystemDownState = console::SystemDown::kNormal;
  // Draws kDownTextWidth line characters over the text, so a longer text would leave its tail on
  // the frame.
  common::FastPrint(con.pf, std::string(mvdisp::kDownTextWidth, kFrameLine), kDownTextRow, kDownTextCol,
                    mvinit::kListColour);
}

}  // namespace mvmon
