#include "MVMON/status/status_events.h"

#include <algorithm>

#include "MVFILE/alarms.h"
#include "MVFILE/refresh.h"
#include "MVMON/status/status_json.h"

namespace mvmon {
namespace {

std::string NodeText(int n) { return "Node " + std::to_string(n); }

bool SameCaller(const NodeState& a, const NodeState& b) {
  return a.onLine && b.onLine && a.callerName == b.callerName;
}

std::string ChatDescription(const NodeState& n) {
  std::string text = Cp437Trimmed(mvfile::ChatText(n.record.chatCode));
  if (n.chatWith != 0) text += " with node " + std::to_string(n.chatWith);
  return text;
}

struct Emitter {
  const std::string& time;
  std::vector<ChangeEvent>& out;

  void Add(std::string kind, const NodeState& node, std::string text, std::string before = {},
           std::string after = {}) const {
    out.push_back({time, std::move(kind), node.number, Cp437Trimmed(node.callerName), std::move(before),
                   std::move(after), Cp437Text(text)});
  }
};

void Changes(const NodeState& was, const NodeState& now, const Emitter& emit) {
  const std::string node = NodeText(now.number);
  const bool same = SameCaller(was, now);
  if (was.onLine && !same) emit.Add("logoff", was, node + ": " + was.callerName + " logged off");
  const int wasStored = was.record.statusCode, nowStored = now.record.statusCode;
  const bool downUp = (wasStored == 0) != (nowStored == 0);
  if (downUp && nowStored == 0) emit.Add("down", now, node + " is down");
  if (downUp && wasStored == 0) emit.Add("up", now, node + " is up");
  if (now.onLine && !same) emit.Add("logon", now, node + ": " + now.callerName + " logged on");

  const std::string wasStatus = Cp437Trimmed(mvfile::StatusText(was.status));
  const std::string nowStatus = Cp437Trimmed(mvfile::StatusText(now.status));
  const bool callerChanged = was.onLine != now.onLine || (was.onLine && !same);
  const bool alarmStatus = now.status == mvfile::kStatusHung || now.status == mvfile::kStatusPagingSysop;
  if (wasStatus != nowStatus && !downUp && !callerChanged && !alarmStatus)
    emit.Add("status", now, node + " status " + wasStatus + " -> " + nowStatus, wasStatus, nowStatus);
  if (!same) return;
  if (was.record.activityCode != now.record.activityCode) {
    const std::string a = Cp437Trimmed(mvfile::ActivityText(was.record.activityCode));
    const std::string b = Cp437Trimmed(mvfile::ActivityText(now.record.activityCode));
    emit.Add("activity", now, node + ": " + now.callerName + " activity " + a + " -> " + b, a, b);
  }
  if (was.record.chatCode != now.record.chatCode || was.chatWith != now.chatWith) {
    const std::string a = ChatDescription(was), b = ChatDescription(now);
    emit.Add("chat", now, node + ": " + now.callerName + " chat " + a + " -> " + b, a, b);
  }
}

bool Present(const NodeState& n) { return n.state != RecordState::kMissing; }

bool EveryNodeDown(const Snapshot& s) {
  const auto down = [](const NodeState& n) { return !Present(n) || n.record.statusCode == 0; };
  return std::any_of(s.nodes.begin(), s.nodes.end(), Present) && std::all_of(s.nodes.begin(), s.nodes.end(), down);
}

}  // namespace

bool IsAlarm(const ChangeEvent& e) {
  static constexpr std::string_view kAlarms[] = {"hung", "page", "vip", "badcaller", "sectrap", "systemdown"};
  return std::find(std::begin(kAlarms), std::end(kAlarms), e.kind) != std::end(kAlarms);
}

std::string AlarmLine(const NodeState& n, std::string_view kind) {
  const std::string& name = n.callerName;
  if (kind == "hung") {
    const mvfile::Stamp& due = n.record.dueOffStamp;
    return mvfile::HungAlarmText(n.number, name, mvfile::StampTimeText(due.seconds), mvfile::StampDateText(due.day));
  }
  std::string line = NodeText(n.number) + ": ";
  if (kind == "page") return line + mvfile::PageLogLine(name);
  if (kind == "vip") return line + mvfile::VipLogLine(name);
  if (kind == "sectrap") return line + mvfile::SecTrapLogLine(name, n.secLevel);
  return line + "Bad caller " + name;  // a reader logs nobody off
}

// The console's marks: an alarm is raised once while its occasion lasts (hung until the
// node is no longer hung; page, VIP and security trap while the same caller stays on
// line; a bad caller while the name stays on the node).
void ChangeDetector::Alarms(const NodeState& n, Marks& m, const std::string& time,
                            std::vector<ChangeEvent>& out) const {
  const Emitter emit{time, out};
  const auto raise = [&](std::string kind) { emit.Add(kind, n, AlarmLine(n, kind)); };
  if (n.hung && !m.hung) raise("hung");
  m.hung = n.hung;
  if (n.badCaller && !m.bad) raise("badcaller");
  m.bad = n.badCaller;
  if (!n.onLine) {
    m.page = m.vip = m.secTrap = false;
    return;
  }
  if (n.paging && !m.page) raise("page");
  m.page = m.page || n.paging;
  if (settings_.callerAlarm.on && n.vip && !m.vip) raise("vip");
  m.vip = m.vip || (settings_.callerAlarm.on && n.vip);
  if (settings_.secAlarm.on && n.secTrap && !m.secTrap) raise("sectrap");
  m.secTrap = m.secTrap || (settings_.secAlarm.on && n.secTrap);
}

std::vector<ChangeEvent> ChangeDetector::Next(Snapshot& s) {
  const std::string time = IsoLocalTime(s.taken.date, s.taken.seconds);
  std::vector<ChangeEvent> out;
  const Emitter emit{time, out};
  marks_.resize(s.nodes.size());
  for (std::size_t i = 0; i < s.nodes.size(); ++i) {
    NodeState& now = s.nodes[i];
    const NodeState* was = last_ && i < last_->nodes.size() ? &last_->nodes[i] : nullptr;
    if (now.state == RecordState::kUnreadable) {
      if (!was) continue;
      now = *was;  // the last values stand until the record can be read again
      now.state = RecordState::kUnreadable;
      continue;
    }
    if (was && Present(*was) && Present(now)) Changes(*was, now, emit);
    Alarms(now, marks_[i], time, out);
  }
  const bool down = EveryNodeDown(s);
  if (down && !systemDown_) out.push_back({time, "systemdown", 0, "", "", "", "Every node is down"});
  systemDown_ = down;
  last_ = s;
  return out;
}

}  // namespace mvmon
