/*
 * Builds the JSON values for snapshots and change events. SnapshotJson joins the result of
 * NodeJson for each node with that of SystemJson, while EventJson stands apart and JsonText turns
 * a value into text. The BBS's text passes through the CP437 helpers here, and a time or speed
 * that is not there becomes null. Objects keep their insertion order, so the order of the
 * statements is the order of the fields a reader sees.
 */
#include "MVMON/status/status_json.h"

#include "MVMON/status/status_events.h"
#include "platform/cp437.h"

namespace mvmon {
namespace {

using json = nlohmann::ordered_json;

// The console's text of a code without its padding (" UP " is "UP").
json Code(int code, const std::string& text) {
  // Leading blanks go here and trailing ones in Cp437Trimmed. A text of blanks alone gives npos,
  // which substr would answer with an exception, hence the empty string.
  const auto start = text.find_first_not_of(' ');
  return {{"code", code}, {"text", Cp437Trimmed(start == std::string::npos ? "" : text.substr(start))}};
}

json Stamp(const mvfile::Stamp& stamp) {
  const std::string iso = IsoStamp(stamp);
  return iso.empty() ? json(nullptr) : json(iso);
}

json Flags(const mvfile::NodeRecord& r) {
  json names = json::array();
  // Flags are numbered from 1, and the number is also the index into the array.
  for (int f = 1; f <= mvfile::kNodeFlagCount; ++f)
    if (r.flags[static_cast<std::size_t>(f)]) names.push_back(mvfile::NodeFlagName(f));
  return names;
}

// The four counters by name.
template <typename T>
json Counters(const std::array<T, 4>& c) {
  json out = json::object();
  for (const mvfile::SystemCounter& k : mvfile::kSystemCounters) out[std::string(k.key)] = c[k.index];
  return out;
}

json Speed(const NodeState& node) {
  // Null covers both nobody on line and a stored speed of 0; the "local" field of NodeJson tells
  // the two apart.
  if (!node.onLine || node.record.speed == 0) return nullptr;
  return node.record.speed;
}

}  // namespace

std::string Cp437Text(std::string_view text) {
  return platform::Cp437TextToUtf8(text);
}

std::string Cp437Trimmed(std::string_view text) {
  const auto end = text.find_last_not_of(' ');
  // For "AB  " the last nonblank is at 1, so 2 characters stay. Empty or all-blank text gives npos
  // and becomes an empty string.
  return Cp437Text(end == std::string_view::npos ? std::string_view{} : text.substr(0, end + 1));
}

std::string_view RecordStateName(RecordState state) {
  switch (state) {
    case RecordState::kOk:
      return "ok";
    case RecordState::kPartial:
      return "partial";
    case RecordState::kMissing:
      return "missing";
    case RecordState::kUnreadable:
      return "unreadable";
  }
  // Reached by a value outside the enumeration; without a default above, the compiler can warn
  // when a new state has no case.
  return "unreadable";
}

json NodeJson(const NodeState& node) {
  json j = {{"node", node.number}, {"state", RecordStateName(node.state)}};
  // A reader must look at "state" first, as the other fields are absent unless it is "ok".
  if (node.state != RecordState::kOk) return j;  // only a whole record is a node
  const mvfile::NodeRecord& r = node.record;
  j["status"] = Code(node.status, mvfile::StatusText(node.status));
  j["storedStatus"] = r.statusCode;
  j["chat"] = Code(r.chatCode, mvfile::ChatText(r.chatCode));
  j["activity"] = Code(r.activityCode, mvfile::ActivityText(r.activityCode));
  j["extra"] = Code(r.extraCode, mvfile::ExtraText(r.extraCode));
  j["caller"] = Cp437Trimmed(node.callerName);
  j["from"] = Cp437Trimmed(node.callerExtra);
  j["secLevel"] = Cp437Trimmed(node.secLevel);
  j["activityDesc"] = Cp437Trimmed(node.activityDesc);
  j["speed"] = Speed(node);
  j["local"] = node.onLine && r.speed == 0;
  // With nobody on line both times are null, whatever stamps the record still holds.
  j["loggedOn"] = node.onLine ? Stamp(r.stamp1) : json(nullptr);
  j["dueOff"] = node.onLine ? Stamp(r.dueOffStamp) : json(nullptr);
  j["hung"] = node.hung;
  j["paging"] = node.paging;
  j["vip"] = node.vip;
  j["badCaller"] = node.badCaller;
  j["secTrap"] = node.secTrap;
  j["flags"] = Flags(r);
  j["chatWith"] = node.chatWith;
  j["minutesLeft"] = r.detailNumber;
  j["totalCalls"] = r.totalCalls;
  return j;
}

json SystemJson(const Snapshot& s) {
  json sys = {{"state", RecordStateName(s.systemState)}};
  // Unlike a node, a partial or missing system record still gives its counters; only an unreadable
  // one is cut down to its state.
  if (s.systemState == RecordState::kUnreadable) return sys;
  sys["totals"] = Counters(s.system.totalCount);
  sys["periods"] = Counters(s.system.periodCount);
  sys["periodReset"] = Stamp(s.system.periodResetStamp);
  return sys;
}

json SnapshotJson(const Snapshot& s) {
  json nodes = json::array();
  for (const NodeState& node : s.nodes) nodes.push_back(NodeJson(node));
  return {{"version", kStatusSchemaVersion}, {"generated", IsoLocalTime(s.taken.date, s.taken.seconds)},
          {"complete", s.complete},          {"maxNode", s.nodes.size()},
          {"system", SystemJson(s)},         {"nodes", std::move(nodes)}};
}

json EventJson(const ChangeEvent& e) {
  json j = {{"time", e.time}, {"event", e.kind}, {"node", e.node == 0 ? json(nullptr) : json(e.node)}};
  if (!e.caller.empty()) j["caller"] = e.caller;
  // The two go together: if one is empty and the other is not, the empty one is written too, as a
  // value in its own right.
  if (!e.before.empty() || !e.after.empty()) {
    j["before"] = e.before;
    j["after"] = e.after;
  }
  j["text"] = e.text;
  return j;
}

std::string JsonText(const json& j) {
  // An indent of -1 keeps the text on one line. The library's default handler would throw on bytes
  // that are not UTF-8, so replace is asked for.
  return j.dump(-1, ' ', false, json::error_handler_t::replace);
}

}  // namespace mvmon
