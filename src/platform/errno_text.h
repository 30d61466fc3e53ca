// The text of an errno value, safe to call from any thread (std::strerror is not: the web
// server, the MQTT client and the alarm commands report errors from threads of their own).
#pragma once

#include <string>

namespace platform {

std::string ErrnoText(int err);

}  // namespace platform
