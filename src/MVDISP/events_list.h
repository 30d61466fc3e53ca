// The list of scheduled events (F5 on the node list): each event with its last run and the
// day and time it will run next.
#pragma once

#include <string>
#include <string_view>

#include "MVINIT/settings.h"

namespace console {
struct Console;
enum class Redraw : unsigned;
}  // namespace console

namespace mvdisp {

inline constexpr const char* kNotActive = "Not Active";

// "mm-dd-yyyy at hh:mm" for the next run from today (mm-dd-yyyy), or "Not Active".
std::string NextRunText(const mvinit::Event& e, std::string_view today);
// One line of the list: name, last ran and next run, 52 characters.
std::string EventLine(const mvinit::Event& e, std::string_view today);
// Shows the list; with no events nothing happens.
console::Redraw EventsList(console::Console& con);

}  // namespace mvdisp
