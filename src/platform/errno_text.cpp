#include "platform/errno_text.h"

#include <cstring>

namespace platform {
namespace {

// strerror_r is the GNU one (returns the text) or the POSIX one (fills the buffer).
[[maybe_unused]] std::string TextOf(const char* text, const char*) {
  return text;
}
[[maybe_unused]] std::string TextOf(int rc, const char* buffer) {
  return rc == 0 ? std::string(buffer) : std::string();
}

}  // namespace

std::string ErrnoText(int err) {
  char buffer[256] = {};
  std::string text = TextOf(strerror_r(err, buffer, sizeof buffer), buffer);
  return text.empty() ? "error " + std::to_string(err) : text;
}

}  // namespace platform
