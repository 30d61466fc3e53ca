// The boundary between MVMON and its web server module (mvmon-serve.so): the program links
// no HTTP library and loads the module only when it serves. The pages cross as finished
// texts the module shares, made at most once a pass and only when a request needs them; the
// module owns every socket, runs on the caller's thread and never waits: its descriptor
// joins the caller's wait.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "MVMON/serve/web_request.h"

namespace mvmon::web {

inline constexpr int kModuleAbi = 1;
inline constexpr const char* kModuleFile = "mvmon-serve.so";

using Text = std::shared_ptr<const std::string>;

// The last pass's state: each text whole, for every answer until the next pass.
struct Content {
  Text page;                  // "/"
  Text status;                // "/status.json", compact
  std::vector<Text> welcome;  // what a new event client is sent first, in pieces
  Text metrics;               // "/metrics", the Prometheus text format
};

struct Config {
  std::string address;  // as given, without the brackets of an IPv6 address
  int port = 0;
  bool loopback = true;            // only the Host names of the bound address and localhost are served
  std::string token;               // empty: no token asked for
  bool secureCookies = false;      // served to browsers through a TLS proxy
  std::string_view script, style;  // the page's own, alive as long as the server
  std::size_t connectionMemory = 64 * 1024;  // a connection's request head and buffers
  unsigned connectionLimit = 512;
  double headSeconds = 5;  // a request head whole within this of its connection or last answer
  std::size_t maxEventClients = 32;
  std::size_t maxQueuedBytes = 1 << 20;  // an event client further behind is dropped
  // Makes the content of the last pass; called at the first request after a pass that needs it.
  std::function<Content()> content;
  // Answers /control/...; without it those routes do not exist (404).
  std::function<ControlAnswer(const ControlRequest&)> control;
};

class Server {
 public:
  virtual ~Server() = default;
  // Listens; false with a message when the address cannot be had.
  virtual bool Start(const Config& config, std::string& error) = 0;
  // Readable when Run has work; Run is also due within TimeoutMs (-1: no limit).
  virtual int Descriptor() const = 0;
  virtual int TimeoutMs() const = 0;
  virtual void Run() = 0;
  // A pass: the content is to be made again, and its messages go to the event clients
  // already connected (null: none); the number of clients dropped for not keeping up.
  virtual std::size_t Publish(const Text& messages) = 0;
  virtual void Stop() = 0;
};

// What the module gives for kModuleAbi.
struct ServerModule {
  Server* (*create)();
};

}  // namespace mvmon::web
