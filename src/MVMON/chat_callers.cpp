/*
 * Builds one text row for each node with a caller on line and shows the rows in a popup menu. The
 * menu only informs: the row chosen is dropped and no redraw is asked for.
 */
#include "MVMON/chat_callers.h"

#include "MVDISP/popup.h"
#include "MVFILE/node_record.h"
#include "MVMON/caller_control.h"
#include "common/format.h"
#include "console/console.h"

namespace mvmon {
namespace {
constexpr std::size_t kEntryWidth = 29;
}  // namespace

std::vector<std::string> ChatCallerEntries(const console::Console& con) {
  std::vector<std::string> entries;
  for (int n = 1; n <= con.nodes.MaxNode(); ++n) {
    const mvfile::NodeEntry& e = con.nodes[n];
    if (!CallerOnLine(con, n)) continue;  // hung and paging callers too
    // Adding 1000 and dropping the first digit gives leading zeros: node 7 becomes 1007, then
    // "007".
    const std::string entry = std::to_string(n + 1000).substr(1) + " " + common::Pad(e.callerName, 19) + " " +
                              common::Pad(e.chatText, 5);
    entries.push_back(entry.substr(0, kEntryWidth));
  }
  // Keeps the menu from being opened with no rows.
  if (entries.empty()) entries.emplace_back("No Caller's Chat Status");
  return entries;
}

console::Redraw ShowChatCallers(console::Console& con) {
  const std::vector<std::string> entries = ChatCallerEntries(con);
  int choice = 1;
  mvdisp::PopupMenu(con, entries, "Callers Available for chat", "Node| User Name         |Stat", choice);
  return console::Redraw::kNothing;
}

}  // namespace mvmon
