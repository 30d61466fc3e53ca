// The console's one way to refresh and to draw again. Every refresh pass of the console runs
// through RefreshNodes, which carries out what the pass found to be done; a key's action
// returns what must be drawn again and the main loop draws it with DrawAgain; anything that
// wants a refresh at the loop's next pass asks with console::RefreshSoon.
#pragma once

#include "MVFILE/refresh.h"

namespace console {
struct Console;
enum class Redraw : unsigned;
}  // namespace console

namespace mvmon {

// One pass over NODEINFO.DAT (with the first pass's writes, when given), then what it left
// to node control, its alarms to the alarm command and the pass to the MQTT link.
mvfile::PassReport RefreshNodes(console::Console& con, mvfile::PassWrites* writes = nullptr);

// Stamps the activity time, refreshes when refresh is set (stamping LastRefreshTime), and
// shows the view.
void RefreshAndShow(console::Console& con, bool refresh);

// What a key's action left to be drawn again, drawn once.
void DrawAgain(console::Console& con, console::Redraw what);

}  // namespace mvmon
