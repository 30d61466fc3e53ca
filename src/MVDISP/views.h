// The live values of the node list, the system statistics and the node detail, and the
// node cursor that moves through them.
#pragma once

#include <cstdint>

#include "console/console.h"

namespace mvdisp {

using console::kListFirstRow;
using console::kListRows;

void ShowView(console::Console& con);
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
// Brings the cursor back into range for a list of nodeCount nodes on `rows` list rows.
void FixCursor(Cursor& c, int nodeCount, int rows = kListRows);
// The cursor after one list key (Home, End, Up, Down, PgUp, PgDn), before FixCursor.
Cursor MoveCursor(Cursor c, std::uint8_t scan, int nodeCount, int rows = kListRows);

}  // namespace mvdisp
