/*
 * Fills a string from getrandom(), looping because one call may give fewer bytes than asked or be
 * interrupted by a signal before giving any.
 */
#include "platform/random_bytes.h"

#include <sys/random.h>

#include <cerrno>
#include <stdexcept>

namespace platform {

std::string RandomBytes(std::size_t n) {
  std::string out(n, '\0');
  for (std::size_t got = 0; got < n;) {
    const ssize_t r = getrandom(out.data() + got, n - got, 0);
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) throw std::runtime_error("no random bytes from the kernel");
    got += static_cast<std::size_t>(r);
  }
  return out;
}

}  // namespace platform
