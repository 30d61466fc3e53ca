// The live values of the node list, the system statistics and the node detail, and the
// node cursor that moves through them.
#pragma once

#include <cstdint>

namespace console {
struct Console;
enum class Redraw : unsigned;
}

namespace mvdisp {

inline constexpr int kListRows = 16;
inline constexpr int kListFirstRow = 6;

void ShowView(console::Console& con);
// Stamps the activity time, refreshes from NODEINFO.DAT when refresh is set, redraws.
void RefreshAndShow(console::Console& con, bool refresh);
// What a key's action left to be drawn again (the main loop's one redraw after a key).
void DrawAgain(console::Console& con, console::Redraw what);
// The list keys of the node list and the detail, the scrolling keys of the chat.
console::Redraw CursorKey(console::Console& con, std::uint8_t scan);
void UnmarkRow(console::Console& con);
// Takes the saver off the screen and draws the view again.
void StopSaver(console::Console& con);

struct Cursor {
  int cursorRow = 1;
  int currentNode = 1;
  int firstNode = 1;
};
// Brings the cursor back into range for a list of nodeCount nodes.
void FixCursor(Cursor& c, int nodeCount);
// The cursor after one list key (Home, End, Up, Down, PgUp, PgDn), before FixCursor.
Cursor MoveCursor(Cursor c, std::uint8_t scan, int nodeCount);

}  // namespace mvdisp
