// The console's MQTT link: after each refresh it publishes the BBS's state (mqtt_publish.h);
// with --mqtt-control it takes the node commands from <prefix>/node/<n>/set. Commands arrive
// on the client's thread and wait here for the main loop, which carries them out between two
// passes (MVMON/remote_commands) and answers on node/<n>/result.
#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "MVMON/mqtt/mqtt_client.h"
#include "MVMON/mqtt/mqtt_options.h"
#include "MVMON/mqtt/mqtt_publish.h"
#include "MVMON/mqtt/mqtt_snapshot.h"
#include "MVMON/status/status_events.h"

namespace console {
struct Console;
}
namespace mvfile {
struct PassReport;
}

namespace mvmon {

// A command for a node as it arrived: its topic and payload cleaned for the log (shown: cut
// payloads end in "..."), the payload as sent, and whether it was longer than kept.
struct NodeCommand {
  int node = 0;
  std::string topic, shown, payload;
  bool cut = false;
};

class MqttLink {
 public:
  MqttLink(const MqttModule& module, const MqttOptions& options, console::Console& con);

  // After each of the console's refresh passes: what the pass read, its changes, the alarms
  // it raised and the state to the broker.
  void Publish(console::Console& con, const mvfile::PassReport& report);
  // Between two passes of the main loop: the link's log lines into MVMON.LOG, then the
  // commands that arrived for a node of the table (a retained one, or one for no such node,
  // is logged and left).
  std::vector<NodeCommand> TakeCommands(console::Console& con);
  // The answer to a command on node/<n>/result.
  void Answer(int node, std::string_view command, std::string_view result, const std::string& text);

  bool Connected() const { return client_->Connected(); }

 private:
  void FlushLog(console::Console& con);

  std::mutex logMutex_;
  std::vector<std::string> log_;  // from either thread, written out by the main loop
  PassSeen seen_;
  ChangeDetector detector_;
  std::unique_ptr<MqttClient> client_;  // its thread ends before the rest goes
  MqttPublisher publisher_{*client_};
};

}  // namespace mvmon
