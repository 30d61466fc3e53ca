// Screens larger than 80x25: video memory fitted to the terminal, and the classic frames of
// the screen library stretched to it. The library's format has no notion of a stretchable
// screen, so a frame grows where its shape allows: its band of identical rows is repeated,
// and the node list widens at the separators right of its name and From columns.
#pragma once

#include <array>
#include <optional>
#include <string_view>
#include <vector>

#include "MVDISP/node_row.h"
#include "common/slb.h"
#include "console/console.h"

namespace mvdisp {

// The node list's columns widen to the record's whole texts.
inline constexpr int kWholeNameWidth = 25, kWholeFromWidth = 25;
// The log pane beside the list: on its own from this width, and never narrower than this.
inline constexpr int kLogPaneFromCols = 160;
inline constexpr int kLogPaneMinWidth = 40;

struct StretchPlan {
  int bandFirst = 0, bandLast = 0;  // identical rows; the last one is repeated
  int extraRows = 0;
  // Rows tableFirst..tableLast widen at each separator by copies of the cell left of it;
  // every other row by copies of its last-but-one cell, ahead of its last.
  int tableFirst = 0, tableLast = 0;
  struct Widening {
    int col, extra;
  };
  std::vector<Widening> widenings;
};

// The screen stretched by the plan; nothing when the screen does not have the plan's shape
// (not 80x25 at the top-left corner, band rows that differ, a separator that is no line).
std::optional<common::SlbScreen> StretchScreen(const common::SlbScreen& screen, const StretchPlan& plan);

// Where the columns of the node list stand in a frame.
std::array<ColumnPlace, kListColumns> ListPlaces(const console::Frame& frame);

// The frame a view's screen of that name takes on the current screen size, if stretched.
console::Frame WantedFrame(const console::Console& con, std::string_view name);

// Shows the library screen of that name stretched to the screen's size where its shape
// allows; whatever it does not cover is cleared. Returns false, drawing nothing, when no
// library has the screen; frame is set to what was drawn.
bool ShowFrameScreen(console::Console& con, std::string_view name, console::Frame& frame);

// Fits video memory to the terminal (within --size); true when its size changed, every
// cell then blank: the caller draws the whole screen again.
bool FitScreen(console::Console& con);

}  // namespace mvdisp
