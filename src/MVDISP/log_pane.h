// The monitor log beside the node list on a wide screen: MVMON.LOG's last lines, newest at
// the bottom, read again whenever the file changed.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "console/console.h"

namespace mvdisp {

// The last `count` lines of a log's text (CR LF, LF or CR ends), the last line first cut
// from a text that ends in the middle of one.
std::vector<std::string> LastLines(std::string_view text, std::size_t count);

// Draws the pane from the frame's log column to the screen's right edge, as high as the frame.
void ShowLogPane(console::Console& con);

}  // namespace mvdisp
