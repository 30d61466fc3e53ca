/*
 * Turns snapshots into the web page's view, a JSON document, and renders that view as HTML.
 * PageViewBuilder::Update keeps the whole view between readings and returns only the rows that
 * changed, along with the fields outside the table, for clients that already hold the rest.
 * PageHtml draws the page from the kept view, so the first page and the later updates come from
 * the same data. Node texts arrive in CP437 and are converted on their way into the JSON; escaping
 * for HTML happens only when the page is written.
 */
#include "MVMON/serve/serve_view.h"

#include <cstdio>
#include <iterator>
#include <utility>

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

// Returns the colours by value so that Update can build them once into a static.
mvinit::Colours ColourAdapterColours() {
  mvinit::Colours c;  // the roles of a colour adapter
  mvinit::FillCodeColours(c);
  return c;
}

// The console's row of the node, each cell its text in UTF-8 and its colours' classes.
json NodeCells(const NodeState& n, const mvfile::NodeTexts& texts, const mvinit::Settings& settings,
               const mvinit::Colours& cc) {
  // The last argument tells the row code that the record could not be read, so the row can be
  // drawn accordingly.
  const mvdisp::NodeRow row =
      mvdisp::ListRow(n.number, n, texts, cc, settings.callerAlarm.on, n.state == RecordState::kUnreadable);
  json cells = json::array();
  for (const mvdisp::RowCell& cell : row)
    cells.push_back(json::array({Cp437Text(cell.text), AttrClass(cell.attr)}));
  return cells;
}

// A blank time gives an empty text, so the page never shows " on " with nothing before it.
std::string TimeOn(const std::string& time, const std::string& date) {
  return Cp437Trimmed(time).empty() ? "" : Cp437Trimmed(time) + " on " + Cp437Trimmed(date);
}

// The fields of the console's node detail view; the flags as the numbers of those set.
json NodeDetail(const NodeState& n, const mvfile::NodeTexts& t) {
  json flags = json::array();
  // Flags count from 1, and index 0 is not looked at. A node that was not read lists no flags,
  // whatever its record holds.
  for (int f = 1; f <= mvfile::kNodeFlagCount; ++f)
    if (n.read && n.record.flags[static_cast<std::size_t>(f)]) flags.push_back(f);
  return {{"state", RecordStateName(n.state)},      {"status", Cp437Trimmed(t.statusText)},
          {"chat", Cp437Trimmed(t.chatText)},       {"activity", Cp437Trimmed(t.activityText)},
          {"extra", Cp437Trimmed(t.extraText)},     {"name", Cp437Trimmed(t.callerName)},
          {"from", Cp437Trimmed(t.callerExtra)},    {"level", Cp437Trimmed(t.secLevel)},
          {"loggedOn", TimeOn(t.time1, t.date1)},   {"bps", Cp437Trimmed(t.speedText)},
          {"minutesLeft", Cp437Trimmed(t.number1)}, {"dueOff", TimeOn(t.time3, t.date3)},
          {"doing", Cp437Trimmed(t.activityDesc)},  {"since", TimeOn(t.time2, t.date2)},
          {"totalCalls", Cp437Trimmed(t.number2)},  {"flags", std::move(flags)}};
}

// The alarms standing on the node while their occasion lasts: their names mark its row,
// their lines fill the banner.
json AlarmNames(mvfile::AlarmSet standing) {
  json names = json::array();
  for (const mvfile::AlarmKind kind : mvfile::kAlarmKinds)
    if (standing.Has(kind)) names.push_back(mvfile::AlarmName(kind));
  return names;
}

// Appends to a list shared by all nodes, so the banner runs in node order and, within a node, in
// the order of kAlarmKinds.
void AppendAlarmLines(const NodeState& n, mvfile::AlarmSet standing, json& lines) {
  for (const mvfile::AlarmKind kind : mvfile::kAlarmKinds)
    if (standing.Has(kind)) lines.push_back(Cp437Text(mvfile::AlarmText(kind, n)));
}

json RowJson(const NodeState& n, mvfile::AlarmSet standing, const mvinit::Settings& settings,
             const mvinit::Colours& cc) {
  mvfile::NodeTexts texts;
  mvfile::DateTexts dates;
  // A node that was not read keeps the texts as they were constructed; its row and detail are
  // still made, so the page has a row for every node.
  if (n.read) mvfile::SetTexts(texts, n, dates);
  return {{"node", n.number},
          {"cells", NodeCells(n, texts, settings, cc)},
          {"alarms", AlarmNames(standing)},
          {"detail", NodeDetail(n, texts)}};
}

std::string Clock(const platform::Now& now) {
  // Seconds since midnight, fractions cut off: 3661 gives 3661 / 3600 = 1, 61 % 60 = 1 and 3661 %
  // 60 = 1, shown as 01:01:01.
  const int t = static_cast<int>(now.seconds);
  char text[32];
  std::snprintf(text, sizeof text, "%02d-%02d-%04d %02d:%02d:%02d", now.date.month, now.date.day,
                now.date.year, t / 3600 % 24, t / 60 % 60, t % 60);
  return text;
}

// A template because the running totals and the period counts may differ in number type. The
// numbers cross as text, in the order of kSystemCounters, each beside its label.
template <typename T>
json Counters(const std::array<T, 4>& c) {
  json out = json::array();
  for (const mvfile::SystemCounter& k : mvfile::kSystemCounters)
    out.push_back(json::array({k.label, std::to_string(c[k.index])}));
  return out;
}

// Joins the alarm names with blanks into one attribute. A row without alarms gets neither the
// class nor the attribute.
std::string RowAlarmAttributes(const json& row) {
  std::string names;
  for (const json& a : row["alarms"]) names += (names.empty() ? "" : " ") + a.get<std::string>();
  return names.empty() ? "" : " class=\"alarm\" data-alarms=\"" + HtmlEscaped(names) + "\"";
}

void AppendRowHtml(const json& row, std::string& out) {
  // The id is "n" and the node number, so node 5 is the row "n5".
  out += "<tr id=\"n" + std::to_string(row["node"].get<int>()) + "\"" + RowAlarmAttributes(row) + ">";
  // A cell is a pair of text and colour class, as NodeCells builds it. The class goes out
  // unescaped because AttrClass makes it from letters, digits and blanks only.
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

// The node commands, each asked again before it is sent.
void AppendCommandsHtml(std::string& out) {
  // The first of each pair goes into data-command, the second is the button's label. Both are
  // written unescaped, so a new entry must not hold HTML characters.
  static const std::pair<const char*, const char*> kCommands[] = {{"down-after-logoff", "Down after log-off"},
                                                                  {"down", "Down now"},
                                                                  {"reboot", "Reboot"},
                                                                  {"up", "Bring up"},
                                                                  {"logoff", "Log the caller off"}};
  out += "<h3>Commands</h3><div id=\"commands\">";
  for (const auto& [name, label] : kCommands)
    out += std::string("<button type=\"button\" data-command=\"") + name + "\">" + label + "</button>";
  out +=
      "</div>\n<div id=\"confirm\" hidden><p id=\"confirm-text\"></p><button type=\"button\" "
      "id=\"confirm-yes\">Yes</button> <button type=\"button\" id=\"confirm-no\">No</button></div>\n"
      "<p id=\"command-result\" role=\"status\"></p>\n";
}

// The node detail, filled by the script from the row's "detail"; the labels are the console's.
void AppendDetailHtml(PageOptions options, std::string& out) {
  // The keys must match those NodeDetail writes, since they become the data-field names. Each
  // section has room for seven entries; the shorter ones are filled up with null pairs, which the
  // loop below skips. A longer section needs a larger bound.
  static const std::pair<const char*, const char*> kSections[][7] = {
      {{"status", "Status"}, {"chat", "Chat"}, {"activity", "Activity"}, {"extra", "Extra"}},
      {{"name", "Name"},
       {"from", "From"},
       {"level", "Security Level"},
       {"loggedOn", "Logged on"},
       {"bps", "Bps"},
       {"minutesLeft", "Minutes Left"},
       {"dueOff", "Due off"}},
      {{"doing", "Doing"}, {"since", "Since"}, {"totalCalls", "Total Calls"}}};
  static const char* const kTitles[] = {"Node", "Caller", "Activity"};
  out +=
      "<section id=\"detail\" hidden>\n<button type=\"button\" id=\"back\">&#9664; Node list</button>\n"
      "<h2>Node <span id=\"detail-node\"></span> <span id=\"detail-state\"></span></h2>\n";
  // Titles and sections go by the same index, so a new section needs a title at its place.
  for (std::size_t i = 0; i < std::size(kSections); ++i) {
    out += std::string("<h3>") + kTitles[i] + "</h3><dl class=\"fields\">";
    for (const auto& [field, label] : kSections[i])
      if (field)
        out += std::string("<div><dt>") + label + "</dt><dd data-field=\"" + field + "\"></dd></div>";
    out += "</dl>\n";
  }
  out += "<h3>Node flags</h3><dl class=\"fields flags\">";
  // data-flag carries the flag's number, the same numbers NodeDetail lists for the flags that are
  // set.
  for (int f = 1; f <= mvfile::kNodeFlagCount; ++f)
    if (f != 6)  // as on the console, which has no place for it
      out += "<div><dt>" + HtmlEscaped(mvfile::NodeFlagName(f)) + "</dt><dd data-flag=\"" +
             std::to_string(f) + "\"></dd></div>";
  out += "</dl>\n";
  // Without control the page has no command buttons at all, rather than disabled ones.
  if (options.control) AppendCommandsHtml(out);
  out += "</section>\n";
}

}  // namespace

// Splits a text attribute byte: the low four bits are the foreground, the next three the
// background, the top bit adds "k". 0x9E gives 14, 1 and a set top bit, so "f14 b1 k".
std::string AttrClass(int attr) {
  std::string c = "f" + std::to_string(attr & 15) + " b" + std::to_string((attr >> 4) & 7);
  return attr & 128 ? c + " k" : c;
}

// Escapes for element text and for attributes in either kind of quotes. Each input character is
// looked at once, so the '&' of an entity just written is not escaped again.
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

// Compares each node with what its row was last made from and rebuilds only the rows that differ.
// The result carries those rows whole, plus the time, counters, alarms and completeness in full
// each time. The kept view receives the same values, so view and changes agree after every call.
json PageViewBuilder::Update(const Snapshot& s) {
  static const mvinit::Colours colours = ColourAdapterColours();
  // A different number of nodes discards all row sources. Every row then differs from its empty
  // source and is rebuilt below, so the placeholders pushed here do not outlast this call.
  if (sources_.size() != s.nodes.size()) {
    sources_.assign(s.nodes.size(), std::nullopt);
    view_["rows"] = json::array();
    for (const NodeState& n : s.nodes) view_["rows"].push_back({{"node", n.number}, {"cells", nullptr}});
  }
  json changes = {{"time", Clock(s.taken)}, {"rows", json::array()}};
  json alarms = json::array();
  for (std::size_t i = 0; i < s.nodes.size(); ++i) {
    const NodeState& n = s.nodes[i];
    // Holds what can change a row: the node, its standing alarms and whether the caller alarm is
    // on. The last is a setting, so switching it redraws rows although the node file stayed the
    // same. Anything new that RowJson draws from belongs here too, or rows go stale.
    RowSource source{n, mvfile::StandingAlarms(n, settings_).bits, settings_.callerAlarm.on};
    // Must come before the skip below: the banner list is made afresh each time and needs the
    // lines of unchanged nodes as well.
    AppendAlarmLines(n, {source.alarms}, alarms);
    if (source == sources_[i]) continue;
    view_["rows"][i] = RowJson(n, {source.alarms}, settings_, colours);
    // The source is moved away here, so nothing after this line may read it.
    sources_[i] = std::move(source);
    changes["rows"].push_back(view_["rows"][i]);
  }
  const bool system = s.systemState != RecordState::kUnreadable;
  const mvfile::Stamp& reset = s.system.periodResetStamp;
  // An unreadable system record empties the counters and the reset text instead of leaving old
  // figures standing.
  changes["totals"] = system ? Counters(s.system.totalCount) : json::array();
  changes["periods"] = system ? Counters(s.system.periodCount) : json::array();
  changes["reset"] =
      system ? mvfile::StampDateText(reset.day) + " at " + mvfile::StampTimeText(reset.seconds) : "";
  // Moves the list out, so it cannot be used after this.
  changes["alarms"] = std::move(alarms);
  changes["complete"] = s.complete;
  // Set when a row was rebuilt or one of the fields below differs from the kept view. The time is
  // left out of the comparison and copied afterwards, because a clock that moves on would
  // otherwise make every reading count as a change.
  changed_ = !changes["rows"].empty();
  for (const char* field : {"totals", "periods", "reset", "alarms", "complete"}) {
    changed_ = changed_ || view_[field] != changes[field];
    view_[field] = changes[field];
  }
  view_["time"] = changes["time"];
  return changes;
}

// Reads the view without changing it and expects the fields Update fills, such as the time text,
// to be there already. Texts from the view are escaped here, while the markup's ids are fixed
// names.
std::string PageHtml(const json& view, PageOptions options) {
  std::string out =
      "<!DOCTYPE html>\n<html lang=\"en\"><head><meta charset=\"utf-8\">"
      "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">"
      "<title>Morvane! System Monitor</title><link rel=\"stylesheet\" href=\"mvmon.css\">"
      "<script src=\"mvmon.js\" defer></script></head>\n<body>\n"
      "<header><h1>Morvane! System Monitor</h1><span id=\"clock\">" +
      HtmlEscaped(view["time"].get<std::string>()) + "</span> <span id=\"live\">snapshot</span></header>\n";
  // The banner's element is written even without alarms, only hidden, so that it exists in the
  // page when an alarm comes up later.
  out += std::string("<div id=\"alarms\"") + (view["alarms"].empty() ? " hidden" : "") + "><ul>";
  for (const json& a : view["alarms"]) out += "<li>" + HtmlEscaped(a.get<std::string>()) + "</li>";
  out +=
      "</ul></div>\n<main id=\"list\">\n<h2>Node List</h2>\n<div class=\"scroll\"><table "
      "id=\"nodes\"><thead><tr>"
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
  // Same layout as the totals, under its own id. After an unreadable system record both lists are
  // empty and the tables have no rows.
  AppendCountersHtml("periods", view["periods"], out);
  out += "</section></div>\n</main>\n";
  // Stands outside the list's main element, so that either can be shown without the other.
  AppendDetailHtml(options, out);
  out += "</body></html>\n";
  return out;
}

}  // namespace mvmon
