// The way out: F10 applies the on-exit toggles and ends the loop.
#pragma once

namespace console {
struct Console;
}

namespace mvmon {

void Quit(console::Console& con);

}  // namespace mvmon
