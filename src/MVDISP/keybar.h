// The function-key bar along the bottom of every view.
#pragma once

#include <array>
#include <string_view>

namespace console {
struct Console;
}

namespace mvdisp {

struct KeyBarSet {
  int row;
  std::array<std::string_view, 10> labels;  // 5 characters each, "" = blanks
};

// The set for a view (0-4), with Alt held or not; chatJoined picks "Stop " over "Join ".
const KeyBarSet& KeyBarFor(int viewMode, bool alt, bool chatJoined);
// Row of the bar in a view: 24 in views 0 and 1, 25 elsewhere.
int KeyBarRow(int viewMode);
void DrawKeyBar(console::Console& con);

}  // namespace mvdisp
