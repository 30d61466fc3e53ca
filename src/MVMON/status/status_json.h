// The snapshot and the change events as JSON, one schema for every reader (--status --json,
// --watch --json, the web page's /status.json and /events, the MQTT topics).
// kStatusSchemaVersion changes only when a field changes meaning or goes away; man/MVMON.1
// (JSON OUTPUT) has the fields and what each version changed.
#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "MVMON/status/status_snapshot.h"

namespace mvmon {

// 2: the system totals and period counters are objects of named counters, not arrays.
inline constexpr int kStatusSchemaVersion = 2;

struct ChangeEvent;

// CP437 text from the BBS's files as UTF-8.
std::string Cp437Text(std::string_view text);
// CP437 text, trailing blanks cut, as UTF-8.
std::string Cp437Trimmed(std::string_view text);

std::string_view RecordStateName(RecordState state);  // "ok", "partial", "missing", "unreadable"

nlohmann::ordered_json NodeJson(const NodeState& node);
nlohmann::ordered_json SnapshotJson(const Snapshot& snapshot);
// The system part of the snapshot: its state, the totals and the period counters.
nlohmann::ordered_json SystemJson(const Snapshot& snapshot);
nlohmann::ordered_json EventJson(const ChangeEvent& event);

// One line of JSON; bytes that are not UTF-8 become U+FFFD.
std::string JsonText(const nlohmann::ordered_json& j);

}  // namespace mvmon
