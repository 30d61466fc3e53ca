// The commands the web page may give a node: the sessions that may give them, each with its
// own CSRF token, the checks every command passes (the session's cookie, its token, an
// Origin or Referer of the page itself, at most so many a minute), and the queue where the
// commands wait for the console's main loop. Called from the server's thread and the main
// loop's.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "MVMON/serve/web_request.h"

namespace mvmon {

struct WebCommand {
  std::uint64_t id = 0;
  int node = 0;
  std::string name;     // one of the node commands (remote_commands.h)
  std::string session;  // a short name of the session for the log
};

struct WebControlOptions {
  bool secureCookie = false;  // served behind a TLS proxy
  int perMinute = 10;
  int maxNode = 0;
  std::size_t maxSessions = 64;       // the oldest goes first
  std::vector<std::string> commands;  // the names a command may have
};

class WebControl {
 public:
  using Clock = std::function<double()>;                   // seconds, monotonic
  using Random = std::function<std::string(std::size_t)>;  // that many unpredictable bytes

  WebControl(const WebControlOptions& options, Clock clock, Random random);

  // A request for /control/...: GET /control/session opens a session (or gives the
  // caller's own again) and its CSRF token; POST /control/command queues a command. Anything
  // else is 404, a wrong method 405, a failed check 403, too many commands 429.
  web::ControlAnswer Handle(const web::ControlRequest& request);
  // The commands waiting, oldest first.
  std::vector<WebCommand> Take();
  void SetMaxNode(int maxNode);

 private:
  struct Session {
    std::string csrf;
    std::string name;
    std::deque<double> recent;  // when its last commands came
    double opened = 0;
  };

  web::ControlAnswer OpenSession(const web::ControlRequest& request);
  web::ControlAnswer Command(const web::ControlRequest& request);
  Session* Find(const web::ControlRequest& request);
  std::string Cookie(const std::string& id) const;

  WebControlOptions options_;
  Clock clock_;
  Random random_;
  std::mutex mutex_;
  std::map<std::string, Session> sessions_;  // by the cookie's value
  std::vector<WebCommand> queue_;
  std::uint64_t nextId_ = 1;
};

// The text of bytes in hexadecimal.
std::string HexText(const std::string& bytes);

}  // namespace mvmon
