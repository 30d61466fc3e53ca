// The fixed screen of each view from MVMON.SLB, its help screen, the start-up screen and
// the status texts that live on the frame.
#pragma once

#include <cstddef>
#include <string_view>

namespace console {
struct Console;
}

namespace mvdisp {

// The frame's text while the whole system is being brought down, and its place on the top
// line (a line of the frame when the system is up).
inline constexpr std::string_view kBringingDownText = "Bringing Down ";
inline constexpr int kDownTextRow = 1, kDownTextCol = 23;
inline constexpr std::size_t kDownTextWidth = 14;

void ShowScreen(console::Console& con);
// The view's help has a second page, the codes its screen shows.
bool HasCodesPage(int viewMode);
// Draws one named screen of MVMON.SLB at its stored place; false when it is not there.
bool ShowLibraryScreen(console::Console& con, std::string_view name);
// The status texts on the frame (next event, system down), from the console's state.
void ShowFrameTexts(console::Console& con);

}  // namespace mvdisp
