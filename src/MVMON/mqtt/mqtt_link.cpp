#include "MVMON/mqtt/mqtt_link.h"

#include "MVFILE/refresh.h"
#include "MVMON/action_log.h"
#include "MVMON/alarm/alarm_command.h"
#include "MVMON/mqtt/mqtt_publish.h"
#include "MVMON/mqtt/mqtt_snapshot.h"
#include "MVMON/node_control.h"
#include "MVMON/status/status_json.h"
#include "common/files.h"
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
  if (topic.rfind(head, 0) != 0 || topic.size() < head.size() + kSetTopic.size()) return 0;
  if (topic.compare(topic.size() - kSetTopic.size(), kSetTopic.size(), kSetTopic) != 0) return 0;
  const std::string digits = topic.substr(head.size(), topic.size() - head.size() - kSetTopic.size());
  if (digits.empty() || digits.size() > kLongestNodeNumber || digits[0] == '0' ||
      digits.find_first_not_of("0123456789") != std::string::npos)
    return 0;
  return std::stoi(digits);
}

struct CommandEntry {
  std::string_view name;
  int (*run)(Console&, int node);  // 0 or the DOS error of a write that failed
};

// The System Control Menu's node items and the User Control Menu's log-off run these.
// The names exactly as they must be sent.
constexpr CommandEntry kCommandTable[] = {
    {"down", NodeDownNow}, {"down-after-logoff", NodeDownAfterLogoff}, {"reboot", NodeDownAndReboot},
    {"up", NodeUp},        {"logoff", LogOffCaller},
};

const CommandEntry* FindCommand(std::string_view payload) {
  for (const CommandEntry& c : kCommandTable)
    if (c.name == payload) return &c;
  return nullptr;
}

}  // namespace

MqttLink::MqttLink(const MqttOptions& options, Console& con)
    : detector_(con.settings),
      client_(
          options,
          [this](std::string_view line) {
            const std::lock_guard lock(logMutex_);
            log_.emplace_back(line);
          },
          options.control ? "node/+/set" : "") {}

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
  Snapshot snapshot;
  if (!PassSnapshot(con, snapshot)) return;
  const std::vector<ChangeEvent> events = detector_.Next(snapshot, report.alarms);
  publisher_.Publish(snapshot, events);
}

void MqttLink::RunCommands(Console& con) {
  FlushLog(con);
  for (const MqttMessage& m : client_.TakeMessages()) Command(con, m);
}

void MqttLink::Answer(int node, std::string_view command, std::string_view result, const std::string& text) {
  const nlohmann::ordered_json j = {{"command", command}, {"result", result}, {"text", text}};
  client_.Send("node/" + std::to_string(node) + "/result", JsonText(j));
}

void MqttLink::Command(Console& con, const MqttMessage& m) {
  const std::string topic = CleanOutputLine(m.topic);
  const std::string payload = CleanOutputLine(m.payload) + (m.cut ? "..." : "");
  // A retained command would be carried out again at every connect.
  if (m.retained) return console::WriteLogLine(con, "MQTT: ignored the retained command '" + payload + "' on " + topic);
  const int node = NodeOfTopic(m.topic, client_.Prefix());
  if (node < 1 || node > con.nodes.MaxNode())
    return console::WriteLogLine(con, "MQTT: ignored '" + payload + "' on " + topic + ": no such node");
  const CommandEntry* command = m.cut ? nullptr : FindCommand(m.payload);
  if (!command) {
    console::WriteLogLine(con, "MQTT: ignored '" + payload + "' on " + topic +
                                   ": not one of down, down-after-logoff, reboot, up, logoff");
    return Answer(node, payload, "ignored", "not a command");
  }
  const ActionResult result = ActionResult::OnNode(node, command->run(con, node));
  const std::string done = std::string(command->name) + " on node " + std::to_string(node);
  LogAction(con, "MQTT: " + done + " (" + topic + ")", result);
  if (result.ok()) return Answer(node, command->name, "done", done);
  Answer(node, command->name, "failed", done + " failed (" + common::DosErrorText(result.error) + ")");
}

}  // namespace mvmon
