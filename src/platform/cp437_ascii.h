// The PC's characters on a terminal that is not UTF-8: the box-drawing ones through the
// terminal's line-drawing set (the VT100 alternate character set), where it has them, and
// a plain ASCII stand-in for every code, so that each cell is one byte and one column.
#pragma once

#include <cstdint>
#include <string_view>

namespace platform {

// The printable ASCII character shown for a CP437 byte: itself for 0x20-0x7E, a look-alike
// for the rest ('+' for corners, '-' and '|' for lines, the letter without its accent).
char Cp437ToAscii(std::uint8_t code);

// The VT100 line-drawing character ('q' for a horizontal line, 'l' for the upper left
// corner ...) for a CP437 byte; 0 when the set has none for it. Double lines take the
// single ones.
char Cp437ToAcs(std::uint8_t code);

}  // namespace platform
