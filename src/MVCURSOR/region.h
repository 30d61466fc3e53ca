// A clickable rectangle of the screen, as the console's state keeps the view's regions.
#pragma once

namespace mvcursor {

struct Region {
  int row1, col1, row2, col2;  // inclusive, 1-based
};

}  // namespace mvcursor
