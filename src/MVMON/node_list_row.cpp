/*
 * Turns a node's state into the texts of its list row. NoValuesToShow decides first whether the
 * row gets only its number and a placeholder; otherwise NodeListTexts fills the columns from the
 * state and its record, several of them only while the node is on line.
 */
#include "MVMON/node_list_row.h"

#include "MVFILE/node_record.h"
#include "MVFILE/node_model.h"

namespace mvmon {
namespace {

constexpr const char* kWaitingText = "Waiting For Calls...";
constexpr const char* kLocalSpeed = "Local";

}  // namespace

bool NoValuesToShow(const NodeState& n) {
  // A record locked since the first reading has nothing to show; one locked later keeps the
  // values of the last reading.
  return mvfile::Absent(n) ||
         (n.state == RecordState::kUnreadable && n.record.statusCode == 0 && n.callerName.empty());
}

std::array<std::string, kListColumns> NodeListTexts(const NodeState& n) {
  std::array<std::string, kListColumns> t;
  t[kColNode] = std::to_string(n.number);
  if (NoValuesToShow(n)) {
    t[kColName] = mvfile::Absent(n) ? "(no record)" : "(unreadable)";
  } else {
    const mvfile::NodeRecord& r = n.record;
    t[kColStatus] = mvfile::StatusText(n.status);
    if (n.onLine) t[kColChat] = mvfile::ChatText(r.chatCode);
    if (n.chatWith != 0 && r.chatCode > 1) t[kColWith] = std::to_string(n.chatWith);
    if (n.onLine) t[kColActivity] = mvfile::ActivityText(r.activityCode);
    if (n.onLine) t[kColSpeed] = r.speed == 0 ? kLocalSpeed : std::to_string(r.speed);
    t[kColName] = n.onLine ? n.callerName : r.statusCode == mvfile::kStatusUp ? kWaitingText : "";
    t[kColFrom] = n.callerExtra;
    t[kColLevel] = n.secLevel;
  }
  // One byte is one character in CP437, so cutting by bytes is exact. The 20 characters of
  // kWaitingText lose their last dot in the 19 of the name column.
  for (std::size_t i = 0; i < kListColumns; ++i) t[i] = t[i].substr(0, kListWidths[i]);
  return t;
}

}  // namespace mvmon
