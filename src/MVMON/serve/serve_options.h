// The web status page on the command line: where --serve listens and the secret of
// --token-file that every request must then carry.
#pragma once

#include <string>

#include "common/options.h"

namespace mvmon {

struct ServeOptions {
  bool serve = false;
  std::string address = "127.0.0.1";  // as given, without the brackets of an IPv6 address
  int port = 0;
  bool loopback = true;  // 127.0.0.1, ::1 or localhost: the only binds that need no token
  std::string tokenFile;
  std::string token;          // read at start; empty when no --token-file was given
  bool control = false;       // --serve-control: the console on its terminal serves, commands too
  bool secureCookie = false;  // --serve-secure
  std::string error;          // bad usage, for standard error (exit code 2)
};

// Parses the options; reads and checks the token file when one is named.
ServeOptions ServeOptionsFrom(const common::ParsedArguments& args);

// "[ADDRESS:]PORT", IPv6 addresses in brackets ("[::1]:8080"). False with a message.
bool ParseListenAddress(const std::string& text, ServeOptions& o, std::string& error);

// The secret of a token file: its first line, at least 16 characters, in a file that only
// its owner can read. False with a message naming the file.
bool ReadTokenFile(const std::string& path, std::string& token, std::string& error);

}  // namespace mvmon
