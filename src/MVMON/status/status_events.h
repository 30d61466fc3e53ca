// Change events between two snapshots: a caller logging on or off, a change of status,
// activity or chat, a node going down or up, and the alarms the console raises (hung, page,
// vip, badcaller, sectrap), each alarm once per occasion by the console's own marks. Used by
// --watch and by any other reader that reports changes.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "MVINIT/settings.h"
#include "MVMON/status/status_snapshot.h"

namespace mvmon {

struct ChangeEvent {
  std::string time;  // ISO 8601 of the snapshot that showed the change
  std::string kind;  // logon logoff status activity chat down up hung page vip badcaller sectrap systemdown
  int node = 0;      // 0 for the whole system
  std::string caller;         // UTF-8
  std::string before, after;  // the texts that changed (status, activity, chat)
  std::string text;           // one line for people; for an alarm the console's log line
};

bool IsAlarm(const ChangeEvent& event);  // the kinds the alarm command runs for

// The line of an alarm standing on a node (hung, page, vip, badcaller, sectrap), in CP437:
// the console's log line after "Node <n>: ", so that each line names its node (the hung
// line names it already).
std::string AlarmLine(const NodeState& node, std::string_view kind);

class ChangeDetector {
 public:
  explicit ChangeDetector(const mvinit::Settings& settings) : settings_(settings) {}

  // The events from the last snapshot to this one. A node this one could not read keeps
  // its last values (and shows no change). The first snapshot gives only the alarms that
  // already stand.
  std::vector<ChangeEvent> Next(Snapshot& snapshot);

 private:
  struct Marks {
    bool hung = false, page = false, vip = false, bad = false, secTrap = false;
  };
  void Alarms(const NodeState& node, Marks& marks, const std::string& time, std::vector<ChangeEvent>& out) const;

  const mvinit::Settings& settings_;
  std::optional<Snapshot> last_;
  std::vector<Marks> marks_;
  bool systemDown_ = false;
};

}  // namespace mvmon
