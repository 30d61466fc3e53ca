/*
 * Joins the console's passes to the MQTT client. Publish turns a pass that changed something into
 * a snapshot and its change events; TakeCommands turns arrived messages into node commands, and
 * Answer sends back their results. Log lines from the client are collected in log_ and written
 * when Publish or TakeCommands next runs.
 */
#include "MVMON/mqtt/mqtt_link.h"

#include "MVFILE/refresh.h"
#include "MVMON/mqtt/mqtt_publish.h"
#include "MVMON/mqtt/mqtt_snapshot.h"
#include "MVMON/status/status_json.h"
#include "common/format.h"
#include "console/console.h"
#include "console/monitor_log.h"

namespace mvmon {
namespace {

using console::Console;

constexpr std::string_view kSetTopic = "/set";
constexpr std::size_t kLongestNodeNumber = 5;

// The node number of "<prefix>/node/<n>/set", or 0.
int NodeOfTopic(const std::string& topic, const std::string& prefix) {
  const std::string head = prefix + "/node/";
  // Head and tail must not share a slash: "bbs/node/set" is one character too short and gives 0.
  if (topic.rfind(head, 0) != 0 || topic.size() < head.size() + kSetTopic.size()) return 0;
  if (topic.compare(topic.size() - kSetTopic.size(), kSetTopic.size(), kSetTopic) != 0) return 0;
  const std::string digits = topic.substr(head.size(), topic.size() - head.size() - kSetTopic.size());
  // With the prefix bbs, "bbs/node/12/set" gives 12, while "012" and "0" are refused. Five digits
  // at most keep stoi from overflowing.
  if (digits.empty() || digits.size() > kLongestNodeNumber || digits[0] == '0' ||
      digits.find_first_not_of("0123456789") != std::string::npos)
    return 0;
  return std::stoi(digits);
}

}  // namespace

MqttLink::MqttLink(const MqttModule& module, const MqttOptions& options, Console& con)
    : detector_(con.settings),
      client_(module.Connect(
          options,
          [this](std::string_view line) {
            // The client's thread may call this, so the line is stored and the console left alone.
            const std::lock_guard lock(logMutex_);
            log_.emplace_back(line);
          },
          options.control ? "node/+/set" : "")) {}

void MqttLink::FlushLog(Console& con) {
  std::vector<std::string> lines;
  {
    const std::lock_guard lock(logMutex_);
    lines.swap(log_);
  }
  for (const std::string& line : lines) console::WriteLogLine(con, line);
}

void MqttLink::Publish(Console& con, const mvfile::PassReport& report) {
  FlushLog(con);
  // A pass that left everything as it was has nothing to send, and nothing is made for it.
  if (report.alarms.empty() && PassUnchanged(con, seen_)) return;
  Snapshot snapshot;
  // Without a snapshot seen_ keeps its old value, so the next pass is still compared with the last
  // one noted.
  if (!PassSnapshot(con, snapshot)) return;
  NoteSnapshot(con, snapshot, seen_);
  const std::vector<ChangeEvent> events = detector_.Next(snapshot, report.alarms);
  publisher_.Publish(snapshot, events);
}

std::vector<NodeCommand> MqttLink::TakeCommands(Console& con) {
  FlushLog(con);
  std::vector<NodeCommand> commands;
  for (const MqttMessage& m : client_->TakeMessages()) {
    // The cleaned texts are for the log; the node is read from the topic as it arrived.
    NodeCommand c{0, common::CleanLine(m.topic), common::CleanLine(m.payload) + (m.cut ? "..." : ""),
                  m.payload, m.cut};
    // A retained command would be carried out again at every connect.
    if (m.retained) {
      console::WriteLogLine(con, "MQTT: ignored the retained command '" + c.shown + "' on " + c.topic);
      continue;
    }
    c.node = NodeOfTopic(m.topic, client_->Prefix());
    // Also catches the 0 that NodeOfTopic gives for a topic it cannot read.
    if (c.node < 1 || c.node > con.nodes.MaxNode()) {
      console::WriteLogLine(con, "MQTT: ignored '" + c.shown + "' on " + c.topic + ": no such node");
      continue;
    }
    commands.push_back(std::move(c));
  }
  return commands;
}

// For node 7 this goes to node/7/result below the prefix, not retained.
void MqttLink::Answer(int node, std::string_view command, std::string_view result, const std::string& text) {
  const nlohmann::ordered_json j = {{"command", command}, {"result", result}, {"text", text}};
  client_->Send("node/" + std::to_string(node) + "/result", JsonText(j));
}

}  // namespace mvmon
