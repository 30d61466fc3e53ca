// What the BBS's state looks like on the broker: under the prefix, node/<n> is the node's
// object of --status --json and node/<n>/text one line for people (both retained), system
// the totals (retained), event every change event of --watch --json (not retained).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "MVMON/mqtt/mqtt_client.h"
#include "MVMON/status/headless_loop.h"
#include "MVMON/status/status_events.h"
#include "MVMON/status/status_snapshot.h"

namespace mvmon {

// The node in one UTF-8 line of the node list's own texts: caller, (where from), activity
// and speed while a caller is on line ("ALICE WONDER (SPRINGFIELD, IL) MSG 14400"), with the
// status after them when it is not LOGG (HUNG, PSYS); else the status alone ("UP", "DOWN").
std::string NodeTextLine(const NodeState& node);

// Every node, the totals and the events of one pass each time; what did not change since the
// last pass is neither built nor sent again.
class MqttPublisher {
 public:
  explicit MqttPublisher(MqttClient& client) : client_(client) {}
  void Publish(const Snapshot& snapshot, const std::vector<ChangeEvent>& events);

 private:
  MqttClient& client_;
  std::vector<NodeState> last_;  // by node number - 1
  std::string lastSystem_;
};

// --watch --mqtt: a client of its own and its publisher, one sink of the reader's loop.
std::unique_ptr<ReadingSink> MakeMqttSink(const MqttModule& module, const MqttOptions& options,
                                          MqttClient::LogSink log);

}  // namespace mvmon
