// MVMON.CFG as text: the line syntax and the effect of every key on the settings. Pure
// functions, so that every rule can be tried on a string.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "MVINIT/settings.h"
#include "common/files.h"

namespace mvinit {

// a..z turned to A..Z; every other byte kept.
std::string UpperCase(std::string_view text);

// Trailing blanks cut, then upper case.
std::string NormaliseConfigLine(std::string_view raw);

using common::AsDirectory;

// A setting has an "=" and no ";" ahead of the first "=".
bool IsSettingLine(std::string_view line);

// The leading numeric part (leading blanks allowed), rounded to 16 bits; 0 when nothing
// numeric leads. Out-of-range values are held at the 16-bit limits.
std::int16_t ConfigNumber(std::string_view value);

// Handles one line of MVMON.CFG (as read, before upper-casing). lineNumber is its place in
// the file counting every line from 1; EVENT records keep it.
void ApplyConfigLine(Settings& s, std::string_view rawLine, int lineNumber);

// Handles a whole file's text, line by line. Lines end at CR LF, LF or CR; a Ctrl-Z ends
// the text as it ends a DOS text file. Sets BbsDirGiven false first.
void ApplyConfigText(Settings& s, std::string_view text);

// Fixed MAXNODE and SAVER values after reading.
void LimitConfigValues(Settings& s);

}  // namespace mvinit
