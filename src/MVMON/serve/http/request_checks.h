// The pieces of the web server's checks and answers that need no HTTP library.
#pragma once

#include <string>
#include <string_view>

namespace mvmon::web {

// Equal texts, in a time that depends only on the lengths.
bool ConstantTimeEqual(std::string_view a, std::string_view b);

// The name part of a Host header ("[::1]:8080" is "::1"), in lower case.
std::string HostName(std::string_view host);

// The value of one cookie of a Cookie header; empty when it has none.
std::string CookieValue(std::string_view header, std::string_view name);

std::string Hex(std::string_view bytes);

// Compact JSON laid out with two-space indents, one value a line; the text is taken to be
// valid JSON.
std::string PrettyJson(std::string_view compact);

}  // namespace mvmon::web
