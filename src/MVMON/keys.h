// The command keys: one key (or a key made by a click) becomes one console action.
#pragma once

namespace console {
struct Console;
enum class Redraw : unsigned;
}  // namespace console

namespace mvmon {

// Handles state.keyText with state.keyWaiting: the key tables of keys.cpp name the function
// that does the key in the view on show. Returns what the main loop must draw again.
console::Redraw KeyHandler(console::Console& con);

}  // namespace mvmon
