// The query of a request target ("/?token=a%2Bb"), decoded by this program rather than by
// the HTTP library: a '+' stays a '+', as tokens made with base64 hold them.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace mvmon {

// The percent-decoded value of the first parameter called name in the target's query
// (after '?', before '#'); none when there is no such parameter or its value has a
// malformed escape ("%4", "%zz").
std::optional<std::string> QueryValue(std::string_view target, std::string_view name);

}  // namespace mvmon
