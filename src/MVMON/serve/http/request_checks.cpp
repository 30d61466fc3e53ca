/*
 * Stateless helpers over text: a comparison that does not stop at the first difference, the
 * parsing of Host and Cookie headers, hex output and a JSON indenter. None of them calls another
 * or keeps anything between calls, so they can be used in any order.
 */
#include "MVMON/serve/http/request_checks.h"

#include <algorithm>
#include <cctype>

namespace mvmon::web {

bool ConstantTimeEqual(std::string_view a, std::string_view b) {
  unsigned char diff = a.size() == b.size() ? 0 : 1;
  const std::size_t n = std::max(a.size(), b.size());
  for (std::size_t i = 0; i < n; ++i) {
    const unsigned char x = i < a.size() ? static_cast<unsigned char>(a[i]) : 0;
    const unsigned char y = i < b.size() ? static_cast<unsigned char>(b[i]) : 0;
    diff |= static_cast<unsigned char>(x ^ y);
  }
  return diff == 0;
}

std::string HostName(std::string_view host) {
  std::string name;
  if (!host.empty() && host.front() == '[')
    name = host.substr(1, host.find(']') - 1);
  else
    name = host.substr(0, host.find(':'));
  for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return name;
}

std::string CookieValue(std::string_view header, std::string_view name) {
  for (std::size_t pos = 0; pos < header.size();) {
    const std::size_t end = std::min(header.find(';', pos), header.size());
    std::string_view pair = header.substr(pos, end - pos);
    pair.remove_prefix(std::min(pair.find_first_not_of(' '), pair.size()));
    // The size test comes first so that pair[name.size()] is in range. Asking for '=' there keeps
    // a longer name with the same start from matching, such as "ab=1" when "a" is wanted.
    if (pair.size() > name.size() && pair.substr(0, name.size()) == name && pair[name.size()] == '=')
      return std::string(pair.substr(name.size() + 1));
    pos = end + 1;
  }
  return {};
}

std::string Hex(std::string_view bytes) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string out;
  for (const unsigned char c : bytes) {
    out += kDigits[c >> 4];
    out += kDigits[c & 15];
  }
  return out;
}

std::string PrettyJson(std::string_view compact) {
  std::string out;
  out.reserve(compact.size() * 2);
  std::size_t depth = 0;
  const auto newline = [&] { out.append("\n").append(2 * depth, ' '); };
  bool inString = false;
  for (std::size_t i = 0; i < compact.size(); ++i) {
    const char c = compact[i];
    out += c;
    if (inString) {
      // An escaped character is copied together with its backslash, so that \" does not end the
      // string.
      if (c == '\\' && i + 1 < compact.size())
        out += compact[++i];
      else if (c == '"')
        inString = false;
      continue;
    }
    switch (c) {
      case '"':
        inString = true;
        break;
      case '{':
      case '[':
        if (i + 1 < compact.size() && (compact[i + 1] == '}' || compact[i + 1] == ']')) {
          out += compact[++i];  // an empty one stays on its line
          break;
        }
        ++depth;
        newline();
        break;
      case '}':
      case ']':
        // The bracket was already copied at the top of the loop, so it is taken off, the line
        // broken at the outer depth, and the bracket put back: [1] comes out as "[", "  1" and "]"
        // on three lines.
        out.pop_back();
        depth -= depth > 0;
        newline();
        out += c;
        break;
      case ',':
        newline();
        break;
      case ':':
        out += ' ';
        break;
      default:
        break;
    }
  }
  return out;
}

}  // namespace mvmon::web
