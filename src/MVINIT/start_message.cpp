#include "MVINIT/start_message.h"

#include "console/console.h"

namespace mvinit {

void ClearStartScreen(console::Console& con) { con.pf.video.cells.fill(platform::Cell{' ', kMessageAttr}); }

void ShowStartMessage(console::Console& con, std::string_view text) {
  for (std::size_t i = 0; i < text.size() && i < static_cast<std::size_t>(platform::kScreenCols); ++i)
    con.pf.video.at(1, 1 + static_cast<int>(i)) = {static_cast<std::uint8_t>(text[i]), kMessageAttr};
}

}  // namespace mvinit
