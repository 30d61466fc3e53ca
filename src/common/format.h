// Number masks such as "#######,": right-aligned in the mask's width, with a comma between
// groups of three digits when the mask ends with ",".
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace common {

std::string FormatMask(std::int64_t value, std::string_view mask);
// Text cut or blank-padded to width.
std::string Pad(std::string_view text, std::size_t width);
// Trailing blanks cut.
std::string RTrim(std::string_view text);

}  // namespace common
