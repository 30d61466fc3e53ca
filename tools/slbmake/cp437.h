// CP437, the character set of the text screen, against Unicode: screen sources are written
// in UTF-8 and stored as CP437 bytes.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace slbmake {

// The code point that CP437 byte b shows as (codes below 32 as the DOS glyphs).
char32_t Cp437ToUnicode(std::uint8_t b);
// The CP437 byte that shows code point c, if there is one.
std::optional<std::uint8_t> UnicodeToCp437(char32_t c);
// UTF-8 text of one code point.
std::string Utf8(char32_t c);

}  // namespace slbmake
