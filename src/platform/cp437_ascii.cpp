/*
 * Two 256-entry tables, both fixed at compile time, answer each lookup with a single index. Code
 * 0xCD, for example, gives '=' from the ASCII string and 'q' from the line-drawing table.
 */
#include "platform/cp437_ascii.h"

#include <array>
#include <utility>

namespace platform {
namespace {

// One character per code, 32 codes a line.
constexpr std::string_view kAscii =
    " oo******oooodd*><|!PS_|^v><L-^v"
    " !\"#$%&'()*+,-./0123456789:;<=>?"
    "@ABCDEFGHIJKLMNOPQRSTUVWXYZ[\\]^_"
    "`abcdefghijklmnopqrstuvwxyz{|}~^"
    "CueaaaaceeeiiiAAEaAooouuyOUcLYPf"
    "aiounNao?--24!<>:##|++++++|+++++"
    "++++-++++++++=+++++++++++++#_||-"
    "aBGpSsutFOOd8fen=+><()/~o..vn2# ";
// A character lost or added above would shift the codes after it, so the build stops unless there
// are exactly 256.
static_assert(kAscii.size() == 256);

constexpr std::pair<std::uint8_t, char> kAcs[] = {
    {0x04, '`'}, {0x07, '~'}, {0x10, '+'}, {0x11, ','}, {0x18, '-'}, {0x19, '.'}, {0x1A, '+'}, {0x1B, ','},
    {0x1E, '-'}, {0x1F, '.'}, {0x9C, '}'}, {0xB0, 'a'}, {0xB1, 'a'}, {0xB2, 'a'}, {0xB3, 'x'}, {0xB4, 'u'},
    {0xB5, 'u'}, {0xB6, 'u'}, {0xB7, 'k'}, {0xB8, 'k'}, {0xB9, 'u'}, {0xBA, 'x'}, {0xBB, 'k'}, {0xBC, 'j'},
    {0xBD, 'j'}, {0xBE, 'j'}, {0xBF, 'k'}, {0xC0, 'm'}, {0xC1, 'v'}, {0xC2, 'w'}, {0xC3, 't'}, {0xC4, 'q'},
    {0xC5, 'n'}, {0xC6, 't'}, {0xC7, 't'}, {0xC8, 'm'}, {0xC9, 'l'}, {0xCA, 'v'}, {0xCB, 'w'}, {0xCC, 't'},
    {0xCD, 'q'}, {0xCE, 'n'}, {0xCF, 'v'}, {0xD0, 'v'}, {0xD1, 'w'}, {0xD2, 'w'}, {0xD3, 'm'}, {0xD4, 'm'},
    {0xD5, 'l'}, {0xD6, 'l'}, {0xD7, 'n'}, {0xD8, 'n'}, {0xD9, 'j'}, {0xDA, 'l'}, {0xDB, '0'}, {0xE3, '{'},
    {0xF1, 'g'}, {0xF2, 'z'}, {0xF3, 'y'}, {0xF8, 'f'}, {0xF9, '~'}, {0xFA, '~'}, {0xFE, '0'}};

// The array starts zeroed, so a code without a pair, such as 0x41, keeps the 0 that means no
// line-drawing character.
constexpr std::array<char, 256> AcsTable() {
  std::array<char, 256> t{};
  for (const auto& [code, acs] : kAcs) t[code] = acs;
  return t;
}
constexpr std::array<char, 256> kAcsTable = AcsTable();

}  // namespace

// An 8-bit code cannot exceed 255, so no range check is needed.
char Cp437ToAscii(std::uint8_t code) {
  return kAscii[code];
}

char Cp437ToAcs(std::uint8_t code) {
  return kAcsTable[code];
}

}  // namespace platform
