// A screen library of the tests' own: the console's screen sources, edited, built by slbmake
// as the build builds the shipped one.
#pragma once

#include <functional>
#include <string>

namespace testing_support {

// Builds the library at `library` from screens/mvmon/*.scr; edit may change a source's text
// (given its file name) and returns false to leave that screen out. False when slbmake failed.
bool BuildScreenLibrary(const std::string& library,
                        const std::function<bool(const std::string& name, std::string& text)>& edit);

}  // namespace testing_support
