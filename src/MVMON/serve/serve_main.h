// MVMON --serve: the web status page, a reader like --watch that serves what it reads.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "MVMON/serve/serve_module.h"
#include "MVMON/serve/serve_options.h"
#include "MVMON/status/status_options.h"

namespace mvmon {

using ServerHandle = std::unique_ptr<web::Server>;

// Only a run that serves loads the HTTP library, through the module that links it. Null with
// the error when it cannot be loaded.
ServerHandle LoadWebServer(std::string& error);
// The server's configuration for the options, the page's script and style, and the content.
web::Config ServerConfig(const ServeOptions& serve, std::function<web::Content()> content);
// "[::1]" for an IPv6 address, the others as they are.
std::string UrlHost(const std::string& address);

// Runs until SIGTERM or SIGINT; exit codes as RunWatch.
int RunServe(const ServeOptions& serve, const StatusOptions& options, const char* argv0);

}  // namespace mvmon
