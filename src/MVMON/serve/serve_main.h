// MVMON --serve: the web status page, a reader like --watch that serves what it reads.
#pragma once

#include "MVMON/serve/serve_options.h"
#include "MVMON/status/status_options.h"

namespace mvmon {

// Runs until SIGTERM or SIGINT; exit codes as RunWatch.
int RunServe(const ServeOptions& serve, const StatusOptions& options, const char* argv0);

}  // namespace mvmon
