/*
 * Resizes the text screen; clamping both sizes to at least 1 leaves a cell for the 1-based cursor
 * to stay on.
 */
#include "platform/video.h"

#include <algorithm>

namespace platform {

void VideoMemory::Resize(int newCols, int newRows) {
  cols = std::clamp(newCols, 1, kMaxScreenCols);
  rows = std::clamp(newRows, 1, kMaxScreenRows);
  cells.assign(static_cast<std::size_t>(rows) * static_cast<std::size_t>(cols), Cell{});
  cursorRow = std::min(cursorRow, rows);
  cursorCol = std::min(cursorCol, cols);
}

}  // namespace platform
