// The refresh cycle: one pass over NODEINFO.DAT that turns the system record and every node
// record into the display texts of SystemStats and NodeTable, derives hung and paging
// nodes, raises alarms, keeps pending down requests alive and notices a completed
// bring-down of the whole system.
#pragma once

#include <cstdint>
#include <string>

namespace console {
struct Console;
}

namespace mvfile {

void RefreshNodeInfo(console::Console& con);

// The last node the BBS's file holds a whole record for now, at most MAXNODE: the nodes a
// request for every node goes to. When the file cannot be seen, what the last pass found
// (MAXNODE before any pass).
int LastNodeInFile(console::Console& con);

// Shown forms of a stored stamp: the date as mm-dd-yyyy, blank when the day number is out
// of range; the time as hh:mm, "INVLD" outside 0..86400.
std::string StampDateText(int storedDay);
std::string StampTimeText(std::int32_t seconds);

}  // namespace mvfile
