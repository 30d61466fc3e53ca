/*
 * Finds one parameter in a request target and decodes it. QueryValue cuts off the fragment, walks
 * the pairs between the '&' signs and decodes names as well as values, so an escaped name matches
 * too.
 */
#include "MVMON/serve/serve_query.h"

namespace mvmon {
namespace {

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::optional<std::string> PercentDecoded(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%') {
      out += text[i];
      continue;
    }
    // Both digits must lie inside the text, so "%4" at the end fails. "%2B" gives 2 * 16 + 11 =
    // 43, a '+'.
    const int high = i + 2 < text.size() ? HexDigit(text[i + 1]) : -1;
    const int low = high >= 0 ? HexDigit(text[i + 2]) : -1;
    if (low < 0) return std::nullopt;
    out += static_cast<char>(high * 16 + low);
    i += 2;
  }
  return out;
}

}  // namespace

std::optional<std::string> QueryValue(std::string_view target, std::string_view name) {
  target = target.substr(0, target.find('#'));
  const std::size_t mark = target.find('?');
  if (mark == std::string_view::npos) return std::nullopt;
  std::string_view query = target.substr(mark + 1);
  while (!query.empty()) {
    const std::size_t end = query.find('&');
    const std::string_view pair = query.substr(0, end);
    const std::size_t eq = pair.find('=');
    // A name with a malformed escape decodes to none, which equals no name, so that pair is passed
    // over. The first match decides, even when its value is malformed; a name without '=' gives an
    // empty value.
    if (PercentDecoded(pair.substr(0, eq)) == std::string(name))
      return eq == std::string_view::npos ? std::string() : PercentDecoded(pair.substr(eq + 1));
    if (end == std::string_view::npos) break;
    query.remove_prefix(end + 1);
  }
  return std::nullopt;
}

}  // namespace mvmon
