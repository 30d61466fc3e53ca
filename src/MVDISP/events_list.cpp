// The events list. The next run day is worked out from the date fields alone, as the event
// runner decides them; the time window only gives the "at" time.
#include "MVDISP/events_list.h"

#include <string>
#include <vector>

#include "MVDISP/popup.h"
#include "MVDISP/views.h"
#include "MVFILE/refresh.h"
#include "MVINIT/config_keys.h"
#include "MVINIT/config_parse.h"
#include "common/dates.h"
#include "common/format.h"
#include "console/console.h"

namespace mvdisp {
namespace {

constexpr std::size_t kLineWidth = 52;
constexpr std::size_t kNameWidth = mvinit::EventColumnWidth(&mvinit::Event::name);
constexpr std::size_t kLastRanWidth = mvinit::EventColumnWidth(&mvinit::Event::lastRan);
constexpr int kWeekDays = 7;
// A day of the month that no month has (only a hand-edited file holds one) would never be
// found; a year of months is enough for every day from 1 to 31.
constexpr int kMonthsSearched = 13;

std::string TwoDigits(int n) {
  return std::string(1, static_cast<char>('0' + n / 10)) + static_cast<char>('0' + n % 10);
}

std::string MonthlyNextDate(const mvinit::Event& e, std::string_view today) {
  const int d = mvinit::ConfigNumber(e.dayOfMonth);
  if (d <= 0 || d > 99 || today.size() < 10) return {};
  int month = mvinit::ConfigNumber(today.substr(0, 2));
  int year = mvinit::ConfigNumber(today.substr(6, 4));
  const auto nextMonth = [&] {
    if (++month > 12) {
      month = 1;
      ++year;
    }
  };
  if (mvinit::ConfigNumber(today.substr(3, 2)) > d || e.lastRan == today) nextMonth();
  for (int tries = 0; tries < kMonthsSearched; ++tries, nextMonth()) {
    std::string date = TwoDigits(month) + "-" + TwoDigits(d) + "-" + std::to_string(year);
    const int day = common::DateToDay(date);
    if (day != common::kBadDate && common::DayToDate(day).substr(0, 2) == TwoDigits(month)) return date;
  }
  return {};
}

std::string WeeklyNextDate(const mvinit::Event& e, std::string_view today) {
  const int w = common::DayOfWeek(today);
  const std::string days = common::Pad(e.days, kWeekDays);
  if (w == 0 || days.find_first_not_of(' ') == std::string::npos) return {};
  const std::string turned =
      days.substr(static_cast<std::size_t>(w - 1)) + days.substr(0, static_cast<std::size_t>(w - 1));
  int offset = kWeekDays;  // only today is set and it ran today: the same day next week
  for (int i = 0; i < kWeekDays; ++i) {
    if (turned[static_cast<std::size_t>(i)] == ' ' || (i == 0 && e.lastRan == today)) continue;
    offset = i;
    break;
  }
  return common::DayToDate(common::DateToDay(today) + offset);
}

}  // namespace

std::string NextRunText(const mvinit::Event& e, std::string_view today) {
  std::string date;
  if (e.frequency == "M") date = MonthlyNextDate(e, today);
  if (e.frequency == "D") date = WeeklyNextDate(e, today);
  return date.empty() ? kNotActive : date + " at " + e.startTime;
}

std::string EventLine(const mvinit::Event& e, std::string_view today) {
  return common::Pad(common::Pad(e.name, kNameWidth) + " " + common::Pad(e.lastRan, kLastRanWidth) + " " +
                         NextRunText(e, today),
                     kLineWidth);
}

console::Redraw EventsList(console::Console& con) {
  const std::vector<mvinit::Event>& events = con.settings.events;
  if (events.empty()) return console::Redraw::kNothing;
  const std::string today = common::DateText(con.pf.clock().Today());
  std::vector<std::string> lines;
  lines.reserve(events.size());
  for (const mvinit::Event& e : events) lines.push_back(EventLine(e, today));
  int choice = 0;
  PopupMenu(con, lines, "Name                 Last Ran   Next Run", "Active Events", choice);
  return console::Redraw::kRefresh;
}

}  // namespace mvdisp
