// The console's MQTT link: after each refresh it publishes the BBS's state (mqtt_publish.h);
// with --mqtt-control it takes the node commands down, down-after-logoff, reboot, up and
// logoff from <prefix>/node/<n>/set. Commands arrive on the client's thread and wait here
// for the main loop, which carries them out between two passes with the same code as the
// System Control Menu and the log-off item, logs them and answers on node/<n>/result.
#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "MVMON/mqtt/mqtt_client.h"
#include "MVMON/mqtt/mqtt_options.h"
#include "MVMON/mqtt/mqtt_publish.h"
#include "MVMON/status/status_events.h"

namespace console {
struct Console;
}
namespace mvfile {
struct PassReport;
}

namespace mvmon {

class MqttLink {
 public:
  MqttLink(const MqttOptions& options, console::Console& con);

  // After each of the console's refresh passes: what the pass read, its changes, the alarms
  // it raised and the state to the broker.
  void Publish(console::Console& con, const mvfile::PassReport& report);
  // Between two passes of the main loop: the link's log lines into MVMON.LOG, then the
  // commands that arrived.
  void RunCommands(console::Console& con);

  bool Connected() const { return client_.Connected(); }

 private:
  void Command(console::Console& con, const MqttMessage& message);
  void Answer(int node, std::string_view command, std::string_view result, const std::string& text);
  void FlushLog(console::Console& con);

  std::mutex logMutex_;
  std::vector<std::string> log_;  // from either thread, written out by the main loop
  ChangeDetector detector_;
  MqttClient client_;  // its thread ends before the rest goes
  MqttPublisher publisher_{client_};
};

}  // namespace mvmon
