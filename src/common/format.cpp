// Number masks and fixed-width texts for the display fields.
#include "common/format.h"

#include <algorithm>

namespace common {
namespace {

std::string GroupDigits(std::string digits) {
  for (std::size_t pos = digits.size(); pos > 3; pos -= 3) digits.insert(pos - 3, 1, ',');
  return digits;
}

}  // namespace

std::string FormatMask(std::int64_t value, std::string_view mask) {
  const bool negative = value < 0;
  // Through unsigned so that the most negative value has a magnitude too.
  const std::uint64_t magnitude =
      negative ? ~static_cast<std::uint64_t>(value) + 1 : static_cast<std::uint64_t>(value);
  std::string text = std::to_string(magnitude);
  if (!mask.empty() && mask.back() == ',') text = GroupDigits(std::move(text));
  if (negative) text.insert(0, 1, '-');
  if (text.size() > mask.size()) return "%" + text;
  return std::string(mask.size() - text.size(), ' ') + text;
}

std::string Pad(std::string_view text, std::size_t width) {
  std::string out(text.substr(0, width));
  out.resize(width, ' ');
  return out;
}

std::string RTrim(std::string_view text) {
  const std::size_t end = text.find_last_not_of(' ');
  return std::string(end == std::string_view::npos ? std::string_view{} : text.substr(0, end + 1));
}

std::string NumberRanges(std::vector<int> numbers) {
  std::sort(numbers.begin(), numbers.end());
  numbers.erase(std::unique(numbers.begin(), numbers.end()), numbers.end());
  std::string text;
  for (std::size_t i = 0; i < numbers.size();) {
    std::size_t j = i;
    while (j + 1 < numbers.size() && numbers[j + 1] == numbers[j] + 1) ++j;
    if (!text.empty()) text += ", ";
    text += std::to_string(numbers[i]);
    if (j > i) text += "-" + std::to_string(numbers[j]);
    i = j + 1;
  }
  return text;
}

}  // namespace common
