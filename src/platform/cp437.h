// The PC's character set (code page 437) and Unicode: what each video-memory byte looks like
// on a UTF-8 terminal, and which byte a typed character becomes.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace platform {

// The Unicode code point shown for a CP437 byte. Codes below 32 are the DOS glyphs (a smiley,
// arrows, ...), 0x7F the house and 0x00 a blank, so no byte ever reaches the terminal as a
// control character.
char32_t Cp437ToUnicode(std::uint8_t code);

// The same glyph as UTF-8 (1 to 3 bytes).
std::string_view Cp437ToUtf8(std::uint8_t code);
// A text of the PC's characters (the BBS's files) as UTF-8.
std::string Cp437TextToUtf8(std::string_view text);

// The CP437 byte of a typed character: ASCII as it is, the characters of codes 0x80-0xFF by
// their glyph. -1 when the character does not exist in the code page.
int UnicodeToCp437(char32_t cp);

// Appends cp as UTF-8 to out (4 bytes at most).
void AppendUtf8(char32_t cp, char* out, int& length);

}  // namespace platform
