// Alarm detection during a refresh: hung nodes, sysop pages, VIP callers, bad callers and
// callers of watched security levels. Each condition is marked in the node's entry, logged
// and given its alarm start time once per occasion; the main loop sounds the alarms.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/clock.h"

namespace console {
struct Console;
}

namespace mvfile {

// -1 when text without trailing blanks is not empty and equals some entry without its
// trailing blanks, ASCII letters compared without regard to case; else 0.
int MatchList(std::string_view text, const std::vector<std::string>& list);

// The hung rule on the shown due-off texts (date3 mm-dd-yyyy, time3 hh:mm): past the due-off
// time plus the tolerance today, or due off on an earlier day (a blank or bad date is long
// past). A limit past midnight waits for the date test.
bool PastDueOff(std::string_view date3, std::string_view time3, const platform::Now& now, int tolerance);

// The log lines of the alarms, also the texts the alarm command and the change events carry.
std::string HungLogLine(int n);
std::string HungDetailLine(std::string_view callerName, std::string_view time3, std::string_view date3);
// Both hung lines as one text, for a reader of one line.
std::string HungAlarmText(int n, std::string_view callerName, std::string_view time3, std::string_view date3);
std::string PageLogLine(std::string_view callerName);
std::string VipLogLine(std::string_view callerName);
std::string BadCallerLogLine(std::string_view callerName);
std::string SecTrapLogLine(std::string_view callerName, std::string_view secLevel);

// callerName is the name as read from the record (length byte and first "@" removed, not
// padded), as the node's entry holds it for this pass.
// For a node with a caller logged on: past the due-off time plus the hung tolerance.
void CheckHung(console::Console& con, int n, std::string_view callerName);
// For a node still at status 3 whose caller pages the sysop (flag 11).
void CheckPage(console::Console& con, int n, std::string_view callerName);
// For every node, after its entry is stored.
void CheckVip(console::Console& con, int n, std::string_view callerName);
void CheckBadCaller(console::Console& con, int n, std::string_view callerName);
void CheckSecurityTrap(console::Console& con, int n, std::string_view callerName);

}  // namespace mvfile
