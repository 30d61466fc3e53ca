/*
 * Sends one node request to a range of nodes and collects each node's result, so a node that fails
 * does not stop those after it. Down requests end at the last node in NODEINFO.DAT, while the up
 * request goes on to MAXNODE. The bring-down state and its frame text are handled apart from the
 * requests, so a caller can pair them with another request or text.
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
// The single horizontal line of code page 437.
constexpr char kFrameLine = '\xC4';

using NodeRequest = int (*)(console::Console&, int);

ActionResult ForNodes(console::Console& con, int last, NodeRequest request) {
  ActionResult result = ActionResult::OnEveryNode();
  for (int n = 1; n <= last; ++n) result.Note(n, request(con, n));
  return result;
}

// No down request for a node the BBS lacks.
ActionResult ForEachNodeInFile(console::Console& con, NodeRequest request) {
  return ForNodes(con, mvfile::LastNodeInFile(con), request);
}

}  // namespace

ActionResult DownAllAfterLogoff(console::Console& con) {
  return ForEachNodeInFile(con, NodeDownAfterLogoff);
}

ActionResult DownAllNow(console::Console& con) {
  return ForEachNodeInFile(con, NodeDownNow);
}

ActionResult RebootAllNodes(console::Console& con) {
  return ForEachNodeInFile(con, NodeDownAndReboot);
}

void MarkSystemDown(console::Console& con, std::string_view text) {
  con.state.SystemDownState = console::SystemDown::kRequested;
  common::FastPrint(con.pf, text, kDownTextRow, kDownTextCol, con.colours.alert);
}

ActionResult StartSystemDown(console::Console& con) {
  ActionResult result = DownAllNow(con);
  // Done whatever result holds: nodes that could not be written do not hold back the bring-down
  // state.
  MarkSystemDown(con, mvdisp::kBringingDownText);
  return result;
}

ActionResult BringAllNodesUp(console::Console& con) {
  return ForNodes(con, con.nodes.MaxNode(), NodeUp);
}

ActionResult BringSystemBackUp(console::Console& con) {
  ActionResult result = BringAllNodesUp(con);
  con.state.SystemDownState = console::SystemDown::kNormal;
  // Draws the frame line over kDownTextWidth columns; a longer text given to MarkSystemDown would
  // leave its end standing.
  common::FastPrint(con.pf, std::string(mvdisp::kDownTextWidth, kFrameLine), kDownTextRow, kDownTextCol,
                    mvinit::kListColour);
  return result;
}

}  // namespace mvmon
