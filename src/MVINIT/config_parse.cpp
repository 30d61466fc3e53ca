// The MVMON.CFG line rules. A key counts when its name stands in a setting line ahead of the
// first "=": values and paths on Linux ("/home/user", "touch event.log") feed no key.
#include "MVINIT/config_parse.h"

#include <charconv>
#include <cmath>

#include "MVINIT/config_keys.h"
#include "common/format.h"

namespace mvinit {
namespace {

// Everything after the first "=" of a setting line.
std::string_view ValueOf(std::string_view line) {
  return line.substr(line.find('=') + 1);
}

constexpr bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

std::size_t SkipDigits(std::string_view v, std::size_t i) {
  while (i < v.size() && IsDigit(v[i])) ++i;
  return i;
}

}  // namespace

std::string UpperCase(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return out;
}

std::string NormaliseConfigLine(std::string_view raw) {
  return UpperCase(common::RTrim(raw));
}

bool IsSettingLine(std::string_view line) {
  const std::size_t eq = line.find('=');
  return eq != std::string_view::npos && line.substr(0, eq).find(';') == std::string_view::npos;
}

std::int16_t ConfigNumber(std::string_view v) {
  std::size_t i = 0;
  while (i < v.size() && v[i] == ' ') ++i;
  const bool negative = i < v.size() && v[i] == '-';
  if (i < v.size() && (v[i] == '-' || v[i] == '+')) ++i;
  const std::size_t start = i;
  i = SkipDigits(v, i);
  bool digits = i > start;
  if (i < v.size() && v[i] == '.') {
    const std::size_t frac = i + 1;
    i = SkipDigits(v, frac);
    digits = digits || i > frac;
  }
  if (!digits) return 0;
  std::string number(v.substr(start, i - start));
  bool tinyExponent = false;
  if (i < v.size() && (v[i] == 'E' || v[i] == 'D')) {  // BASIC reads D as a double's exponent
    std::size_t j = i + 1;
    const bool expNegative = j < v.size() && v[j] == '-';
    if (j < v.size() && (v[j] == '-' || v[j] == '+')) ++j;
    const std::size_t end = SkipDigits(v, j);
    if (end > j) {
      number += 'E';
      if (expNegative) number += '-';
      number.append(v.substr(j, end - j));
      tinyExponent = expNegative;
    }
  }
  double value = 0;
  const std::errc ec = std::from_chars(number.data(), number.data() + number.size(), value).ec;
  if (ec == std::errc::result_out_of_range) value = tinyExponent ? 0.0 : HUGE_VAL;
  if (negative) value = -value;
  value = std::nearbyint(value);
  if (!(value > -32768.0)) return -32768;  // also NaN, which cannot arise here
  if (value > 32767.0) return 32767;
  return static_cast<std::int16_t>(value);
}

void ApplyConfigLine(Settings& s, std::string_view rawLine, int lineNumber) {
  const std::string written(common::RTrim(rawLine));
  const std::string line = UpperCase(written);
  if (!IsSettingLine(line)) return;
  const std::string_view names = std::string_view(line).substr(0, line.find('='));
  KeyLine l{s, lineNumber, ValueOf(line), ValueOf(written)};
  for (const ConfigKey& key : ConfigKeys())
    if (names.find(key.name) != std::string_view::npos) key.read(l);
}

void ApplyConfigText(Settings& s, std::string_view text) {
  s.bbsDirGiven = false;
  if (const std::size_t eof = text.find('\x1a'); eof != std::string_view::npos) text = text.substr(0, eof);
  int lineNumber = 0;
  std::size_t pos = 0;
  while (pos < text.size()) {
    const std::size_t end = text.find_first_of("\r\n", pos);
    const std::size_t lineEnd = end == std::string_view::npos ? text.size() : end;
    ApplyConfigLine(s, text.substr(pos, lineEnd - pos), ++lineNumber);
    pos = lineEnd;
    if (pos < text.size() && text[pos] == '\r') ++pos;
    if (pos < text.size() && text[pos] == '\n') ++pos;
  }
}

void LimitConfigValues(Settings& s) {
  if (s.maxNode < 1 || s.maxNode > kMaxNodes) s.maxNode = kMaxNodes;
  if (s.saver <= 0) s.saver = 30;  // a negative wait would start the saver again at once
}

}  // namespace mvinit
