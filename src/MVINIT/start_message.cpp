/*
 * Clears the screen and prints start-up texts at its top left corner, both in the same attribute,
 * kMessageAttr.
 */
#include "MVINIT/start_message.h"

#include "common/screen.h"
#include "console/console.h"

namespace mvinit {

void ClearStartScreen(console::Console& con) {
  common::ClearBox(con.pf, 1, 1, con.pf.video.rows, con.pf.video.cols, kMessageAttr);
}

void ShowStartMessage(console::Console& con, std::string_view text) {
  common::FastPrint(con.pf, text, 1, 1, kMessageAttr);
}

}  // namespace mvinit
