// Date and time conversions at the edges of their ranges, and the number masks.
#include "common/dates.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "common/format.h"
#include "platform/virtual.h"

namespace common {
namespace {

// The three tables that share this type give day two meanings: a day number for DateToDay and
// DayToDate, a weekday for DayOfWeek.
struct DateCase {
  const char* text;
  int day;
};

// Day 1 is 01-01-1980, so 0 and negative numbers are real days and a failed read needs kBadDate.
// Years run from 1900 to 2065. A two-digit year falls in the 1900s: 12-31-99 is 20 * 365 + 5 leap
// days = 7305, and 02-29-00 is refused because 1900 had no leap day. Blanks around the date are
// dropped, but both separators must be the same, hyphen or slash, and every field needs its full
// digits.
TEST(DateToDay, ReadsDatesAndRefusesBadOnes) {
  const DateCase cases[] = {
      {"01-01-1980", 1},        {"12-31-1979", 0},        {"01-01-1900", -29218},   {"02-28-1900", -29160},
      {"03-01-1900", -29159},   {"02-29-1900", kBadDate},  // 1900: no leap day
      {"02-29-2000", 7365},     {"03-01-2000", 7366},     {"02-28-2065", 31106},    {"02-29-2065", kBadDate},
      {"12-31-2065", 31412},    {"01-01-2066", kBadDate}, {"12-31-1899", kBadDate}, {"12-22-2026", 17158},
      {"12-31-99", 7305},       {"01-01-80", 1},          {"02-29-00", kBadDate},   {"12/22/2026", 17158},
      {" 12-22-2026 ", 17158},  {"", kBadDate},           {"          ", kBadDate}, {"13-01-2000", kBadDate},
      {"00-10-2000", kBadDate}, {"04-31-2000", kBadDate}, {"04-00-2000", kBadDate}, {"1-1-1980", kBadDate},
      {"01-01-198", kBadDate},  {"01-01/1980", kBadDate}, {"ab-cd-efgh", kBadDate}, {"01-01-19800", kBadDate},
      {"+1-01-1980", kBadDate}, {"01.01.1980", kBadDate},
  };
  for (const auto& c : cases) EXPECT_EQ(DateToDay(c.text), c.day) << '"' << c.text << '"';
}

// The limits differ from those of DateToDay. Day -29219 shows as 12-31-1899, which DateToDay
// refuses, and the last day shown is 11-17-2065, although DateToDay reads on to 12-31-2065. Beyond
// either end come ten percent signs, as wide as a date, so columns keep their width.
TEST(DayToDate, ShowsTheRangeAndPercentBeyondIt) {
  const DateCase cases[] = {
      {"12-31-1899", -29219}, {"01-01-1900", -29218}, {"12-31-1979", 0},
      {"01-01-1980", 1},      {"02-29-2000", 7365},   {"11-17-2065", 31368},
      {"%%%%%%%%%%", 31369},  {"%%%%%%%%%%", -29220}, {"%%%%%%%%%%", kBadDate},
  };
  for (const auto& c : cases) EXPECT_EQ(DayToDate(c.day), c.text) << c.day;
}

TEST(DayToDate, RoundTripsEveryReadableDay) {
  // Starts one day after the earliest day DayToDate shows, since 12-31-1899 cannot be read back.
  for (int day = DateToDay("01-01-1900"); day <= kLastShownDay; ++day) {
    ASSERT_EQ(DateToDay(DayToDate(day)), day) << DayToDate(day);
  }
}

// Sunday is 1, Saturday 7, and 0 marks a date that cannot be read. 01-01-1900 has a negative day
// number, where a plain C++ remainder could be negative too, yet it must come out as Monday, 2.
TEST(DayOfWeek, CountsFromSunday) {
  const DateCase cases[] = {
      {"01-01-1980", 3}, {"01-06-1980", 1}, {"01-05-1980", 7}, {"12-31-1979", 2}, {"01-01-1900", 2},
      {"12-22-2026", 3}, {"12-31-2065", 5}, {"02-29-1900", 0}, {"", 0},           {"garbage", 0},
  };
  for (const auto& c : cases) EXPECT_EQ(DayOfWeek(c.text), c.day) << '"' << c.text << '"';
}

// Each field counts its leading digits after any blanks and ignores the rest, so "1x:30:00" is
// 3600 + 1800 = 5400. Missing or unreadable fields are 0, a negative hour gives 0, and fields are
// not held to 23 or 59.
TEST(TimeToSecs, ReadsFieldsLikeVal) {
  const struct {
    const char* text;
    long secs;
  } cases[] = {
      {"00:00:00", 0},
      {"12:34:56", 45296},
      {"23:59:59", 86399},
      {"24:00:00", 86400},
      {"10:00:00", 36000},
      {"02:30:00", 9000},
      {"12:30", 45000},
      {"7", 25200},
      {"     :00", 0},
      {"", 0},
      {"ab:cd:ef", 0},
      {"1x:30:00", 5400},
      {" 9: 5: 1", 32701},
      {"-1:00:00", 0},
      {"99:99:99", 99 * 3600 + 99 * 60 + 99},
  };
  for (const auto& c : cases) EXPECT_EQ(TimeToSecs(c.text), c.secs) << '"' << c.text << '"';
  // The hours stop at 999999999. The product, 3599999996400, still needs a 64-bit long.
  EXPECT_EQ(TimeToSecs("99999999999999999999:00:00"), 999999999L * 3600);  // bounded, no overflow
}

// Fractions are cut, not rounded, or 86399.99 would show as 24:00:00. Negative times show as zero,
// and from 100 hours on the text grows past eight characters.
TEST(SecsToTime, ShowsHoursUnwrapped) {
  const struct {
    double secs;
    const char* text;
  } cases[] = {
      {0, "00:00:00"},     {45296, "12:34:56"}, {86399.99, "23:59:59"}, {86400, "24:00:00"},
      {86460, "24:01:00"}, {-5, "00:00:00"},    {0.5, "00:00:00"},      {360000, "100:00:00"},
  };
  for (const auto& c : cases) EXPECT_EQ(SecsToTime(c.secs), c.text) << c.secs;
  EXPECT_EQ(TimeToSecs(SecsToTime(45296)), 45296);
}

TEST(DateText, PadsFields) {
  // The fields go in as year, month, day but come out month first.
  EXPECT_EQ(DateText({2026, 1, 2}), "01-02-2026");
  EXPECT_EQ(DateText({1980, 12, 31}), "12-31-1980");
}

TEST(Delay, SleepsTicksAtTheClockRate) {
  platform::VirtualMachine vm = platform::MakeVirtualMachine(std::filesystem::temp_directory_path());
  vm.terminal->endWhenEmpty = false;
  const double start = vm.clock->SecondsSinceMidnight();
  Delay(*vm.platform, 37);
  // 37 ticks at 18.2 a second are about 2.03 seconds.
  EXPECT_NEAR(vm.clock->SecondsSinceMidnight() - start, 37 / 18.2, 0.01);
  Delay(*vm.platform, -3);
  Delay(*vm.platform, 0);
  // Measured from the same start as before, so the negative and zero delays must have added
  // nothing.
  EXPECT_NEAR(vm.clock->SecondsSinceMidnight() - start, 37 / 18.2, 0.01);
}

// The mask's length, comma included, is the least width, and a comma in it turns on grouping.
// 1,234,567 needs nine places, so it outgrows the eight of "#######,". A minus sign takes a place
// too. INT64_MIN is here because its positive value does not fit the type.
TEST(FormatMask, RightAlignsAndGroups) {
  const struct {
    std::int64_t value;
    const char* mask;
    const char* text;
  } cases[] = {
      {0, "#######,", "       0"},
      {999, "#######,", "     999"},
      {1000, "#######,", "   1,000"},
      {123456, "#######,", " 123,456"},
      {1234567, "#######,", "1,234,567"},  // one digit too many for 8 places: wider, never cut
      {9999999, "######,", "9,999,999"},
      {999999, "######,", "999,999"},
      {1000000, "######,", "1,000,000"},
      {99999, "######,", " 99,999"},
      {123456789, "#########,", "123,456,789"},
      {12345678, "#########,", "12,345,678"},
      {-1234, "#######,", "  -1,234"},
      {1440, "#####", " 1440"},
      {99999, "#####", "99999"},
      {100000, "#####", "100000"},
      {-9999, "#####", "-9999"},
      {-10000, "#####", "-10000"},
      {INT64_MIN, "#####", "-9223372036854775808"},
      {5, "", "5"},
  };
  for (const auto& c : cases) EXPECT_EQ(FormatMask(c.value, c.mask), c.text) << c.value << ' ' << c.mask;
}

// The length is measured with the blanks: "  12,345 " is nine characters, too many for 7, so it
// loses blanks and commas although "12,345" alone would fit. Text that fits comes back untouched.
TEST(FitNumber, DropsSeparatorsOnlyWhereTheRoomIsTooSmall) {
  const struct {
    const char* text;
    std::size_t room;
    const char* shown;
  } cases[] = {
      {" 1,234,567 ", 11, " 1,234,567 "},
      {"-2,147,483,648", 14, "-2,147,483,648"},
      {"-2,147,483,648", 11, "-2147483648"},
      {"-2,147,483,648", 8, "-2147483648"},  // still never cut
      {"  12,345 ", 7, "12345"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(common::FitNumber(c.text, c.room), c.shown) << c.text << ' ' << c.room;
}

// Pad gives exactly the asked width, cutting on the right. RTrim takes only trailing spaces; a tab
// or a leading blank stays.
TEST(Pad, CutsAndPads) {
  EXPECT_EQ(Pad("abc", 5), "abc  ");
  EXPECT_EQ(Pad("abcdef", 3), "abc");
  EXPECT_EQ(Pad("", 2), "  ");
  EXPECT_EQ(Pad("abc", 0), "");
  EXPECT_EQ(RTrim("ab c  "), "ab c");
  EXPECT_EQ(RTrim("   "), "");
  EXPECT_EQ(RTrim(" x"), " x");
  EXPECT_EQ(RTrim("x\t"), "x\t");
}

}  // namespace
}  // namespace common
