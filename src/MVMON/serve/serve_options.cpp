/*
 * Turns the command line into ServeOptions and checks the combinations. ServeOptionsFrom stops at
 * the first fault and leaves its message in the error field, so a caller must look there before
 * using the rest. The listen address is parsed before the token is read, because the last check
 * weighs the two together: without a token only a loopback address is accepted, and control needs
 * one everywhere.
 */
#include "MVMON/serve/serve_options.h"

#include "platform/secret_file.h"

namespace mvmon {
namespace {

constexpr std::size_t kShortestToken = 16;

bool ParsePort(const std::string& text, int& port) {
  // With at most five digits and nothing else, stoi can neither throw nor overflow; 99999 gets
  // through here and fails the range check.
  if (text.empty() || text.size() > 5 || text.find_first_not_of("0123456789") != std::string::npos)
    return false;
  port = std::stoi(text);
  return port >= 1 && port <= 65535;
}

}  // namespace

bool ParseListenAddress(const std::string& text, ServeOptions& o, std::string& error) {
  // Text without a colon is a port alone and keeps the address already in the options.
  std::string address = o.address, port = text;
  if (!text.empty() && text.front() == '[') {
    const auto close = text.find("]:");
    if (close == std::string::npos) {
      error = "--serve needs [ADDRESS]:PORT for an IPv6 address, not '" + text + "'";
      return false;
    }
    // For "[::1]:8080" the close is at 4, so the address is the 3 characters from 1, "::1", and
    // the port starts at 6.
    address = text.substr(1, close - 1);
    port = text.substr(close + 2);
  } else if (const auto colon = text.rfind(':'); colon != std::string::npos) {
    address = text.substr(0, colon);
    port = text.substr(colon + 1);
    // Splitting "::1:8080" at its last colon leaves "::1", which still has a colon: without
    // brackets the port cannot be told from the address.
    if (address.find(':') != std::string::npos) {
      error = "--serve needs an IPv6 address in brackets, as [::1]:8080";
      return false;
    }
  }
  if (address.empty() || address.find_first_of(" \t/") != std::string::npos) {
    error = "--serve needs an address before the colon, not '" + text + "'";
    return false;
  }
  if (!ParsePort(port, o.port)) {
    error = "--serve needs a port from 1 to 65535, not '" + port + "'";
    return false;
  }
  // Address and loopback change together, and only once everything has parsed.
  o.address = address;
  o.loopback = platform::IsLoopbackName(address);
  return true;
}

bool ReadTokenFile(const std::string& path, std::string& token, std::string& error) {
  if (!platform::ReadSecretLine(path, "the token file", token, error)) return false;
  if (token.size() < kShortestToken) {
    error = "the token in " + path + " must be 16 to 4096 characters on its first line";
    // A refused token must not stay behind for the caller to use.
    token.clear();
    return false;
  }
  return true;
}

ServeOptions ServeOptionsFrom(const common::ParsedArguments& args) {
  ServeOptions o;
  o.serve = args.Has("--serve");
  // These checks come before the early return for runs without --serve, which would otherwise
  // accept the options silently.
  for (const char* name : {"--serve-control", "--token-file"})
    if (args.Has(name) && !o.serve) {
      o.error = std::string(name) + " works with --serve";
      return o;
    }
  if (args.Has("--serve-secure") && !args.Has("--serve-control")) {
    o.error = "--serve-secure works with --serve-control";
    return o;
  }
  if (!o.serve) return o;
  if (args.Has("--status") || args.Has("--watch")) {
    o.error = "--serve cannot be used with --status or --watch";
    return o;
  }
  if (args.Has("--json")) {
    o.error = "--json works with --status or --watch (--serve always speaks JSON)";
    return o;
  }
  if (!ParseListenAddress(args.Value("--serve"), o, o.error)) return o;
  o.tokenFile = args.Value("--token-file");
  if (args.Has("--token-file") && !ReadTokenFile(o.tokenFile, o.token, o.error)) return o;
  o.control = args.Has("--serve-control");
  o.secureCookie = args.Has("--serve-secure");
  if (o.control && o.token.empty())
    o.error = "--serve-control needs --token-file, on any address";
  else if (!o.loopback && o.token.empty())
    o.error =
        "--serve on " + o.address + " needs --token-file (only 127.0.0.1, ::1 and localhost go without)";
  return o;
}

}  // namespace mvmon
