/*
 * Turns the command line into the settings of the web server, or into one error text.
 * ServeOptionsFrom checks which options go together, then has the listen address parsed and the
 * token file read, and stops at the first error. The address comes before the token because it
 * sets loopback, which decides whether a token is required. Callers must look at error before they
 * use the other fields.
 */
#include "MVMON/serve_options.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace mvmon {
namespace {

constexpr std::size_t kShortestToken = 16;
constexpr std::size_t kLongestToken = 4096;

bool IsLoopback(const std::string& address) {
  return address == "127.0.0.1" || address == "::1" || address == "localhost";
}

bool ParsePort(const std::string& text, int& port) {
  // Five digits at most keep stoi within int; 99999 gets this far and is refused by the range
  // below.
  if (text.empty() || text.size() > 5 || text.find_first_not_of("0123456789") != std::string::npos) return false;
  port = std::stoi(text);
  return port >= 1 && port <= 65535;
}

// The first line without its line end and trailing blanks.
std::string FirstLine(const std::string& bytes) {
  // Without a newline, find gives npos and the whole text is the line. The '\r' of a CRLF file
  // goes with the trailing blanks; leading blanks stay part of the token.
  std::string line = bytes.substr(0, bytes.find('\n'));
  const auto end = line.find_last_not_of(" \t\r");
  return end == std::string::npos ? std::string() : line.substr(0, end + 1);
}

}  // namespace

bool ParseListenAddress(const std::string& text, ServeOptions& o, std::string& error) {
  // A text without a colon is a port alone, and the address already in o is kept: "8080" changes
  // only the port.
  std::string address = o.address, port = text;
  if (!text.empty() && text.front() == '[') {
    const auto close = text.find("]:");
    if (close == std::string::npos) {
      error = "--serve needs [ADDRESS]:PORT for an IPv6 address, not '" + text + "'";
      return false;
    }
    // For "[::1]:8080" close is 4, so the address is the 3 characters from 1, "::1", and the port
    // starts at 6.
    address = text.substr(1, close - 1);
    port = text.substr(close + 2);
  } else if (const auto colon = text.rfind(':'); colon != std::string::npos) {
    address = text.substr(0, colon);
    port = text.substr(colon + 1);
    // The split was at the last colon, so a colon left in the address means an IPv6 address
    // without brackets, whose port can't be told from its last group.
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
  o.address = address;
  o.loopback = IsLoopback(address);
  return true;
}

bool ReadTokenFile(const std::string& path, std::string& token, std::string& error) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) {
    error = "the token file " + path + " cannot be read: " + std::strerror(errno);
    return false;
  }
  struct stat st {};
  std::string bytes;
  // The open descriptor is examined, not the path, so the checks hold for the very file that is
  // read even if the path is replaced meanwhile.
  bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
  // Read permission for the group or for others is enough to refuse: mode 0640 fails, 0600 passes.
  if (ok && (st.st_mode & (S_IRGRP | S_IROTH)) != 0) {
    ::close(fd);
    error = "the token file " + path + " can be read by others; chmod 600 it";
    return false;
  }
  char buffer[1024];
  // Ends at the end of the file or once more than 4096 bytes are in, so a huge file isn't read
  // whole. A read interrupted by a signal is repeated; another error clears ok.
  for (ssize_t got; ok && (got = ::read(fd, buffer, sizeof buffer)) != 0 && bytes.size() <= kLongestToken;) {
    if (got < 0) ok = errno == EINTR;
    else bytes.append(buffer, static_cast<std::size_t>(got));
  }
  ::close(fd);
  if (!ok) {
    error = "the token file " + path + " is not a readable file";
    return false;
  }
  token = FirstLine(bytes);
  if (token.size() < kShortestToken || token.size() > kLongestToken) {
    error = "the token in " + path + " must be 16 to 4096 characters on its first line";
    token.clear();
    return false;
  }
  return true;
}

ServeOptions ServeOptionsFrom(const common::ParsedArguments& args) {
  ServeOptions o;
  o.serve = args.Has("--serve");
  if (args.Has("--token-file") && !o.serve) {
    o.error = "--token-file works with --serve";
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
  // A token file that is given must be good even on a loopback address, where the token itself is
  // optional.
  if (args.Has("--token-file") && !ReadTokenFile(o.tokenFile, o.token, o.error)) return o;
  if (!o.loopback && o.token.empty())
    o.error = "--serve on " + o.address + " needs --token-file (only 127.0.0.1, ::1 and localhost go without)";
  return o;
}

}  // namespace mvmon
