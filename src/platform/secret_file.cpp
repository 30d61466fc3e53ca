/*
 * Reads a one-line secret, refusing a file by its type and permissions before any byte is read.
 * Both checks go through the open descriptor, so they hold for the very file that is then read,
 * even if the path is replaced meanwhile. A refusal returns false with its reason in error.
 */
#include "platform/secret_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/errno_text.h"

namespace platform {
namespace {

// The first line without its line end and trailing blanks.
std::string FirstLine(const std::string& bytes) {
  std::string line = bytes.substr(0, bytes.find('\n'));
  const auto end = line.find_last_not_of(" \t\r");
  // A line of blanks alone finds no end and gives an empty string, which ReadSecretLine returns as
  // a success.
  return end == std::string::npos ? std::string() : line.substr(0, end + 1);
}

}  // namespace

bool ReadSecretLine(const std::string& path, const std::string& what, std::string& line, std::string& error) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) {
    error = what + " " + path + " cannot be read: " + ErrnoText(errno);
    return false;
  }
  struct stat st {};
  std::string bytes;
  bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
  if (ok && (st.st_mode & (S_IRGRP | S_IROTH)) != 0) {
    ::close(fd);
    error = what + " " + path + " can be read by others; chmod 600 it";
    return false;
  }
  char buffer[1024];
  // The size is tested before each append, so at most 4096 + 1024 bytes are kept however large the
  // file is; an interrupted read leaves ok true and is tried again.
  for (ssize_t got;
       ok && (got = ::read(fd, buffer, sizeof buffer)) != 0 && bytes.size() <= kLongestSecretLine;) {
    if (got < 0)
      ok = errno == EINTR;
    else
      bytes.append(buffer, static_cast<std::size_t>(got));
  }
  ::close(fd);
  if (!ok) {
    error = what + " " + path + " is not a readable file";
    return false;
  }
  line = FirstLine(bytes);
  if (line.size() > kLongestSecretLine) {
    line.clear();
    error = "the first line of " + what + " " + path + " is longer than 4096 characters";
    return false;
  }
  return true;
}

bool IsLoopbackName(const std::string& address) {
  return address == "127.0.0.1" || address == "::1" || address == "localhost";
}

}  // namespace platform
