// Number masks such as "#######,": right-aligned in the mask's width, with a comma between
// groups of three digits when the mask ends with ",".
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace common {

// A number too wide for the mask comes out whole, wider than the mask: a number is never cut
// (callers give it the room it needs).
std::string FormatMask(std::int64_t value, std::string_view mask);
// A number's text for a place of `room` columns: as it is when it fits, else without its
// separators and blanks; never cut, so it may still be wider than the room.
std::string FitNumber(std::string_view text, std::size_t room);
// The same into out, in the storage it already has.
void FormatMaskInto(std::string& out, std::int64_t value, std::string_view mask);
// Text cut or blank-padded to width.
std::string Pad(std::string_view text, std::size_t width);
// Trailing blanks cut.
std::string RTrim(std::string_view text);
// A line of another program's output, or of text from outside, fit for a log line: control
// bytes removed (a tab is a blank), cut to width.
inline constexpr std::size_t kLoggedLineWidth = 200;
std::string CleanLine(std::string_view line, std::size_t width = kLoggedLineWidth);
// Numbers as a sysop reads a list of them: "2, 4-7, 9" (sorted, runs joined).
std::string NumberRanges(std::vector<int> numbers);

}  // namespace common
