// Dates and times as the console shows and stores them.
#pragma once

#include <string>
#include <string_view>

#include "platform/clock.h"

namespace platform {
class Platform;
}

namespace common {

inline constexpr int kBadDate = -32768;
// The day numbers DayToDate can show; anything else shows as ten "%".
inline constexpr int kFirstShownDay = -29219;
inline constexpr int kLastShownDay = 31368;
inline constexpr int kFirstYear = 1900;
inline constexpr int kLastYear = 2065;

// "mm-dd-yyyy" or "mm-dd-yy" (yy = 19yy) to the day number, 1 = 01-01-1980; years 1900-2065.
// "/" also separates; blanks around the date are ignored. Anything else gives kBadDate.
int DateToDay(std::string_view text);
// Day number to "mm-dd-yyyy"; outside -29219..31368 gives "%%%%%%%%%%".
std::string DayToDate(int day);
// 1 = Sunday .. 7 = Saturday for a "mm-dd-yyyy" date; 0 when it cannot be read.
int DayOfWeek(std::string_view date);
// "hh:mm:ss" to seconds since midnight. Each field is read as its leading number, as BASIC's
// VAL would: a missing or unreadable field counts 0 ("12:30" is 45000, blanks are 0), and
// values are not range-checked ("24:00:00" is 86400).
long TimeToSecs(std::string_view text);
// Seconds since midnight to "hh:mm:ss", fractions cut; hours are not wrapped at 24 (86400
// shows as "24:00:00"); below 0 shows as "00:00:00".
std::string SecsToTime(double seconds);
// A date as "mm-dd-yyyy".
std::string DateText(const platform::Date& date);
// Waits that many clock ticks (18.2 a second).
void Delay(platform::Platform& pf, int ticks);

}  // namespace common
