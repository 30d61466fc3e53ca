// Change events between two readings: a caller logging on or off, a change of status,
// activity or chat, a node going down or up, the whole system down, and the alarms (hung,
// page, vip, badcaller, sectrap), each once per occasion by the node model's marks: those the
// detector keeps for a reader, or the console's own when its pass raised them.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "MVFILE/node_state.h"
#include "MVINIT/settings.h"
#include "MVMON/status/status_snapshot.h"

namespace mvmon {

struct ChangeEvent {
  std::string time;    // ISO 8601 of the snapshot that showed the change
  std::string kind;    // logon logoff status activity chat down up hung page vip badcaller sectrap systemdown
  int node = 0;        // 0 for the whole system
  std::string caller;  // UTF-8
  std::string before, after;  // the texts that changed (status, activity, chat)
  std::string text;           // one line for people; for an alarm the model's line naming the node
};

bool IsAlarm(const ChangeEvent& event);  // the kinds the alarm command runs for

class ChangeDetector {
 public:
  explicit ChangeDetector(const mvinit::Settings& settings) : settings_(settings) {}

  // A reader's events from the last snapshot to this one, its alarms by the marks kept here.
  // A node this one could not read keeps its last values (and shows no change). The first
  // snapshot gives only the alarms that already stand.
  std::vector<ChangeEvent> Next(Snapshot& snapshot);
  // The same changes with the alarms given instead: those the console's pass raised by its
  // own marks.
  std::vector<ChangeEvent> Next(Snapshot& snapshot, std::span<const mvfile::RaisedAlarm> raised);

 private:
  std::vector<ChangeEvent> Events(Snapshot& snapshot, const std::span<const mvfile::RaisedAlarm>* raised);

  const mvinit::Settings& settings_;
  std::optional<Snapshot> last_;
  std::vector<mvfile::AlarmMarks> marks_;
  bool systemDown_ = false;
};

}  // namespace mvmon
