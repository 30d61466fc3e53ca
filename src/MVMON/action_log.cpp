/*
 * Words the outcome of an action as one log line. Callers gather failures through Note or OnNode;
 * LogAction then builds the text from them, and a failure goes to the notice row before it goes to
 * the log.
 */
#include "MVMON/action_log.h"

#include <algorithm>
#include <string>

#include "common/files.h"
#include "common/format.h"
#include "console/monitor_log.h"

namespace mvmon {

ActionResult ActionResult::OnNode(int node, int error) {
  ActionResult r;
  r.Note(node, error);
  return r;
}

void ActionResult::Note(int node, int err) {
  if (err == 0) return;
  error = err;
  // A node that fails twice is listed once, while error has already taken the later failure's
  // code.
  if (std::find(failedNodes.begin(), failedNodes.end(), node) == failedNodes.end())
    failedNodes.push_back(node);
}

void LogAction(console::Console& con, std::string_view what, const ActionResult& result) {
  std::string line(what);
  if (!result.ok()) {
    line += " failed";
    if (result.everyNode)
      line += std::string(" for node") + (result.failedNodes.size() > 1 ? "s " : " ") +
              common::NumberRanges(result.failedNodes);
    line += " (" + common::DosErrorText(result.error) + ")";
    // Row 1 has 80 columns: the sysop knows what they did at the keyboard.
    constexpr std::string_view kSysop = "Sysop: ";
    console::ShowNotice(con, line.rfind(kSysop, 0) == 0 ? line.substr(kSysop.size()) : line);
    return console::WriteLogLine(con, line);
  }
  console::WriteLogLine(con, line);
}

}  // namespace mvmon
