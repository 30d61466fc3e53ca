// The sysop's actions in MVMON.LOG: one line for each thing done to the nodes from the
// keyboard (and from a scheduled event or an MQTT command), written once the change has
// been made, saying that it was, or what could not be written (shown on row 1 too).
#pragma once

#include <string_view>
#include <vector>

namespace console {
struct Console;
}

namespace mvmon {

// What an action could not write: its nodes' records or down-request files.
struct ActionResult {
  int error = 0;                 // the DOS error of the last write that failed
  std::vector<int> failedNodes;  // in the order met
  bool everyNode = false;        // the action was for every node: the line names the failed ones

  static ActionResult OnNode(int node, int error);
  static ActionResult OnEveryNode() { return {0, {}, true}; }
  // Keeps a node's failure (error 0 keeps nothing).
  void Note(int node, int error);
  bool ok() const { return failedNodes.empty(); }
};

// "what", or "what failed (DOS error 70 (...))", for an action on every node "what failed
// for nodes 3, 5-7 (...)".
void LogAction(console::Console& con, std::string_view what, const ActionResult& result = {});

}  // namespace mvmon
