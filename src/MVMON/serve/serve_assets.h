// The web status page's script and style, served by the program itself.
#pragma once

namespace mvmon {

extern const char* const kPageScript;
extern const char* const kPageStyle;

}  // namespace mvmon
