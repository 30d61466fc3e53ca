// Dates and times as the console shows and stores them.
#pragma once

#include <string>
#include <string_view>

#include "platform/clock.h"

namespace common {

inline constexpr int kBadDate = -32768;

// "mm-dd-yyyy" or "mm-dd-yy" (yy = 19yy) to the day number, 1 = 01-01-1980; years 1900-2065.
// Anything else gives kBadDate.
int DateToDay(std::string_view text);
// Day number to "mm-dd-yyyy"; outside -29219..31368 gives "%%%%%%%%%%".
std::string DayToDate(int day);
// 1 = Sunday .. 7 = Saturday for a "mm-dd-yyyy" date; 0 when it cannot be read.
int DayOfWeek(std::string_view date);
// "hh:mm:ss" to seconds since midnight.
long TimeToSecs(std::string_view text);
// Seconds since midnight to "hh:mm:ss".
std::string SecsToTime(double seconds);
// Today's date as "mm-dd-yyyy" and the time as "hh:mm:ss".
std::string DateText(const platform::Date& date);

}  // namespace common
