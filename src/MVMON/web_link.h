// The console's web page (--serve with --serve-control): the server runs on a thread of its
// own, so that the page answers while the console waits for a key; after each refresh pass
// the console hands it the pass's state. The node commands the page sends wait here for the
// main loop, which carries them out between two passes (MVMON/remote_commands) and answers
// on the page's event stream.
#pragma once

#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "MVMON/serve/serve_main.h"
#include "MVMON/serve/serve_options.h"
#include "MVMON/serve/serve_publish.h"
#include "MVMON/serve/web_control.h"
#include "MVMON/status/status_events.h"

namespace console {
struct Console;
}
namespace mvfile {
struct PassReport;
}

namespace mvmon {

class WebLink {
 public:
  WebLink(const ServeOptions& options, console::Console& con);
  ~WebLink();
  WebLink(const WebLink&) = delete;
  WebLink& operator=(const WebLink&) = delete;

  // Listens with the module's server; false with a message.
  bool Start(ServerHandle server, std::string& error);
  // After each of the console's refresh passes.
  void Publish(console::Console& con, const mvfile::PassReport& report);
  // Between two passes of the main loop.
  std::vector<WebCommand> TakeCommands() { return control_.Take(); }
  void Answer(const WebCommand& command, bool ok, const std::string& text);

 private:
  void Serve();
  void Send(const std::string& messages);

  const ServeOptions options_;
  std::mutex mutex_;  // the server and the publisher, shared by the two threads
  PagePublisher publisher_;
  ChangeDetector detector_;
  WebControl control_;
  ServerHandle server_;
  int stop_[2] = {-1, -1};  // a byte on the pipe ends the server's thread
  std::thread thread_;
};

}  // namespace mvmon
