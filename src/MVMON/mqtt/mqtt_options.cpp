/*
 * Turns the MQTT options of the command line into one checked MqttOptions, in which a non-empty
 * error marks failure. MqttOptionsFrom drives the rest: the URL is split first, because the rules
 * in Check need its tls and loopback, then the prefix is parsed, and the login file is read last.
 * The first step that fails leaves its message and ends the work, so callers must test error
 * before they use the other fields. Without --mqtt no URL or file is read; a companion option
 * given alone is still reported.
 */
#include "MVMON/mqtt/mqtt_options.h"

#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>

#include "platform/errno_text.h"
#include "platform/secret_file.h"

namespace mvmon {

const char* const kMqttUsage =
    "--mqtt mqtt://HOST[:PORT] (or mqtts:// with TLS) publishes every node, the totals and\n"
    "the change events to an MQTT broker under --mqtt-prefix (mvmon/<host name>), from the\n"
    "console or --watch. --mqtt-control lets the console take the commands down,\n"
    "down-after-logoff, reboot, up and logoff on <prefix>/node/<n>/set; it needs\n"
    "--mqtt-auth FILE (user:password on its first line, a file only its owner can read) and\n"
    "either mqtts:// or a broker on 127.0.0.1, ::1 or localhost. That login is the\n"
    "console's: the broker's ACL decides who may command nodes (let only named users\n"
    "publish to <prefix>/node/+/set; README shows a Mosquitto acl_file).\n"
    "\n";

namespace {

// Five digits at the most, so std::stoi sees no more than 99999 and cannot overflow. A number such
// as 70000 is already stored in port when the range test returns false, so a caller must stop on
// false.
bool ParsePortText(const std::string& text, int& port) {
  if (text.empty() || text.size() > 5 || text.find_first_not_of("0123456789") != std::string::npos)
    return false;
  port = std::stoi(text);
  return port >= 1 && port <= 65535;
}

// Takes what follows the scheme. Without a port o.port is left alone, which keeps the default
// ParseMqttUrl has just set for the scheme.
bool SplitHostPort(const std::string& rest, MqttOptions& o, std::string& error) {
  std::string host = rest, port;
  bool hasPort = false;
  if (!rest.empty() && rest.front() == '[') {
    const auto close = rest.find(']');
    // The "x" stands in for a missing ']' and makes the next test fail, so the substr calls below
    // can rely on a bracket that was found.
    const std::string after = close == std::string::npos ? "x" : rest.substr(close + 1);
    if (!after.empty() && after.front() != ':') {
      error = "--mqtt needs an IPv6 address in brackets, as mqtt://[::1]:1883";
      return false;
    }
    host = rest.substr(1, close - 1);
    // "[::1]" has no port, "[::1]:" has an empty one, which ParsePortText refuses.
    hasPort = !after.empty();
    if (hasPort) port = after.substr(1);
  } else if (const auto colon = rest.find(':'); colon != std::string::npos) {
    // A second colon means a bare IPv6 address: in "::1" the port could not be told from the
    // address.
    if (rest.find(':', colon + 1) != std::string::npos) {
      error = "--mqtt needs an IPv6 address in brackets, as mqtt://[::1]:1883";
      return false;
    }
    host = rest.substr(0, colon);
    port = rest.substr(colon + 1);
    hasPort = true;
  }
  // Checked after the split, so the brackets of an IPv6 host are gone by now; one that is left, or
  // a path as in "localhost/x", is refused.
  if (host.empty() || host.find_first_of(" \t/?#[]") != std::string::npos) {
    error = "--mqtt needs a host name, as mqtt://localhost";
    return false;
  }
  if (hasPort && !ParsePortText(port, o.port)) {
    error = "--mqtt needs a port from 1 to 65535";
    return false;
  }
  o.host = host;
  return true;
}

// On failure the message is in o.error, where MqttOptionsFrom's caller looks for it.
bool ReadAuthFile(const std::string& path, MqttOptions& o) {
  std::string line;
  if (!platform::ReadSecretLine(path, "the --mqtt-auth file", line, o.error)) return false;
  // The first colon divides the line, so a password may hold colons: "bbs:a:b" is user "bbs" with
  // password "a:b". Neither part may be empty.
  const auto colon = line.find(':');
  if (colon == std::string::npos || colon == 0 || colon + 1 == line.size()) {
    o.error = "the --mqtt-auth file " + path + " needs user:password on its first line";
    return false;
  }
  o.user = line.substr(0, colon);
  o.password = line.substr(colon + 1);
  return true;
}

// The rules between options, as a message for the first one broken or an empty string. It reads
// o.tls and o.loopback, so ParseMqttUrl must have run when --mqtt was given.
std::string Check(const MqttOptions& o, const common::ParsedArguments& args) {
  for (const char* name : {"--mqtt-prefix", "--mqtt-control", "--mqtt-auth", "--mqtt-cafile"})
    if (args.Has(name) && !o.enabled) return std::string(name) + " works with --mqtt";
  if (!o.enabled) return {};
  if (args.Has("--status") || args.Has("--serve")) return "--mqtt works with the console or --watch";
  if (o.control && args.Has("--watch"))
    return "--mqtt-control works with the console only: --watch is a reader and takes no commands";
  if (args.Has("--mqtt-cafile") && !o.tls) return "--mqtt-cafile works with an mqtts:// broker";
  if (args.Has("--mqtt-cafile") && ::access(o.caFile.c_str(), R_OK) != 0)
    return "the CA certificate " + o.caFile + " cannot be read: " + platform::ErrnoText(errno);
  if (o.control && !args.Has("--mqtt-auth"))
    return "--mqtt-control needs an authenticated connection: --mqtt-auth FILE with user:password";
  // Control sends a login, so without TLS the broker has to be on this machine.
  if (o.control && !o.tls && !o.loopback)
    return "--mqtt-control needs mqtts:// (TLS) or a broker on 127.0.0.1, ::1 or localhost";
  return {};
}

}  // namespace

bool ParseMqttUrl(const std::string& url, MqttOptions& o, std::string& error) {
  std::string rest;
  if (url.rfind("mqtt://", 0) == 0) {
    o.tls = false;
    o.port = kMqttPort;
    rest = url.substr(7);
  } else if (url.rfind("mqtts://", 0) == 0) {
    o.tls = true;
    o.port = kMqttsPort;
    rest = url.substr(8);
  } else {
    error = "--mqtt needs mqtt://HOST[:PORT] or mqtts://HOST[:PORT]";
    return false;
  }
  // Credentials on the command line would show in every process list.
  if (rest.find('@') != std::string::npos) {
    error = "--mqtt takes no user or password in the URL; put user:password in a file for --mqtt-auth";
    return false;
  }
  if (!rest.empty() && rest.back() == '/') rest.pop_back();
  if (!SplitHostPort(rest, o, error)) return false;
  o.url = url;
  o.loopback = platform::IsLoopbackName(o.host);
  return true;
}

bool ParseMqttPrefix(const std::string& text, std::string& prefix, std::string& error) {
  std::string p = text;
  while (!p.empty() && p.back() == '/') p.pop_back();
  // The length 3 is given because the string holds a NUL, at which a plain literal would end. The
  // trailing slashes are off by now, so "///" counts as empty and "mvmon/bbs1/" has become
  // "mvmon/bbs1".
  if (p.empty() || p.front() == '$' || p.front() == '/' ||
      p.find_first_of(std::string("+#\0", 3)) != std::string::npos || p.size() > 200) {
    error = "--mqtt-prefix needs a topic without +, # or a leading $ or /, as mvmon/bbs1";
    return false;
  }
  prefix = p;
  return true;
}

std::string LocalHostName() {
  // Zeroed, and gethostname gets one byte less than the array, so the name ends in a NUL even when
  // it was cut.
  char name[HOST_NAME_MAX + 1] = {};
  if (::gethostname(name, sizeof name - 1) != 0 || name[0] == '\0') return "bbs";
  std::string host = name;
  // A topic level must not hold MQTT's wildcards.
  for (char& c : host)
    if (c == '+' || c == '#' || c == '/') c = '_';
  return host;
}

MqttOptions MqttOptionsFrom(const common::ParsedArguments& args, const std::string& hostName) {
  MqttOptions o;
  o.enabled = args.Has("--mqtt");
  o.control = args.Has("--mqtt-control");
  o.caFile = args.Value("--mqtt-cafile");
  // A bad URL returns before Check, which would otherwise judge a half-filled o.
  if (o.enabled && !ParseMqttUrl(args.Value("--mqtt"), o, o.error)) return o;
  o.error = Check(o, args);
  if (!o.error.empty() || !o.enabled) return o;
  if (!ParseMqttPrefix(args.Has("--mqtt-prefix") ? args.Value("--mqtt-prefix") : "mvmon/" + hostName,
                       o.prefix, o.error))
    return o;
  // The result needs no test here, as a failure is already in o.error.
  if (args.Has("--mqtt-auth")) ReadAuthFile(args.Value("--mqtt-auth"), o);
  return o;
}

}  // namespace mvmon
