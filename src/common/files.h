// Texts of the file services both programs use: a directory as names are appended to it, and
// a DOS error with its words. The files themselves are the platform's DosFiles.
#pragma once

#include <string>
#include <string_view>

namespace common {

// A directory as file names are appended to it. A host path (one that starts with "/") is
// written with "/" throughout and ends with "/"; any other is a DOS path and ends with "\"
// (or the "/" it already ends with). Empty stays empty: the current directory.
std::string AsDirectory(std::string_view dir);

// "DOS error 61 (disk full)": the number the log and the peers know, with its words.
std::string DosErrorText(int code);

}  // namespace common
