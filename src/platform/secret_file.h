// Files that hold a secret (the web page's token, the MQTT password): only their owner may
// read them, and the secret is their first line. The messages name the file, never its bytes.
#pragma once

#include <string>

namespace platform {

inline constexpr std::size_t kLongestSecretLine = 4096;

// The first line of the file, without its line end and trailing blanks. False with a
// message when the file cannot be read, is not a regular file, can be read by its group or
// by others, or its first line is longer than kLongestSecretLine. `what` names the file in
// the message ("the token file").
bool ReadSecretLine(const std::string& path, const std::string& what, std::string& line, std::string& error);

// The only addresses that count as this machine: 127.0.0.1, ::1 and localhost.
bool IsLoopbackName(const std::string& address);

}  // namespace platform
