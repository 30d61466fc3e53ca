// Screen sources: the text form of one library screen (see screens/README.md).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace slbmake {

struct Screen {
  std::string name;  // upper case
  int row = 1, col = 1, width = 0, height = 0;
  bool palette = false;
  std::vector<std::uint8_t> chars, attrs;  // row by row, CP437
};

// Parses one source; false with "file:line: message" in error.
bool ParseScreen(const std::string& text, const std::string& fileName, Screen& out, std::string& error);

}  // namespace slbmake
