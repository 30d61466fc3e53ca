// Number masks and fixed-width texts for the display fields.
#include "common/format.h"

#include <algorithm>
#include <charconv>

namespace common {

void FormatMaskInto(std::string& out, std::int64_t value, std::string_view mask) {
  const bool negative = value < 0;
  // Through unsigned so that the most negative value has a magnitude too.
  const std::uint64_t magnitude =
      negative ? ~static_cast<std::uint64_t>(value) + 1 : static_cast<std::uint64_t>(value);
  char digits[20];
  const std::size_t count =
      static_cast<std::size_t>(std::to_chars(digits, digits + 20, magnitude).ptr - digits);
  const bool grouped = !mask.empty() && mask.back() == ',';
  char text[32];  // sign, 20 digits, 6 commas
  std::size_t length = 0;
  if (negative) text[length++] = '-';
  for (std::size_t i = 0; i < count; ++i) {
    if (grouped && i > 0 && (count - i) % 3 == 0) text[length++] = ',';
    text[length++] = digits[i];
  }
  const std::size_t lead = length > mask.size() ? 0 : mask.size() - length;
  out.resize(lead + length);
  std::fill_n(out.data(), lead, ' ');
  std::copy_n(text, length, out.data() + lead);
}

std::string FitNumber(std::string_view text, std::size_t room) {
  if (text.size() <= room) return std::string(text);
  std::string plain;
  for (const char c : text)
    if (c != ',' && (c != ' ' || !plain.empty())) plain += c;
  while (!plain.empty() && plain.back() == ' ') plain.pop_back();
  return plain;
}

std::string FormatMask(std::int64_t value, std::string_view mask) {
  std::string text;
  FormatMaskInto(text, value, mask);
  return text;
}

std::string Pad(std::string_view text, std::size_t width) {
  std::string out(text.substr(0, width));
  out.resize(width, ' ');
  return out;
}

std::string RTrim(std::string_view text) {
  const std::size_t end = text.find_last_not_of(' ');
  // A text of blanks alone, or an empty one, gives an empty string.
  return std::string(end == std::string_view::npos ? std::string_view{} : text.substr(0, end + 1));
}

std::string NumberRanges(std::vector<int> numbers) {
  // Runs are found by comparing neighbours, so the numbers must be sorted and free of duplicates
  // first. The list is taken by value, which leaves the caller's order alone.
  std::sort(numbers.begin(), numbers.end());
  numbers.erase(std::unique(numbers.begin(), numbers.end()), numbers.end());
  std::string text;
  for (std::size_t i = 0; i < numbers.size();) {
    // From i, j moves to the end of the run: in 2, 4, 5, 6, 7, 9 the run starting at 4 ends at 7
    // and prints "4-7". A run of one prints just its number.
    std::size_t j = i;
    while (j + 1 < numbers.size() && numbers[j + 1] == numbers[j] + 1) ++j;
    if (!text.empty()) text += ", ";
    text += std::to_string(numbers[i]);
    if (j > i) text += "-" + std::to_string(numbers[j]);
    i = j + 1;
  }
  return text;
}

std::string CleanLine(std::string_view line, std::size_t width) {
  std::string out;
  for (const char c : line) {
    if (out.size() >= width) break;
    const auto b = static_cast<unsigned char>(c);
    if (b == '\t')
      out += ' ';
    else if (b >= 0x20 && b != 0x7F)
      out += c;
  }
  return out;
}

}  // namespace common
