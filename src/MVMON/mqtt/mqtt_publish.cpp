/*
 * Turns snapshots into messages for the broker and holds back what has not changed. MqttPublisher
 * remembers the nodes and totals it last gave the client and skips a topic when its value is the
 * same and the client still has it retained; a topic the client does not have is sent again.
 * Events go out on each call. MqttSink joins a client of its own to such a publisher for the
 * reader's loop.
 */
#include "MVMON/mqtt/mqtt_publish.h"

#include "MVFILE/node_model.h"
#include "MVFILE/node_texts.h"
#include "MVMON/mqtt/mqtt_client.h"
#include "MVMON/status/status_json.h"

namespace mvmon {
namespace {

using json = nlohmann::ordered_json;

// A code's text without the blanks that pad it to its column.
std::string Bare(const std::string& cp437) {
  const auto start = cp437.find_first_not_of(' ');
  return start == std::string::npos ? std::string() : Cp437Trimmed(cp437.substr(start));
}

// Joins with one blank and skips empty parts, so a missing text leaves no double blank in the
// line.
void Append(std::string& line, const std::string& part) {
  if (part.empty()) return;
  if (!line.empty()) line += ' ';
  line += part;
}

}  // namespace

std::string NodeTextLine(const NodeState& node) {
  // These two come first because such a record has no texts worth building.
  if (mvfile::Absent(node)) return "(no record)";
  if (node.state == RecordState::kUnreadable) return "(unreadable)";
  mvfile::NodeTexts texts;
  mvfile::DateTexts dates;
  mvfile::SetTexts(texts, node, dates);
  std::string status = Bare(texts.statusText);
  if (!node.onLine) return status;
  std::string line = Cp437Trimmed(node.callerName);
  if (const std::string from = Cp437Trimmed(node.callerExtra); !from.empty()) Append(line, "(" + from + ")");
  Append(line, Bare(texts.activityText));
  Append(line, Bare(texts.speedText));
  if (node.status != mvfile::kStatusLoggedOn) Append(line, status);
  return line;
}

void MqttPublisher::Publish(const Snapshot& snapshot, const std::vector<ChangeEvent>& events) {
  last_.resize(snapshot.nodes.size());
  for (std::size_t i = 0; i < snapshot.nodes.size(); ++i) {
    const NodeState& node = snapshot.nodes[i];
    const std::string topic = "node/" + std::to_string(node.number);
    // Equality alone is not enough: a new entry of last_ may equal the node although nothing was
    // ever sent for it.
    if (node == last_[i] && client_.HasRetained(topic)) continue;
    // A record the BBS holds locked for a moment keeps its last state on the broker.
    if (node.state == RecordState::kUnreadable && client_.HasRetained(topic)) continue;
    // An unreadable node that was skipped above does not get here, so when it comes back with its
    // old values nothing is sent.
    last_[i] = node;
    client_.Retain(topic, JsonText(NodeJson(node)));
    client_.Retain(topic + "/text", NodeTextLine(node));
  }
  std::string system = JsonText(SystemJson(snapshot));
  if (system != lastSystem_ || !client_.HasRetained("system")) {
    client_.Retain("system", system);
    lastSystem_ = std::move(system);
  }
  // Sent after the states, and not compared with earlier ones.
  for (const ChangeEvent& e : events) client_.Send("event", JsonText(EventJson(e)));
}

namespace {

class MqttSink final : public ReadingSink {
 public:
  MqttSink(const MqttModule& module, const MqttOptions& options, MqttClient::LogSink log)
      : client_(module.Connect(options, std::move(log))) {}
  bool Take(const Snapshot& snapshot, const std::vector<ChangeEvent>& events) override {
    publisher_.Publish(snapshot, events);
    return true;
  }

 private:
  // Must stay above publisher_: members are built in this order, and publisher_ takes a reference
  // to *client_.
  std::unique_ptr<MqttClient> client_;
  MqttPublisher publisher_{*client_};
};

}  // namespace

std::unique_ptr<ReadingSink> MakeMqttSink(const MqttModule& module, const MqttOptions& options,
                                          MqttClient::LogSink log) {
  return std::make_unique<MqttSink>(module, options, std::move(log));
}

}  // namespace mvmon
