// Field access on records held as bytes: little-endian numbers, short strings, stamps.
#include "record.h"

#include <algorithm>
#include <chrono>
#include <cstdio>

namespace bbssim {

bool GetFlag(ConstBytes rec, int flag) {
  const int bit = flag - 1;
  return (rec[node::kFlags + static_cast<std::size_t>(bit / 8)] >> (bit % 8)) & 1;
}

void SetFlag(Bytes rec, int flag, bool on) {
  const int bit = flag - 1;
  std::uint8_t& b = rec[node::kFlags + static_cast<std::size_t>(bit / 8)];
  const auto mask = static_cast<std::uint8_t>(1u << (bit % 8));
  b = on ? static_cast<std::uint8_t>(b | mask) : static_cast<std::uint8_t>(b & ~mask);
}

void PutShort(Bytes rec, std::size_t at, std::size_t capacity, std::string_view text) {
  const std::size_t n = std::min(text.size(), capacity);
  rec[at] = static_cast<std::uint8_t>(n);
  std::copy_n(text.begin(), n, rec.begin() + static_cast<std::ptrdiff_t>(at + 1));
}

void PutShortPadded(Bytes rec, std::size_t at, std::size_t capacity, std::string_view text) {
  std::fill_n(rec.begin() + static_cast<std::ptrdiff_t>(at + 1), capacity, std::uint8_t{' '});
  PutShort(rec, at, capacity, text);
}

std::string GetShort(ConstBytes rec, std::size_t at, std::size_t capacity) {
  const std::size_t n = std::min<std::size_t>(rec[at], capacity);
  return std::string(rec.begin() + static_cast<std::ptrdiff_t>(at + 1),
                     rec.begin() + static_cast<std::ptrdiff_t>(at + 1 + n));
}

void PutText(Bytes rec, std::size_t at, std::size_t width, std::string_view text) {
  for (std::size_t i = 0; i < width; ++i) rec[at + i] = i < text.size() ? static_cast<std::uint8_t>(text[i]) : ' ';
}

void PutU16(Bytes rec, std::size_t at, std::uint32_t value) {
  rec[at] = static_cast<std::uint8_t>(value);
  rec[at + 1] = static_cast<std::uint8_t>(value >> 8);
}

void PutI32(Bytes rec, std::size_t at, std::int32_t value) {
  const auto v = static_cast<std::uint32_t>(value);
  for (std::size_t i = 0; i < 4; ++i) rec[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
}

std::uint16_t GetU16(ConstBytes rec, std::size_t at) {
  return static_cast<std::uint16_t>(rec[at] | (rec[at + 1] << 8));
}

std::int32_t GetI32(ConstBytes rec, std::size_t at) {
  std::uint32_t v = 0;
  for (std::size_t i = 0; i < 4; ++i) v |= static_cast<std::uint32_t>(rec[at + i]) << (8 * i);
  return static_cast<std::int32_t>(v);
}

int DayNumber(int year, int month, int day) {
  using namespace std::chrono;
  const sys_days d = year_month_day{std::chrono::year{year}, std::chrono::month{static_cast<unsigned>(month)},
                                    std::chrono::day{static_cast<unsigned>(day)}};
  const sys_days base = 1900y / January / 1;
  return static_cast<int>((d - base).count());
}

Stamp LocalStamp(std::time_t when) {
  std::tm t{};
  localtime_r(&when, &t);
  return {DayNumber(t.tm_year + 1900, t.tm_mon + 1, t.tm_mday), t.tm_hour * 3600 + t.tm_min * 60 + t.tm_sec};
}

void PutStamp(Bytes rec, std::size_t at, Stamp stamp) {
  PutU16(rec, at, static_cast<std::uint32_t>(stamp.day));  // above 32767: the two's-complement form
  PutI32(rec, at + 2, stamp.seconds);
}

Stamp GetStamp(ConstBytes rec, std::size_t at) { return {GetU16(rec, at), GetI32(rec, at + 2)}; }

std::string StampDate(Stamp stamp) {
  using namespace std::chrono;
  const year_month_day d{sys_days{1900y / January / 1} + days{stamp.day}};
  char buf[16];
  std::snprintf(buf, sizeof buf, "%02u-%02u-%04d", static_cast<unsigned>(d.month()),
                static_cast<unsigned>(d.day()), static_cast<int>(d.year()));
  return buf;
}

std::string StampTime(Stamp stamp) {
  char buf[16];
  const int s = std::clamp(stamp.seconds, 0, 86400);
  std::snprintf(buf, sizeof buf, "%02d:%02d:%02d", s / 3600, s / 60 % 60, s % 60);
  return buf;
}

ChatRecord MakeChatRecord(int fromNode, std::string_view name, std::string_view text) {
  ChatRecord r;
  r.fill(' ');
  r[0] = static_cast<std::uint8_t>(fromNode);
  const std::size_t nameLen = std::min<std::size_t>(name.size(), 16);
  r[1] = static_cast<std::uint8_t>(nameLen);
  std::copy_n(name.begin(), std::min<std::size_t>(nameLen, 15), r.begin() + 2);
  r[17] = static_cast<std::uint8_t>(std::min<std::size_t>(text.size(), 255));
  std::copy_n(text.begin(), std::min<std::size_t>(text.size(), 60), r.begin() + 18);
  return r;
}

}  // namespace bbssim
