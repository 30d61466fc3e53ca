#include "MVMON/remote_commands.h"

#include <string>
#include <string_view>

#include "MVMON/action_log.h"
#include "MVMON/mqtt/mqtt_link.h"
#include "MVMON/node_control.h"
#include "MVMON/web_link.h"
#include "common/files.h"
#include "console/console.h"
#include "console/monitor_log.h"

namespace mvmon {
namespace {

using console::Console;

struct CommandEntry {
  std::string_view name;
  int (*run)(Console&, int node);  // 0 or the DOS error of a write that failed
};

// The names exactly as they must be sent.
constexpr CommandEntry kCommandTable[] = {
    {"down", NodeDownNow},         {"down-after-logoff", NodeDownAfterLogoff},
    {"reboot", NodeDownAndReboot}, {"up", NodeUp},
    {"logoff", LogOffCaller},
};

const CommandEntry* FindCommand(std::string_view payload) {
  for (const CommandEntry& c : kCommandTable)
    if (c.name == payload) return &c;
  return nullptr;
}

// Carries the command out and logs it as "<from>: down on node 3 (<where>)"; what to answer.
struct Outcome {
  bool ok;
  std::string text;
};
Outcome Carry(Console& con, const CommandEntry& command, int node, std::string_view from,
              const std::string& where) {
  const ActionResult result = ActionResult::OnNode(node, command.run(con, node));
  const std::string done = std::string(command.name) + " on node " + std::to_string(node);
  LogAction(con, std::string(from) + ": " + done + " (" + where + ")", result);
  if (result.ok()) return {true, done};
  return {false, done + " failed (" + common::DosErrorText(result.error) + ")"};
}

void Run(Console& con, MqttLink& link, const NodeCommand& c) {
  const CommandEntry* command = c.cut ? nullptr : FindCommand(c.payload);
  if (!command) {
    console::WriteLogLine(con, "MQTT: ignored '" + c.shown + "' on " + c.topic +
                                   ": not one of down, down-after-logoff, reboot, up, logoff");
    return link.Answer(c.node, c.shown, "ignored", "not a command");
  }
  const Outcome o = Carry(con, *command, c.node, "MQTT", c.topic);
  link.Answer(c.node, command->name, o.ok ? "done" : "failed", o.text);
}

}  // namespace

std::vector<std::string> NodeCommandNames() {
  std::vector<std::string> names;
  for (const CommandEntry& c : kCommandTable) names.emplace_back(c.name);
  return names;
}

void RunRemoteCommands(Console& con, MqttLink& link) {
  for (const NodeCommand& c : link.TakeCommands(con)) Run(con, link, c);
}

void RunWebCommands(Console& con, WebLink& link) {
  for (const WebCommand& c : link.TakeCommands()) {
    const CommandEntry* command = FindCommand(c.name);  // the gate let only these names in
    if (!command || c.node < 1 || c.node > con.settings.maxNode) continue;
    const Outcome o = Carry(con, *command, c.node, "Web", "session " + c.session);
    link.Answer(c, o.ok, o.text);
  }
}

}  // namespace mvmon
