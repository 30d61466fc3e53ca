// The command keys: one key (or a key made by a click) becomes one console action.
#pragma once

namespace console {
struct Console;
}

namespace mvmon {

// Handles state.keyText with state.keyWaiting, in the fixed order of the keys.
void KeyHandler(console::Console& con);

}  // namespace mvmon
