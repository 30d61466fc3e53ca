#include "platform/clock.h"

#include <ctime>

namespace platform {

Now SystemClock::Read() const {
  timespec ts{};
  clock_gettime(CLOCK_REALTIME, &ts);
  // The local date and second change only with the whole second: the refresh reads the
  // clock before every node, and the time-zone conversion is the costly part.
  struct Local {
    time_t second = -1;
    Date date;
    double secondOfDay = 0;
  };
  thread_local Local last;
  if (ts.tv_sec != last.second) {
    std::tm local{};
    localtime_r(&ts.tv_sec, &local);
    last = {ts.tv_sec,
            {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday},
            local.tm_hour * 3600.0 + local.tm_min * 60.0 + local.tm_sec};
  }
  return {last.date, last.secondOfDay + ts.tv_nsec / 1e9};
}

namespace {
bool Leap(int y) {
  return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
}
int DaysIn(int y, int m) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return m == 2 && Leap(y) ? 29 : kDays[m - 1];
}
}  // namespace

void VirtualClock::Advance(double seconds) {
  now_.seconds += seconds;
  while (now_.seconds >= kSecondsPerDay) {
    now_.seconds -= kSecondsPerDay;
    Date& d = now_.date;
    if (++d.day > DaysIn(d.year, d.month)) {
      d.day = 1;
      if (++d.month > 12) {
        d.month = 1;
        ++d.year;
      }
    }
  }
}

}  // namespace platform
