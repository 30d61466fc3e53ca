// The HTTP side of the web status page: the routes, the checks every request passes (Host,
// method, token) and the security headers of every response. It only ever answers from
// memory: no request reads or writes a file.
#pragma once

#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "MVMON/serve/serve_options.h"
#include "MVMON/status/status_snapshot.h"

namespace mvmon {

class EventHub;

class WebServer {
 public:
  WebServer(const ServeOptions& options, EventHub& hub);
  ~WebServer();

  // Binds and serves in the background; false with a message when the address cannot be had.
  bool Start(std::string& error);
  void Stop();

  // What "/", "/status.json" and a new event client get from now on (made when asked
  // for, so an idle pass costs little), and the messages of this pass for the clients
  // already connected. Returns the number of clients dropped for not keeping up.
  // `view` may be the same as the last pass's, with `time` newer.
  std::size_t Update(std::shared_ptr<const Snapshot> snapshot,
                     std::shared_ptr<const nlohmann::ordered_json> view, const std::string& time,
                     const std::string& messages);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// Equal texts, in a time that depends only on the lengths.
bool ConstantTimeEqual(const std::string& a, const std::string& b);

// The name part of a Host header ("[::1]:8080" is "::1"), in lower case.
std::string HostName(const std::string& host);

}  // namespace mvmon
