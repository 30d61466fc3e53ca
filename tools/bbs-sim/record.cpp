// Byte helpers, stamps from the real clock and the chat record.
#include "record.h"

#include <algorithm>

#include "common/dates.h"

namespace bbssim {

// The field takes capacity + 1 bytes: the length, then the text. "ABC" with capacity 5 is stored
// as 3, A, B, C and two blanks. Longer text is cut, and the length byte counts only what was kept.
void PutShortPadded(Bytes buf, std::size_t at, std::size_t capacity, std::string_view text) {
  const std::size_t n = std::min(text.size(), capacity);
  buf[at] = static_cast<std::uint8_t>(n);
  PutText(buf, at + 1, capacity, text.substr(0, n));
}

std::string GetShortText(ConstBytes buf, std::size_t at, std::size_t capacity) {
  // The cap keeps a damaged length byte from reading past the field: 200 in a field of 25 yields
  // 25 characters.
  const std::size_t n = std::min<std::size_t>(buf[at], capacity);
  return std::string(buf.begin() + static_cast<std::ptrdiff_t>(at + 1),
                     buf.begin() + static_cast<std::ptrdiff_t>(at + 1 + n));
}

// Writes exactly width bytes, cutting longer text, so nothing of an earlier value remains.
void PutText(Bytes buf, std::size_t at, std::size_t width, std::string_view text) {
  for (std::size_t i = 0; i < width; ++i)
    buf[at + i] = i < text.size() ? static_cast<std::uint8_t>(text[i]) : ' ';
}

void PutLe16(Bytes buf, std::size_t at, int value) {
  buf[at] = static_cast<std::uint8_t>(value);
  buf[at + 1] = static_cast<std::uint8_t>(value >> 8);
}

int GetLe16(ConstBytes buf, std::size_t at) {
  // The cast through 16 bits restores the sign: bytes FE FF make 65534, which becomes -2.
  return static_cast<std::int16_t>(buf[at] | (buf[at + 1] << 8));
}

mvfile::Stamp LocalStamp(std::time_t when) {
  std::tm t{};
  localtime_r(&when, &t);
  // tm_year counts from 1900 and tm_mon from 0.
  const int day = common::DateToDay(common::DateText({t.tm_year + 1900, t.tm_mon + 1, t.tm_mday}));
  // Seconds since local midnight: 13:05:09 gives 46800 + 300 + 9 = 47109.
  return {mvfile::StoredDay(day), t.tm_hour * 3600 + t.tm_min * 60 + t.tm_sec};
}

std::string StampDate(mvfile::Stamp stamp) {
  // Stored day numbers are unsigned 16-bit; the console's count starts 29218 days later.
  return common::DayToDate(mvfile::ConsoleDay(stamp.day));
}

std::string StampTime(mvfile::Stamp stamp) {
  return common::SecsToTime(stamp.seconds);
}

ChatRecord MakeChatRecord(int fromNode, std::string_view name, std::string_view text) {
  ChatRecord r;
  r.fill(' ');
  r[0] = static_cast<std::uint8_t>(fromNode);
  const std::size_t nameLen = std::min<std::size_t>(name.size(), 16);
  r[1] = static_cast<std::uint8_t>(nameLen);
  std::copy_n(name.begin(), std::min<std::size_t>(nameLen, 15), r.begin() + 2);
  r[17] = static_cast<std::uint8_t>(std::min<std::size_t>(text.size(), 255));
  // Text starts at byte 18, so 60 characters end exactly at the record's 78 bytes.
  std::copy_n(text.begin(), std::min<std::size_t>(text.size(), 60), r.begin() + 18);
  return r;
}

}  // namespace bbssim
