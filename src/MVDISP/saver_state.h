// What the screen saver keeps in the console's state.
#pragma once

#include <optional>
#include <vector>

#include "platform/video.h"

namespace mvdisp {

// What the saver keeps between its calls, for the whole run of the program.
struct SaverState {
  bool initialised = false;  // the first call has counted the records
  long recordCount = 0;
  long lastRecord = 0;             // the messages go round from the one after it
  int interval = 0;                // seconds between moves of the box
  std::optional<double> lastMove;  // empty: a new box is due
  int clockRow = 0, clockCol = 0, clockAttr = 0;
  std::vector<platform::Cell> saved;  // the whole screen from before the saver
  int cursorRow = 1, cursorCol = 1;   // and where its cursor stood
};

}  // namespace mvdisp
