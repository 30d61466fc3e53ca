// The MQTT link on the command line: the broker's URL, the topic prefix, whether commands
// are taken, and the credentials and CA certificate of an authenticated connection.
#pragma once

#include <string>

#include "common/options.h"

namespace mvmon {

inline constexpr int kMqttPort = 1883;
inline constexpr int kMqttsPort = 8883;

struct MqttOptions {
  bool enabled = false;
  std::string url;   // as given: no credentials are allowed in it
  std::string host;  // without the brackets of an IPv6 address
  int port = kMqttPort;
  bool tls = false;
  bool loopback = false;
  std::string prefix;  // without a trailing '/'
  bool control = false;
  std::string user, password;  // from --mqtt-auth; never shown or logged
  std::string caFile;
  std::string error;  // bad usage, for standard error (exit code 2)
};

// Parses and checks the options; reads the --mqtt-auth file. `watch` is --watch (a reader,
// which takes no commands); `hostName` makes the default prefix "mvmon/<hostName>".
MqttOptions MqttOptionsFrom(const common::ParsedArguments& args, const std::string& hostName);

// "mqtt://host[:port]" or "mqtts://host[:port]", an IPv6 host in brackets. False with a
// message.
bool ParseMqttUrl(const std::string& url, MqttOptions& o, std::string& error);

// A topic prefix: not empty, no '+', '#' or NUL, not starting with '$' or '/'; a trailing
// '/' is dropped. False with a message.
bool ParseMqttPrefix(const std::string& text, std::string& prefix, std::string& error);

// The machine's host name, the last part of the default prefix ("bbs" when it has none).
std::string LocalHostName();

// The paragraph of --help about the MQTT link.
extern const char* const kMqttUsage;

}  // namespace mvmon
