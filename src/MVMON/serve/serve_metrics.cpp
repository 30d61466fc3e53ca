/*
 * Renders one reading as metrics text for a Prometheus scraper. MetricsText passes one Text buffer
 * through the helpers in a fixed order, and each helper writes a family's header before that
 * family's samples. The figures that need gathering come in ready made: CountAlarms goes over a
 * reading's nodes, and CountPass adds a reading to totals the caller keeps between readings.
 * Rendering changes none of its inputs, so the same reading can be rendered again, while CountPass
 * must run once per reading.
 */
#include "MVMON/serve/serve_metrics.h"

#include <array>
#include <cctype>
#include <cstdio>
#include <string_view>

#include "MVFILE/node_model.h"
#include "MVFILE/node_record.h"
#include "MVMON/status/status_json.h"

namespace mvmon {
namespace {

// Doubles as the index of the extra slot in Nodes that collects codes outside this range.
constexpr int kShownStatuses = mvfile::kStatusPagingSysop + 1;  // codes 0..8 have a text

// Collects the output. Family has to come before the samples of its name, since the format wants
// the HELP and TYPE lines ahead of them.
class Text {
 public:
  void Family(std::string_view name, std::string_view type, std::string_view help) {
    out_ += "# HELP ";
    out_ += name;
    out_ += ' ';
    out_ += help;
    out_ += "\n# TYPE ";
    out_ += name;
    out_ += ' ';
    out_ += type;
    out_ += '\n';
  }
  // One value line, with at most one label: the name mvmon_nodes, value 3, label status and label
  // value up give mvmon_nodes{status="up"} 3. Without a label the braces are left out too.
  void Sample(std::string_view name, double value, std::string_view label = {},
              std::string_view labelValue = {}) {
    out_ += name;
    if (!label.empty()) {
      out_ += '{';
      out_ += label;
      out_ += "=\"";
      // A bare quote would end the label value early and a bare backslash would start an escape,
      // so both get a backslash in front.
      for (const char c : labelValue)
        out_ += c == '"' || c == '\\' ? std::string{'\\', c} : std::string(1, c);
      out_ += "\"}";
    }
    // 17 significant digits bring a double back exactly, and whole numbers print without a
    // fraction. The longest number has 24 characters, which with the blank, line end and
    // terminator makes 27 of the 40.
    char number[40];
    std::snprintf(number, sizeof number, " %.17g\n", value);
    out_ += number;
  }
  // Moves the text out, so it is the last call on the object.
  std::string Take() { return std::move(out_); }

 private:
  std::string out_;
};

// "LOGG" is "logg", " UP " "up": the console's own word for the status, as a label.
std::string StatusLabel(int code) {
  // Drops every blank, inner ones too. The cast to unsigned char is needed because tolower is
  // undefined for negative values, which CP437 characters above 127 can be in a signed char.
  std::string label;
  for (const char c : mvfile::StatusText(code))
    if (c != ' ') label += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return label;
}

void Nodes(const Snapshot& s, Text& t) {
  std::array<int, kShownStatuses + 1> byStatus{};  // the last: a code without a text
  std::array<int, 4> byState{};
  int callers = 0;
  for (const NodeState& n : s.nodes) {
    // Every node is counted by record state, but only whole records go on to the status and caller
    // counts. The status samples therefore add up to the "ok" record sample.
    ++byState[static_cast<std::size_t>(n.state)];
    if (n.state != RecordState::kOk) continue;
    // Keeps the index inside the array whatever the file held: codes -1 and 12 both land in slot
    // 9, shown as "other".
    ++byStatus[static_cast<std::size_t>(n.status >= 0 && n.status < kShownStatuses ? n.status
                                                                                   : kShownStatuses)];
    callers += n.onLine ? 1 : 0;
  }
  t.Family("mvmon_nodes", "gauge", "Nodes with a whole record, by the status the console shows.");
  // Statuses without a node are written as 0, so their series do not vanish between scrapes.
  for (int code = 0; code < kShownStatuses; ++code)
    t.Sample("mvmon_nodes", byStatus[code], "status", StatusLabel(code));
  t.Sample("mvmon_nodes", byStatus[kShownStatuses], "status", "other");
  t.Family("mvmon_node_records", "gauge", "Node records of the last reading, by what the file held.");
  for (const RecordState state :
       {RecordState::kOk, RecordState::kPartial, RecordState::kMissing, RecordState::kUnreadable})
    t.Sample("mvmon_node_records", byState[static_cast<std::size_t>(state)], "state", RecordStateName(state));
  t.Family("mvmon_callers_online", "gauge", "Callers logged on.");
  t.Sample("mvmon_callers_online", callers);
}

void Alarms(const AlarmCounts& count, Text& t) {
  t.Family("mvmon_alarms", "gauge", "Alarms standing, by kind.");
  // Slot i belongs to kAlarmKinds[i], the same pairing CountAlarms fills.
  for (std::size_t i = 0; i < count.size(); ++i)
    t.Sample("mvmon_alarms", count[i], "kind", mvfile::AlarmName(mvfile::kAlarmKinds[i]));
}

void System(const Snapshot& s, Text& t) {
  t.Family("mvmon_system_record_readable", "gauge", "1 when the last reading could read the system record.");
  // Only an unreadable record withholds the figures; the other record states still give them.
  const bool readable = s.systemState != RecordState::kUnreadable;
  t.Sample("mvmon_system_record_readable", readable ? 1 : 0);
  // A scraper would take a running total that falls to zero for a counter reset.
  if (!readable) return;  // no figures rather than zeros
  for (const mvfile::SystemCounter& c : mvfile::kSystemCounters) {
    const std::string total = "mvmon_bbs_" + std::string(c.key) + "_total";
    t.Family(total, "counter", std::string(c.label) + ", the BBS's running total.");
    t.Sample(total, s.system.totalCount[c.index]);
    // A gauge, not a counter, because a period reset takes it back down.
    const std::string period = "mvmon_bbs_period_" + std::string(c.key);
    t.Family(period, "gauge", std::string(c.label) + " since the BBS's last period reset.");
    t.Sample(period, s.system.periodCount[c.index]);
  }
}

void Passes(const Snapshot& s, const PassFigures& p, Text& t) {
  t.Family("mvmon_pass_duration_seconds", "summary", "Readings of NODEINFO.DAT and how long they took.");
  // A summary without quantiles: sum divided by count gives the mean, so 4 passes taking 2 seconds
  // together average 0.5.
  t.Sample("mvmon_pass_duration_seconds_sum", p.seconds);
  t.Sample("mvmon_pass_duration_seconds_count", static_cast<double>(p.passes));
  t.Family("mvmon_pass_complete", "gauge", "1 when the last reading read every node before its deadline.");
  t.Sample("mvmon_pass_complete", s.complete ? 1 : 0);
  t.Family("mvmon_unreadable_records_total", "counter",
           "Records found locked for longer than a reader waits.");
  t.Sample("mvmon_unreadable_records_total", static_cast<double>(p.unreadableRecords));
}

void Process(const platform::ProcessFigures& p, Text& t) {
  const struct {
    const char *name, *type, *help;
    double value;
  } figures[] = {
      {"process_cpu_seconds_total", "counter", "User and system CPU time spent in seconds.", p.cpuSeconds},
      {"process_resident_memory_bytes", "gauge", "Resident memory size in bytes.", p.residentBytes},
      {"process_virtual_memory_bytes", "gauge", "Virtual memory size in bytes.", p.virtualBytes},
      {"process_start_time_seconds", "gauge", "Start time of the process since the epoch in seconds.",
       p.startTime},
      {"process_open_fds", "gauge", "Number of open file descriptors.", p.openFds},
      {"process_max_fds", "gauge", "Maximum number of open file descriptors.", p.maxFds},
  };
  for (const auto& f : figures) {
    t.Family(f.name, f.type, f.help);
    t.Sample(f.name, f.value);
  }
}

}  // namespace

AlarmCounts CountAlarms(const Snapshot& s, const mvinit::Settings& settings) {
  AlarmCounts count{};
  // A node with several alarms adds one to each of their kinds, so the counts can add up to more
  // than the number of nodes.
  for (const NodeState& n : s.nodes) {
    const mvfile::AlarmSet standing = mvfile::StandingAlarms(n, settings);
    for (std::size_t i = 0; i < count.size(); ++i) count[i] += standing.Has(mvfile::kAlarmKinds[i]) ? 1 : 0;
  }
  return count;
}

void CountPass(const Snapshot& snapshot, PassFigures& figures) {
  ++figures.passes;
  figures.seconds += snapshot.seconds;
  // Counts findings, not distinct records: one node locked through three readings adds three. The
  // system record counts like a node's.
  for (const NodeState& n : snapshot.nodes)
    figures.unreadableRecords += n.state == RecordState::kUnreadable ? 1 : 0;
  figures.unreadableRecords += snapshot.systemState == RecordState::kUnreadable ? 1 : 0;
}

std::string MetricsText(const Snapshot& snapshot, const AlarmCounts& alarms, const PassFigures& passes,
                        const platform::ProcessFigures* process) {
  Text t;
  Nodes(snapshot, t);
  Alarms(alarms, t);
  System(snapshot, t);
  Passes(snapshot, passes, t);
  // A null pointer leaves the process families out altogether instead of reporting zeros.
  if (process) Process(*process, t);
  return t.Take();
}

}  // namespace mvmon
