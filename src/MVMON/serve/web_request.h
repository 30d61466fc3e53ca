// What the web server passes on of a request to a route the program answers itself, and the
// answer: plain texts, so that they cross the module boundary as they are.
#pragma once

#include <cstddef>
#include <string>

namespace mvmon::web {

struct ControlRequest {
  std::string method;                               // "GET", "POST"
  std::string path;                                 // "/control/command"
  std::string host, origin, referer, cookie, csrf;  // the headers (csrf: X-CSRF-Token); empty when absent
  std::string body;                                 // at most kMaxBody bytes
};

struct ControlAnswer {
  int code = 200;
  std::string type = "application/json";
  std::string body;
  std::string setCookie;  // a Set-Cookie value, or empty
};

inline constexpr std::size_t kMaxBody = 1024;

}  // namespace mvmon::web
