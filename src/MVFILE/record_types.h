// The NODEINFO.DAT record as types: its length, the field offsets, the codes and flags the
// console names, and the fields decoded. No functions: the console's shared state holds these.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace mvfile {

inline constexpr int kNodeRecordLength = 238;
inline constexpr int kNodeFlagCount = 19;

using RecordBytes = std::array<std::uint8_t, kNodeRecordLength>;
using RecordSpan = std::span<std::uint8_t, kNodeRecordLength>;
using ConstRecordSpan = std::span<const std::uint8_t, kNodeRecordLength>;

// Stored day numbers count days from 01-01-1900; the console's day numbers (DateToDay) count
// from 01-01-1980 = 1.
inline constexpr int kStoredDayOffset = 29218;
inline constexpr int kSecondsPerDay = 86400;

// A short string: offset of its length byte and the capacity of its text.
struct ShortStringField {
  std::size_t offset;
  std::size_t capacity;
};

namespace node_offset {
inline constexpr ShortStringField kSecLevel{0, 10};
inline constexpr std::size_t kStatusCode = 11;
inline constexpr std::size_t kChatCode = 12;
inline constexpr std::size_t kActivityCode = 13;
inline constexpr std::size_t kExtraCode = 14;
inline constexpr ShortStringField kCallerName{15, 25};
inline constexpr ShortStringField kCallerExtra{41, 25};
inline constexpr ShortStringField kActivityDesc{67, 50};
inline constexpr std::size_t kSpeed = 118;
inline constexpr std::size_t kStamp1 = 122;
inline constexpr std::size_t kStamp2 = 128;
inline constexpr std::size_t kDueOffStamp = 134;
inline constexpr std::size_t kChatWith = 140;
inline constexpr std::size_t kNodeFlags = 142;  // three flag bytes and one unused byte
inline constexpr std::size_t kDetailNumber = 150;
inline constexpr std::size_t kTotalCalls = 152;
}  // namespace node_offset

namespace system_offset {
inline constexpr std::size_t kTotalCount1 = 39;   // four int32
inline constexpr std::size_t kPeriodCount1 = 55;  // four uint16
inline constexpr std::size_t kPeriodResetStamp = 191;
}  // namespace system_offset

// Node status codes.
inline constexpr int kStatusDown = 0;
inline constexpr int kStatusUp = 1;
inline constexpr int kStatusLoggedOn = 3;
inline constexpr int kStatusHung = 7;
inline constexpr int kStatusPagingSysop = 8;

// Node flag numbers (1..19), named as the sysop's menu names them. 6, 13 and 14 have no name.
inline constexpr int kFlagPagedDisplayed = 1;
inline constexpr int kFlagPrinterPresent = 2;
inline constexpr int kFlagPageAllowed = 3;
inline constexpr int kFlagBellEnable = 4;
inline constexpr int kFlagKeyboardEnable = 5;
inline constexpr int kFlagScreenWrites = 7;
inline constexpr int kFlagEventNext = 8;
inline constexpr int kFlagNextDown = 9;
inline constexpr int kFlagLogoffCaller = 10;
inline constexpr int kFlagPagingSysop = 11;
inline constexpr int kFlagSysopWindow = 12;
inline constexpr int kFlagSysopNext = 15;
inline constexpr int kFlagLocalVga = 16;
inline constexpr int kFlagNo300Baud = 17;
inline constexpr int kFlagNo1200Baud = 18;
inline constexpr int kFlagNo2400Baud = 19;

// A date and time as stored: a day number (days since 01-01-1900, read unsigned) and seconds
// since midnight (not checked: a record may hold anything).
struct Stamp {
  int day = 0;
  std::int32_t seconds = 0;
  bool operator==(const Stamp&) const = default;
};

// Every field of a node record the console uses, as stored (texts with their "@", codes raw).
// The texts are copies in NodeRecord, views into the record's bytes in NodeRecordView.
template <class Text>
struct BasicNodeRecord {
  Text secLevel;
  int statusCode = 0;
  int chatCode = 0;
  int activityCode = 0;
  int extraCode = 0;
  Text callerName;
  Text callerExtra;
  Text activityDesc;
  int speed = 0;  // 0..65535
  Stamp stamp1, stamp2, dueOffStamp;
  int chatWith = 0;  // signed 16 bits as stored; the console shows only the low byte
  std::array<bool, kNodeFlagCount + 1> flags{};  // 1..19
  int detailNumber = 0;
  std::int32_t totalCalls = 0;
  bool operator==(const BasicNodeRecord&) const = default;
};
using NodeRecord = BasicNodeRecord<std::string>;
using NodeRecordView = BasicNodeRecord<std::string_view>;

struct SystemRecord {
  std::array<std::int32_t, 4> totalCount{};
  std::array<int, 4> periodCount{};  // 0..65535
  Stamp periodResetStamp;
  bool operator==(const SystemRecord&) const = default;
};

// What the four counters of the system record count, in the order the statistics screen
// shows them; the record keeps them as calls, messages, uploads, downloads.
struct SystemCounter {
  std::string_view key;    // the readers' name: "calls"
  std::string_view label;  // the statistics screen's: "Calls"
  std::size_t index;       // into totalCount and periodCount
};
inline constexpr std::array<SystemCounter, 4> kSystemCounters{{
    {"calls", "Calls", 0},
    {"downloads", "Files downloaded", 3},
    {"uploads", "Files uploaded", 2},
    {"messages", "Messages written", 1},
}};

// A flag set (value -1) or cleared (0), as the console keeps flags.
struct FlagChange {
  int flag;
  int value;
};

enum class CodeTable { kStatus, kChat, kActivity, kExtra };

}  // namespace mvfile
