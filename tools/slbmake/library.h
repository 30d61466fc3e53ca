// Writes screens in the library layout, choosing the smallest stream method for each stream.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "slbmake/source.h"

namespace slbmake {

// One encoded stream (method byte, count, body) for the given bytes.
std::vector<std::uint8_t> EncodeStream(const std::vector<std::uint8_t>& bytes);
// The whole library; false with a message for a screen that cannot be stored.
bool BuildLibrary(const std::vector<Screen>& screens, std::vector<std::uint8_t>& out, std::string& error);

}  // namespace slbmake
