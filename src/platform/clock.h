// Time of day and date from one source. The virtual clock is set and advanced by tests.
#pragma once

#include <cstdint>

namespace platform {

inline constexpr double kTicksPerSecond = 18.2065;
inline constexpr double kSecondsPerDay = 86400.0;

struct Date {
  int year = 1980;
  int month = 1;
  int day = 1;
  bool operator==(const Date&) const = default;
};

struct Now {
  Date date;
  double seconds = 0;  // since midnight, fractional
};

class Clock {
 public:
  virtual ~Clock() = default;
  virtual Now Read() const = 0;

  double SecondsSinceMidnight() const { return Read().seconds; }
  Date Today() const { return Read().date; }
  // Clock ticks since midnight, 18.2 a second, as the BIOS counts them.
  std::uint32_t Ticks() const { return static_cast<std::uint32_t>(Read().seconds * kTicksPerSecond); }
};

class SystemClock final : public Clock {
 public:
  Now Read() const override;
};

class VirtualClock final : public Clock {
 public:
  VirtualClock(Date date = {2026, 12, 22}, double seconds = 12 * 3600.0) : now_{date, seconds} {}
  Now Read() const override { return now_; }
  void Set(Date date, double seconds) { now_ = {date, seconds}; }
  void Advance(double seconds);  // carries past midnight into the next days

 private:
  Now now_;
};

}  // namespace platform
