// The list items of the configuration editor: VIP callers, bad callers, sysop names, alarm
// security levels, events and external programs, each shown in a pop-up menu with an add
// entry at its end, and the small forms of an event and a program. Everything is changed in
// the console's settings in memory; writing MVMON.CFG is the editor's own business.
#pragma once

#include <string>
#include <vector>

namespace console {
struct Console;
}

namespace mvconfig {

// Runs the list editor of item K..P; any other letter does nothing. Returns when the sysop
// leaves the list with Escape.
void EditConfigList(console::Console& con, char item);

// Removes entry i (1-based) of list; the entries after it move up. An index outside the list
// changes nothing.
void DeleteListEntry(std::vector<std::string>& list, int i);

// The form of event `entry` (1-based), or of a new event appended first when adding.
void EditEvent(console::Console& con, int entry, bool adding);
// The form of external program `entry` (1-based, entry 1 is the shell), or of a new program
// appended first when adding.
void EditProgram(console::Console& con, int entry, bool adding);

}  // namespace mvconfig
