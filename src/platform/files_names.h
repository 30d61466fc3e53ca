// Helpers of the file services that need no open files: host path text, the listing of a
// directory, and the error tables.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace platform::files_detail {

bool IsSeparator(char c);
// Lexically normalised absolute path: no "//", "." or "..", no trailing "/" (except "/").
std::string NormalPath(std::string_view path, std::string_view base);
std::string JoinPath(const std::string& dir, std::string_view name);
std::string ParentPath(const std::string& path);
// path is dir itself or lies below it.
bool IsUnder(const std::string& path, const std::string& dir);
bool EqualNoCase(std::string_view a, std::string_view b);
// Names in a directory, sorted; empty when it cannot be read.
std::vector<std::string> ListDirectory(const std::string& dir);

}  // namespace platform::files_detail
