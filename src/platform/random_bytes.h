// Unpredictable bytes from the kernel, for session names and tokens.
#pragma once

#include <cstddef>
#include <string>

namespace platform {

// n bytes of getrandom(); throws std::runtime_error when the kernel gives none.
std::string RandomBytes(std::size_t n);

}  // namespace platform
