// MVFRONT.CFG: KEY=value lines, taken as written (no upper-casing), so only capital keys
// count. A key is found anywhere in the line, as the console finds its own keys.
#include "MVFRONT/front_config.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>

#include "common/down_file.h"
#include "common/files.h"

namespace mvfront {
namespace {

constexpr char kEndOfText = '\x1a';

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

// The longest prefix of text (after `at`) that strtod-style parsing may take: sign, digits,
// fraction, and an exponent only when digits follow it. BASIC writes a double's exponent as D.
std::string NumericPrefix(std::string_view text, std::size_t at) {
  std::string out;
  auto digits = [&] {
    std::size_t n = 0;
    for (; at < text.size() && IsDigit(text[at]); ++at, ++n) out += text[at];
    return n;
  };
  if (at < text.size() && (text[at] == '-' || text[at] == '+')) out += text[at++];
  std::size_t mantissa = digits();
  if (at < text.size() && text[at] == '.') {
    out += text[at++];
    mantissa += digits();
  }
  if (mantissa == 0) return {};
  if (at < text.size() && (text[at] == 'E' || text[at] == 'D' || text[at] == 'e' || text[at] == 'd')) {
    std::string exponent = "e";
    std::size_t j = at + 1;
    if (j < text.size() && (text[j] == '-' || text[j] == '+')) exponent += text[j++];
    const std::size_t first = j;
    while (j < text.size() && IsDigit(text[j])) exponent += text[j++];
    if (j > first) out += exponent;
  }
  return out;
}

// Text after the first "=" of a setting line.
std::string_view ValueOf(std::string_view line) {
  return line.substr(line.find('=') + 1);
}

bool IsSettingLine(std::string_view line) {
  const std::size_t eq = line.find('=');
  const std::size_t semi = line.find(';');
  return eq != std::string_view::npos && (semi == std::string_view::npos || semi > eq);
}

void SetMvDir(FrontConfig& cfg, std::string_view value) {
  // An empty value keeps the current directory rather than becoming the root "\".
  cfg.mvDir = common::AsDirectory(value);
}

void SetWaitTime(FrontConfig& cfg, std::string_view value) {
  cfg.waitTime = LeadingNumber(value);
}

struct KeyRule {
  std::string_view key;
  void (*apply)(FrontConfig&, std::string_view);
};
constexpr std::array<KeyRule, 2> kKeys = {{{"MVDIR", SetMvDir}, {"WAITTIME", SetWaitTime}}};

std::string_view TrimTrailingBlanks(std::string_view text) {
  const std::size_t end = text.find_last_not_of(' ');
  return end == std::string_view::npos ? std::string_view{} : text.substr(0, end + 1);
}

}  // namespace

int LeadingNumber(std::string_view text) {
  const std::size_t start = text.find_first_not_of(" \t");
  if (start == std::string_view::npos) return 0;
  std::string number = NumericPrefix(text, start);
  if (number.empty()) return 0;
  if (number[0] == '+') number.erase(0, 1);
  double value = 0;
  const auto [end, ec] = std::from_chars(number.data(), number.data() + number.size(), value);
  if (ec == std::errc::result_out_of_range) {
    // Too small a magnitude reads as 0; too large is held at the limit below.
    const bool tiny = number.find("e-") != std::string::npos;
    value = tiny ? 0.0 : (number[0] == '-' ? -HUGE_VAL : HUGE_VAL);
  } else if (ec != std::errc{}) {
    return 0;
  }
  value = std::nearbyint(value);
  constexpr double kLow = std::numeric_limits<std::int16_t>::min();
  constexpr double kHigh = std::numeric_limits<std::int16_t>::max();
  return static_cast<int>(std::clamp(value, kLow, kHigh));
}

void ApplyFrontConfigLine(FrontConfig& cfg, std::string_view rawLine) {
  const std::string_view line = TrimTrailingBlanks(rawLine);
  if (!IsSettingLine(line)) return;
  for (const KeyRule& rule : kKeys)
    if (line.find(rule.key) != std::string_view::npos) rule.apply(cfg, ValueOf(line));
}

FrontConfig ParseFrontConfig(std::string_view text) {
  FrontConfig cfg;
  text = text.substr(0, text.find(kEndOfText));
  std::size_t pos = 0;
  while (pos <= text.size()) {
    const std::size_t end = std::min(text.find_first_of("\r\n", pos), text.size());
    ApplyFrontConfigLine(cfg, text.substr(pos, end - pos));  // an empty piece between CR and LF is no setting
    pos = end + 1;
  }
  return cfg;
}

ConfigRead ReadFrontConfig(platform::Platform& pf, FrontConfig& cfg, std::string& error) {
  platform::DosFiles& files = pf.files();
  if (!files.Exists(kConfigFile)) return ConfigRead::kMissing;
  std::string text;
  if (const int code = files.ReadWhole(kConfigFile, text)) {
    error = std::string(kConfigFile) + " cannot be read (" + common::DosErrorText(code) + ")";
    return ConfigRead::kUnreadable;
  }
  cfg = ParseFrontConfig(text);
  return ConfigRead::kRead;
}

int NodeNumber(std::string_view commandLine) {
  const int node = LeadingNumber(commandLine);
  return node >= 1 ? node : 0;
}

std::string DownFileName(const FrontConfig& cfg, int node) {
  return cfg.mvDir + common::DownFileName(node);
}

}  // namespace mvfront
