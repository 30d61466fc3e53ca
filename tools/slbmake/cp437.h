// CP437 against Unicode for the screen sources (written in UTF-8, stored as CP437): the
// platform's table, in the forms the builder wants.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/cp437.h"

namespace slbmake {

inline char32_t Cp437ToUnicode(std::uint8_t b) {
  return platform::Cp437ToUnicode(b);
}

// The CP437 byte that shows code point c, if there is one. Unlike typed input, a screen may
// hold the glyphs of the codes below 32 too (arrows, the smiley).
inline std::optional<std::uint8_t> UnicodeToCp437(char32_t c) {
  if (c == U' ') return std::uint8_t{' '};
  for (int code = 0; code < 256; ++code)
    if (platform::Cp437ToUnicode(static_cast<std::uint8_t>(code)) == c)
      return static_cast<std::uint8_t>(code);
  return std::nullopt;
}

// UTF-8 text of one code point.
inline std::string Utf8(char32_t c) {
  char buf[4];
  int length = 0;
  platform::AppendUtf8(c, buf, length);
  return std::string(buf, static_cast<std::size_t>(length));
}

}  // namespace slbmake
