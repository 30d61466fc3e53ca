/*
 * Compares a snapshot with the one kept from the reading before and turns the differences into
 * events. Both forms of Next lead to Events, which goes through the nodes in order, has Changes
 * report what differs between two readings of a node, then adds the alarms, and ends with the
 * check for the whole system. The last snapshot, the alarm marks and the system-down flag carry
 * over between calls, so one detector must be given its snapshots in the order they were taken.
 * Events also writes to the snapshot it is given, filling unreadable nodes from the last one.
 */
#include "MVMON/status/status_events.h"

#include <algorithm>

#include "MVFILE/node_model.h"
#include "MVFILE/node_record.h"
#include "MVMON/status/status_json.h"

namespace mvmon {
namespace {

std::string NodeText(int n) {
  return "Node " + std::to_string(n);
}

// Two readings with nobody on line are not the same caller, so Changes reports no activity or chat
// for an empty node.
bool SameCaller(const NodeState& a, const NodeState& b) {
  return a.onLine && b.onLine && a.callerName == b.callerName;
}

std::string ChatDescription(const NodeState& n) {
  std::string text = Cp437Trimmed(mvfile::ChatText(n.record.chatCode));
  if (n.chatWith != 0) text += " with node " + std::to_string(n.chatWith);
  return text;
}

// Holds references to the time and the list in Events, so it must not outlive that call.
struct Emitter {
  const std::string& time;
  std::vector<ChangeEvent>& out;

  void Add(std::string kind, const NodeState& node, const std::string& text, std::string before = {},
           std::string after = {}) const {
    out.push_back({time, std::move(kind), node.number, Cp437Trimmed(node.callerName), std::move(before),
                   std::move(after), Cp437Text(text)});
  }
  void Alarm(mvfile::AlarmKind kind, const NodeState& node) const {
    Add(std::string(mvfile::AlarmName(kind)), node, mvfile::AlarmText(kind, node));
  }
};

void Changes(const NodeState& was, const NodeState& now, const Emitter& emit) {
  const std::string node = NodeText(now.number);
  const bool same = SameCaller(was, now);
  // Given was, not now, so that the event carries the caller who left. When one caller replaces
  // another between two readings, the logoff comes before the logon.
  if (was.onLine && !same) emit.Add("logoff", was, node + ": " + was.callerName + " logged off");
  const int wasStored = was.record.statusCode, nowStored = now.record.statusCode;
  // True when exactly one side has stored status 0: from 0 to a nonzero code is up, the other way
  // is down, and 0 to 0 is neither.
  const bool downUp = (wasStored == 0) != (nowStored == 0);
  if (downUp && nowStored == 0) emit.Add("down", now, node + " is down");
  if (downUp && wasStored == 0) emit.Add("up", now, node + " is up");
  if (now.onLine && !same) emit.Add("logon", now, node + ": " + now.callerName + " logged on");

  const std::string wasStatus = Cp437Trimmed(mvfile::StatusText(was.status));
  const std::string nowStatus = Cp437Trimmed(mvfile::StatusText(now.status));
  // A caller who came, went or was replaced, or a node that went down or up, already has its own
  // event, so the status change that goes with it is left out. Entering the hung or paging status
  // gives no status event either, but leaving it does.
  const bool callerChanged = was.onLine != now.onLine || (was.onLine && !same);
  const bool alarmStatus = now.status == mvfile::kStatusHung || now.status == mvfile::kStatusPagingSysop;
  if (wasStatus != nowStatus && !downUp && !callerChanged && !alarmStatus)
    emit.Add("status", now, node + " status " + wasStatus + " -> " + nowStatus, wasStatus, nowStatus);
  // Activity and chat are compared within one caller's stay; across two callers the difference
  // would mean nothing.
  if (!same) return;
  if (was.record.activityCode != now.record.activityCode) {
    const std::string a = Cp437Trimmed(mvfile::ActivityText(was.record.activityCode));
    const std::string b = Cp437Trimmed(mvfile::ActivityText(now.record.activityCode));
    emit.Add("activity", now, node + ": " + now.callerName + " activity " + a + " -> " + b, a, b);
  }
  // The partner counts as well as the code: the same chat code with node 3 and then node 5 is a
  // change.
  if (was.record.chatCode != now.record.chatCode || was.chatWith != now.chatWith) {
    const std::string a = ChatDescription(was), b = ChatDescription(now);
    emit.Add("chat", now, node + ": " + now.callerName + " chat " + a + " -> " + b, a, b);
  }
}

}  // namespace

bool IsAlarm(const ChangeEvent& e) {
  // Emitter::Alarm takes its kinds from mvfile::AlarmName, so an alarm whose name is not in this
  // list would still be an event but would not count as an alarm here.
  static constexpr std::string_view kAlarms[] = {"hung", "page", "vip", "badcaller", "sectrap", "systemdown"};
  return std::find(std::begin(kAlarms), std::end(kAlarms), e.kind) != std::end(kAlarms);
}

std::vector<ChangeEvent> ChangeDetector::Next(Snapshot& s) {
  return Events(s, nullptr);
}

std::vector<ChangeEvent> ChangeDetector::Next(Snapshot& s, std::span<const mvfile::RaisedAlarm> raised) {
  // The pointer is set even when the span is empty, so an empty list means no alarms and does not
  // fall back on the marks.
  return Events(s, &raised);
}

std::vector<ChangeEvent> ChangeDetector::Events(Snapshot& s,
                                                const std::span<const mvfile::RaisedAlarm>* raised) {
  const std::string time = IsoLocalTime(s.taken.date, s.taken.seconds);
  std::vector<ChangeEvent> out;
  const Emitter emit{time, out};
  marks_.resize(s.nodes.size());
  for (std::size_t i = 0; i < s.nodes.size(); ++i) {
    NodeState& now = s.nodes[i];
    // Null on the first snapshot and for a node beyond the size of the last one; such a node shows
    // no changes but can still raise alarms.
    const NodeState* was = last_ && i < last_->nodes.size() ? &last_->nodes[i] : nullptr;
    if (now.state == RecordState::kUnreadable) {
      if (!was) continue;
      // The copy goes into the snapshot itself, which becomes last_ below. The values so survive
      // several unreadable readings in a row, and the next good one is compared with them.
      now = *was;  // the last values stand until the record can be read again
      now.state = RecordState::kUnreadable;
      continue;
    }
    if (was && !mvfile::Absent(*was) && !mvfile::Absent(now)) Changes(*was, now, emit);
    if (!raised) {
      const mvfile::AlarmSet alarms = mvfile::RaiseAlarms(now, marks_[i], settings_);
      for (const mvfile::AlarmKind kind : mvfile::kAlarmKinds)
        if (alarms.Has(kind)) emit.Alarm(kind, now);
      continue;
    }
    for (const mvfile::RaisedAlarm& a : *raised)
      if (a.node == now.number) emit.Alarm(a.kind, now);
  }
  const bool down = mvfile::EveryNodeDown(s.nodes);
  // Reported on the step from not down to down; systemDown_ then keeps it quiet until a reading
  // finds the system no longer down.
  if (down && !systemDown_) out.push_back({time, "systemdown", 0, "", "", "", "Every node is down"});
  systemDown_ = down;
  last_ = s;
  return out;
}

}  // namespace mvmon
