// Day numbers count from 01-01-1980 = 1 over the Gregorian calendar, so stamps in the node
// file and dates typed by the sysop meet on the same scale.
#include "common/dates.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <optional>

#include "platform/platform.h"

namespace common {
namespace {

// Days from 01-01-1970 of a civil date (H. Hinnant's algorithm).
long DaysFromCivil(int y, int m, int d) {
  y -= m <= 2;
  const long era = (y >= 0 ? y : y - 399) / 400;
  const long yoe = y - era * 400;
  const long doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const long doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

platform::Date CivilFromDays(long z) {
  z += 719468;
  const long era = (z >= 0 ? z : z - 146096) / 146097;
  const long doe = z - era * 146097;
  const long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const long mp = (5 * doy + 2) / 153;
  const int d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  const int m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  const int y = static_cast<int>(yoe + era * 400 + (m <= 2));
  return {y, m, d};
}

const long kEpoch = DaysFromCivil(1980, 1, 1) - 1;  // so that 01-01-1980 is day 1

bool IsLeap(int y) {
  return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
}

int DaysInMonth(int y, int m) {
  static constexpr int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return m == 2 && IsLeap(y) ? 29 : kDays[m - 1];
}

std::string_view Trim(std::string_view s) {
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  return s;
}

// Exactly `count` digits at s[pos].
std::optional<int> Digits(std::string_view s, std::size_t pos, std::size_t count) {
  if (pos + count > s.size()) return std::nullopt;
  int v = 0;
  for (std::size_t i = pos; i < pos + count; ++i) {
    if (s[i] < '0' || s[i] > '9') return std::nullopt;
    v = v * 10 + (s[i] - '0');
  }
  return v;
}

bool IsSeparator(char c) {
  return c == '-' || c == '/';
}

std::optional<platform::Date> ParseDate(std::string_view text) {
  const std::string_view s = Trim(text);
  if ((s.size() != 10 && s.size() != 8) || !IsSeparator(s[2]) || s[5] != s[2]) return std::nullopt;
  const auto m = Digits(s, 0, 2);
  const auto d = Digits(s, 3, 2);
  auto y = Digits(s, 6, s.size() - 6);
  if (!m || !d || !y) return std::nullopt;
  if (s.size() == 8) *y += 1900;
  if (*y < kFirstYear || *y > kLastYear || *m < 1 || *m > 12) return std::nullopt;
  if (*d < 1 || *d > DaysInMonth(*y, *m)) return std::nullopt;
  return platform::Date{*y, *m, *d};
}

// The leading number of a time field, VAL-style; at most 9 digits count.
long LeadingNumber(std::string_view s) {
  s = Trim(s);
  long v = 0;
  for (std::size_t i = 0; i < s.size() && i < 9 && s[i] >= '0' && s[i] <= '9'; ++i) v = v * 10 + (s[i] - '0');
  return v;
}

// The last decimal digit of a value that is not negative.
char Digit(long value) {
  return static_cast<char>('0' + value % 10);
}

}  // namespace

int DateToDay(std::string_view text) {
  const auto date = ParseDate(text);
  if (!date) return kBadDate;
  return static_cast<int>(DaysFromCivil(date->year, date->month, date->day) - kEpoch);
}

std::string DayToDate(int day) {
  if (day < kFirstShownDay || day > kLastShownDay) return std::string(10, '%');
  return DateText(CivilFromDays(day + kEpoch));
}

int DayOfWeek(std::string_view date) {
  const int day = DateToDay(date);
  if (day == kBadDate) return 0;
  // Day 1 (01-01-1980) was a Tuesday.
  return ((day + 1) % 7 + 7) % 7 + 1;
}

long TimeToSecs(std::string_view text) {
  static constexpr long kScale[3] = {3600, 60, 1};
  long total = 0;
  for (long scale : kScale) {
    const std::size_t colon = text.find(':');
    total += LeadingNumber(text.substr(0, colon)) * scale;
    if (colon == std::string_view::npos) break;
    text.remove_prefix(colon + 1);
  }
  return total;
}

std::string SecsToTime(double seconds) {
  const long s = std::isfinite(seconds) && seconds > 0 ? static_cast<long>(std::min(seconds, 1e9)) : 0;
  const long hours = s / 3600;
  // The clock and every stamp of a pass come here: two digits a field without a formatted print.
  if (hours < 100)
    return {Digit(hours / 10),  Digit(hours), ':', Digit(s / 600 % 6), Digit(s / 60), ':',
            Digit(s % 60 / 10), Digit(s)};
  char buf[32];
  std::snprintf(buf, sizeof buf, "%02ld:%02ld:%02ld", hours, s / 60 % 60, s % 60);
  return buf;
}

std::string DateText(const platform::Date& date) {
  const int m = date.month, d = date.day, y = date.year;
  if (m >= 0 && m < 100 && d >= 0 && d < 100 && y >= 0 && y < 10000)
    return {Digit(m / 10),   Digit(m),       '-',           Digit(d / 10), Digit(d), '-',
            Digit(y / 1000), Digit(y / 100), Digit(y / 10), Digit(y)};
  char buf[40];
  std::snprintf(buf, sizeof buf, "%02d-%02d-%04d", m, d, y);
  return buf;
}

void Delay(platform::Platform& pf, int ticks) {
  if (ticks > 0) pf.Sleep(ticks / platform::kTicksPerSecond);
}

}  // namespace common
