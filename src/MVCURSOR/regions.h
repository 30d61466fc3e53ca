// Mouse regions: every place on a main screen that names a key can be clicked, and the
// click becomes that key.
#pragma once

#include <cstdint>
#include <vector>

#include "MVCURSOR/region.h"
#include "console/console.h"

namespace mvcursor {

struct RegionResult {
  std::uint8_t scan = 0;
  std::uint8_t ascii = 0;
  int selectedRow = 0;  // list row selected by the click, 0 when none
};

// The region table of a view (empty for the configuration editor), in its frame.
std::vector<Region> RegionsFor(int viewMode, const console::Frame& frame = {});
void BuildRegions(console::Console& con);
// Number (1-based) of the first region holding the cell, 0 when none.
int HitRegion(const std::vector<Region>& regions, int row, int col);
int HitRegion(const console::Console& con, int row, int col);
// The key a region of the view stands for; a row of the node list is its row, which the
// console moves the cursor to.
RegionResult RegionKey(int viewMode, int region, int listRows = console::kListRows);
// show = false hides the pointer (counting); true undoes every hide.
void MousePointer(console::Console& con, bool show);

}  // namespace mvcursor
