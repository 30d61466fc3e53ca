// Texts of the file services.
#include "common/files.h"

#include <algorithm>

#include "platform/files.h"

namespace common {

std::string AsDirectory(std::string_view dir) {
  std::string out(dir);
  if (out.empty()) return out;
  if (out.front() == '/') {
    std::replace(out.begin(), out.end(), '\\', '/');
    if (out.back() != '/') out += '/';
  } else if (out.back() != '\\' && out.back() != '/') {
    out += '\\';
  }
  return out;
}

std::string DosErrorText(int code) {
  std::string text = "DOS error " + std::to_string(code);
  // A code without words leaves out the parentheses, and the text ends with the number.
  if (const std::string_view words = platform::DosErrorWords(code); !words.empty())
    text.append(" (").append(words).append(")");
  return text;
}

}  // namespace common
