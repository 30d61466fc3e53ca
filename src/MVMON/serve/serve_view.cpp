#include "MVMON/serve/serve_view.h"

#include <cstdio>

#include "MVDISP/node_row.h"
#include "MVFILE/node_model.h"
#include "MVFILE/node_record.h"
#include "MVFILE/node_texts.h"
#include "MVINIT/startup.h"
#include "MVMON/status/status_events.h"
#include "MVMON/status/status_json.h"
#include "common/format.h"

namespace mvmon {
namespace {

using json = nlohmann::ordered_json;

mvinit::Colours ColourAdapterColours() {
  mvinit::Colours c;  // the roles of a colour adapter
  mvinit::FillCodeColours(c);
  return c;
}

// The console's row of the node, each cell its text in UTF-8 and its colours' classes.
json NodeCells(const NodeState& n, const mvinit::Settings& settings, const mvinit::Colours& cc) {
  mvfile::NodeTexts texts;
  mvfile::DateTexts dates;
  if (n.read) mvfile::SetTexts(texts, n, dates);
  const mvdisp::NodeRow row =
      mvdisp::ListRow(n.number, n, texts, cc, settings.callerAlarm.on, n.state == RecordState::kUnreadable);
  json cells = json::array();
  for (const mvdisp::RowCell& cell : row)
    cells.push_back(json::array({Cp437Text(cell.text), AttrClass(cell.attr)}));
  return cells;
}

// Everything a node's row is made from.
std::string RowKey(const NodeState& n, const mvinit::Settings& s) {
  const mvfile::NodeRecord& r = n.record;
  std::string key;
  for (const int v :
       {static_cast<int>(n.state), n.read ? 1 : 0, r.statusCode, r.chatCode, r.activityCode,
        static_cast<int>(r.speed), n.status, n.onLine ? 1 : 0, n.chatWith, s.callerAlarm.on && n.vip ? 1 : 0})
    key += std::to_string(v) + ',';
  return key + n.callerName + '\n' + n.callerExtra + '\n' + n.secLevel;
}

// The alarms standing on the node while their occasion lasts, in the model's lines.
void NodeAlarms(const NodeState& n, const mvinit::Settings& s, json& out) {
  const mvfile::AlarmSet standing = mvfile::StandingAlarms(n, s);
  for (const mvfile::AlarmKind kind : mvfile::kAlarmKinds)
    if (standing.Has(kind)) out.push_back(Cp437Text(mvfile::AlarmText(kind, n)));
}

std::string Clock(const platform::Now& now) {
  const int t = static_cast<int>(now.seconds);
  char text[32];
  std::snprintf(text, sizeof text, "%02d-%02d-%04d %02d:%02d:%02d", now.date.month, now.date.day,
                now.date.year, t / 3600 % 24, t / 60 % 60, t % 60);
  return text;
}

template <typename T>
json Counters(const std::array<T, 4>& c) {
  json out = json::array();
  for (const mvfile::SystemCounter& k : mvfile::kSystemCounters)
    out.push_back(json::array({k.label, std::to_string(c[k.index])}));
  return out;
}

void AppendRowHtml(const json& row, std::string& out) {
  out += "<tr id=\"n" + std::to_string(row["node"].get<int>()) + "\">";
  for (const json& cell : row["cells"])
    out += "<td class=\"" + cell[1].get<std::string>() + "\">" + HtmlEscaped(cell[0].get<std::string>()) +
           "</td>";
  out += "</tr>\n";
}

void AppendCountersHtml(const char* id, const json& counters, std::string& out) {
  out += std::string("<table class=\"counters\" id=\"") + id + "\">";
  for (const json& c : counters)
    out += "<tr><th>" + HtmlEscaped(c[0].get<std::string>()) + "</th><td>" +
           HtmlEscaped(c[1].get<std::string>()) + "</td></tr>";
  out += "</table>\n";
}

}  // namespace

std::string AttrClass(int attr) {
  std::string c = "f" + std::to_string(attr & 15) + " b" + std::to_string((attr >> 4) & 7);
  return attr & 128 ? c + " k" : c;
}

std::string HtmlEscaped(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (const char c : text) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      case '\'':
        out += "&#39;";
        break;
      default:
        out += c;
    }
  }
  return out;
}

json PageViewBuilder::Update(const Snapshot& s) {
  static const mvinit::Colours colours = ColourAdapterColours();
  if (keys_.size() != s.nodes.size()) {
    keys_.assign(s.nodes.size(), "\xFF");  // no key looks like this
    view_["rows"] = json::array();
    for (const NodeState& n : s.nodes) view_["rows"].push_back({{"node", n.number}, {"cells", nullptr}});
  }
  json changes = {{"time", Clock(s.taken)}, {"rows", json::array()}};
  json alarms = json::array();
  for (std::size_t i = 0; i < s.nodes.size(); ++i) {
    const NodeState& n = s.nodes[i];
    NodeAlarms(n, settings_, alarms);
    std::string key = RowKey(n, settings_);
    if (key == keys_[i]) continue;
    keys_[i] = std::move(key);
    view_["rows"][i]["cells"] = NodeCells(n, settings_, colours);
    changes["rows"].push_back(view_["rows"][i]);
  }
  const bool system = s.systemState != RecordState::kUnreadable;
  const mvfile::Stamp& reset = s.system.periodResetStamp;
  changes["totals"] = system ? Counters(s.system.totalCount) : json::array();
  changes["periods"] = system ? Counters(s.system.periodCount) : json::array();
  changes["reset"] =
      system ? mvfile::StampDateText(reset.day) + " at " + mvfile::StampTimeText(reset.seconds) : "";
  changes["alarms"] = std::move(alarms);
  changes["complete"] = s.complete;
  changed_ = !changes["rows"].empty();
  for (const char* field : {"totals", "periods", "reset", "alarms", "complete"}) {
    changed_ = changed_ || view_[field] != changes[field];
    view_[field] = changes[field];
  }
  view_["time"] = changes["time"];
  return changes;
}

std::string PageHtml(const json& view) {
  std::string out =
      "<!DOCTYPE html>\n<html lang=\"en\"><head><meta charset=\"utf-8\">"
      "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">"
      "<title>Morvane! System Monitor</title><link rel=\"stylesheet\" href=\"mvmon.css\">"
      "<script src=\"mvmon.js\" defer></script></head>\n<body>\n"
      "<header><h1>Morvane! System Monitor</h1><span id=\"clock\">" +
      HtmlEscaped(view["time"].get<std::string>()) + "</span> <span id=\"live\">snapshot</span></header>\n";
  out += std::string("<div id=\"alarms\"") + (view["alarms"].empty() ? " hidden" : "") + "><ul>";
  for (const json& a : view["alarms"]) out += "<li>" + HtmlEscaped(a.get<std::string>()) + "</li>";
  out +=
      "</ul></div>\n<h2>Node List</h2>\n<div class=\"scroll\"><table id=\"nodes\"><thead><tr>"
      "<th>No.</th><th>Node<br>Stat</th><th>Chat<br>Stat</th><th>Cht<br>Wth</th><th>What<br>Doing</th>"
      "<th>Link<br>Speed</th><th>Caller<br>Name</th><th>Caller<br>From</th><th>Security<br>Level</th>"
      "</tr></thead><tbody>\n";
  for (const json& row : view["rows"]) AppendRowHtml(row, out);
  out +=
      "</tbody></table></div>\n<h2>System Statistics</h2>\n<div class=\"stats\"><section><h3>Running "
      "totals</h3>";
  AppendCountersHtml("totals", view["totals"], out);
  out += "</section><section><h3>Since the last reset, <span id=\"reset\">" +
         HtmlEscaped(view["reset"].get<std::string>()) + "</span></h3>";
  AppendCountersHtml("periods", view["periods"], out);
  out += "</section></div>\n</body></html>\n";
  return out;
}

}  // namespace mvmon
