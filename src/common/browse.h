// A scrolling viewer of a text file in a window of the screen. Up and Down move a line,
// PgUp and PgDn a window, Home and End go to the first and the last page, Left and Right
// scroll long lines sideways. Any other key (Escape included) ends it and is handed back.
// Lines end with CR LF, LF or a lone CR; tabs are expanded; every other byte shows as its
// CP437 glyph. The file is read in blocks as the view moves, never held whole, so a log of
// any size opens at once and End costs no more than the last page.
#pragma once

#include <string_view>

#include "platform/platform.h"

namespace common {

struct BrowseWindow {
  int row1 = 1, col1 = 1, row2 = platform::kScreenRows, col2 = platform::kScreenCols;
  int attr = 7;
  int tabWidth = 8;
};

struct BrowseResult {
  int error = 0;       // DOS error code when the file could not be opened; nothing was shown
  platform::Key key;   // the key that ended the viewer, taken from the buffer
};

// Columns moved by one press of Left or Right.
inline constexpr int kBrowseSideStep = 8;

// A file that cannot be opened ends the viewer at once, drawing nothing and taking no key.
// The part of the window that is off the screen is not used; a window wholly off the
// screen ends it at once as well.
BrowseResult BrowseFile(platform::Platform& pf, std::string_view dosName, const BrowseWindow& window);

}  // namespace common
