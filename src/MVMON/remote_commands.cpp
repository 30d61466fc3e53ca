#include "MVMON/remote_commands.h"

#include <string>
#include <string_view>

#include "MVMON/action_log.h"
#include "MVMON/mqtt/mqtt_link.h"
#include "MVMON/node_control.h"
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

void Run(Console& con, MqttLink& link, const NodeCommand& c) {
  const CommandEntry* command = c.cut ? nullptr : FindCommand(c.payload);
  if (!command) {
    console::WriteLogLine(con, "MQTT: ignored '" + c.shown + "' on " + c.topic +
                                   ": not one of down, down-after-logoff, reboot, up, logoff");
    return link.Answer(c.node, c.shown, "ignored", "not a command");
  }
  const ActionResult result = ActionResult::OnNode(c.node, command->run(con, c.node));
  const std::string done = std::string(command->name) + " on node " + std::to_string(c.node);
  LogAction(con, "MQTT: " + done + " (" + c.topic + ")", result);
  if (result.ok()) return link.Answer(c.node, command->name, "done", done);
  link.Answer(c.node, command->name, "failed", done + " failed (" + common::DosErrorText(result.error) + ")");
}

}  // namespace

void RunRemoteCommands(Console& con, MqttLink& link) {
  for (const NodeCommand& c : link.TakeCommands(con)) Run(con, link, c);
}

}  // namespace mvmon
