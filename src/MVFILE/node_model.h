// One node model for every front end: what a node is (only a whole record is one), its
// state by the console's rules (the first "@" dropped, the chat shown on the partner, hung,
// paging the sysop, the VIP, bad-caller and alarm-level lists), when each alarm is raised,
// the system down, and the alarms' texts. The console's refresh, --status, --watch, --serve
// and MQTT all take their nodes from here.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "MVFILE/node_state.h"
#include "platform/clock.h"

namespace mvinit {
struct Settings;
}

namespace mvfile {

// A node the file holds no whole record for (cut short or past the end): it is no node.
inline bool Absent(const NodeState& n) {
  return n.state == RecordState::kPartial || n.state == RecordState::kMissing;
}

// What a record cut short, past the end or locked is, from the bytes an access got.
RecordState StateOfRead(int error, std::size_t got);

// The record taken into the state: decoded, its texts without their first "@" (the caller's
// only while a caller is on line), the due-off stamp as the hung rule reads its shown texts.
void TakeRecord(NodeState& node, ConstRecordSpan record);
// The rules that change with the time and the settings, for a node whose record is taken:
// the shown status, hung (past due-off plus the hung tolerance), paging the sysop (not while
// hung), the lists, its own chat partner.
void JudgeNode(NodeState& node, const mvinit::Settings& settings, const platform::Now& now);
// Both, for a node read whole.
void DeriveNode(NodeState& node, ConstRecordSpan record, const mvinit::Settings& settings,
                const platform::Now& now);

// The chat shows on the partner too when the partner, read earlier in the same pass, records
// none.
void MirrorChat(const NodeState& node, NodeState& partner);
// The same for every node of a reading, in order.
void MirrorChats(std::vector<NodeState>& nodes);

// The node reports DOWN, or is no node (one whose record stands from an earlier reading
// counts as last read).
bool NodeIsDown(const NodeState& node);
// No node the file holds reports anything but DOWN.
bool EveryNodeDown(std::span<const NodeState> nodes);

// The hung rule on the due-off stamp as shown: due off on an earlier day, or today and past
// the due-off time plus the tolerance; a limit past midnight waits for the date test.
bool PastDueOff(int dueDay, long dueSeconds, const platform::Now& now, int tolerance);

// -1 when text without trailing blanks is not empty and equals some entry without its
// trailing blanks, ASCII letters compared without regard to case; else 0.
int MatchList(std::string_view text, const std::vector<std::string>& list);

// The alarms raised in one look at a node.
struct AlarmSet {
  unsigned bits = 0;
  bool Has(AlarmKind k) const { return (bits & (1u << static_cast<unsigned>(k))) != 0; }
  void Add(AlarmKind k) { bits |= 1u << static_cast<unsigned>(k); }
  bool Empty() const { return bits == 0; }
};
// The alarms whose condition holds for the node now; the VIP and security-level alarms only
// while switched on.
AlarmSet StandingAlarms(const NodeState& node, const mvinit::Settings& settings);
// The alarms the node raises now, each once per occasion by its marks; the VIP and
// security-level alarms only while switched on. badCallerHeld: the console is bringing the
// node down already, so its bad caller waits (and is raised once it is not). A node that is
// no node raises nothing and forgets its marks; one whose record is locked keeps them.
AlarmSet RaiseAlarms(const NodeState& node, AlarmMarks& marks, const mvinit::Settings& settings,
                     bool badCallerHeld = false);

// "hung", "page", "vip", "badcaller", "sectrap": the alarm command's and the events' names.
std::string_view AlarmName(AlarmKind kind);
// The one line of an alarm for every front end (the alarm command, the change events, the web
// page, MQTT), in CP437, naming its node: "Node 3: VIP caller LISA YOUNG detected on system".
std::string AlarmText(AlarmKind kind, const NodeState& node);

// The console's MVMON.LOG lines of the alarms.
std::string HungLogLine(int n);
std::string HungDetailLine(std::string_view callerName, std::string_view time3, std::string_view date3);
std::string PageLogLine(std::string_view callerName);
std::string VipLogLine(std::string_view callerName);
std::string BadCallerLogLine(std::string_view callerName);
std::string SecTrapLogLine(std::string_view callerName, std::string_view secLevel);

// Shown forms of a stored stamp: the date as mm-dd-yyyy, blank when the day number is out
// of range; the time as hh:mm, "INVLD" outside 0..86400.
std::string StampDateText(int storedDay);
std::string StampTimeText(std::int32_t seconds);
// The time's form without a string, for the refresh.
class TimeChars {
 public:
  explicit TimeChars(std::int32_t seconds);
  std::string_view view() const { return {text_, 5}; }

 private:
  char text_[5];
};

}  // namespace mvfile
