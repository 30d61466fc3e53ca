// NODEINFO.DAT as the BBS writes it: the console's fields (their offsets are fixed by the file
// format) and the BBS's own data in the bytes the console never reads. Also the stamps and the
// 78-byte chat record.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <ctime>
#include <span>
#include <string>
#include <string_view>

namespace bbssim {

inline constexpr std::size_t kRecordLength = 238;
inline constexpr std::size_t kChatRecordLength = 78;
using Record = std::array<std::uint8_t, kRecordLength>;
using Bytes = std::span<std::uint8_t>;
using ConstBytes = std::span<const std::uint8_t>;

// Node record (record node + 1).
namespace node {
inline constexpr std::size_t kSecLevel = 0;  // short string, capacity 10
inline constexpr std::size_t kStatus = 11;
inline constexpr std::size_t kChat = 12;
inline constexpr std::size_t kActivity = 13;
inline constexpr std::size_t kExtra = 14;
inline constexpr std::size_t kCallerName = 15;     // 25
inline constexpr std::size_t kCallerExtra = 41;    // 25: the caller's city
inline constexpr std::size_t kActivityDesc = 67;   // 50
inline constexpr std::size_t kSpeed = 118;         // uint16, 0 = local
inline constexpr std::size_t kTerminal = 120;      // BBS: 2 letters, AN ANSI / AS ASCII / AV AVATAR
inline constexpr std::size_t kStamp1 = 122;        // BBS: when the caller logged on (or the node came up)
inline constexpr std::size_t kStamp2 = 128;        // BBS: the caller's previous call
inline constexpr std::size_t kDueOff = 134;
inline constexpr std::size_t kChatWith = 140;      // int16
inline constexpr std::size_t kFlags = 142;         // 3 flag bytes and a fourth byte
inline constexpr std::size_t kMinutesUsed = 146;   // BBS: 4 digits, minutes used today
inline constexpr std::size_t kDetail = 150;        // int16: the caller's user number
inline constexpr std::size_t kTotalCalls = 152;    // int32
inline constexpr std::size_t kPhone = 156;         // BBS: short string, capacity 12
inline constexpr std::size_t kLastCaller = 169;    // BBS: short string, capacity 25
inline constexpr std::size_t kBirthday = 195;      // BBS: 8 characters mm-dd-yy
inline constexpr std::size_t kComment = 203;       // BBS: short string, capacity 34
}  // namespace node

// System record (record 1).
namespace sys {
inline constexpr std::size_t kBbsName = 0;       // BBS: short string, capacity 30
inline constexpr std::size_t kVersion = 31;      // BBS: 8 characters
inline constexpr std::size_t kTotal1 = 39;       // int32 x 4: calls, messages, uploads, downloads
inline constexpr std::size_t kPeriod1 = 55;      // uint16 x 4, the same since the last reset
inline constexpr std::size_t kLastCaller = 63;   // BBS: short string, capacity 25
inline constexpr std::size_t kLastCity = 89;     // BBS: 25
inline constexpr std::size_t kUsers = 115;       // BBS: 6 digits
inline constexpr std::size_t kHighMsg = 121;     // BBS: 8 digits
inline constexpr std::size_t kLastPoster = 129;  // BBS: 25
inline constexpr std::size_t kNewestFile = 155;  // BBS: 12
inline constexpr std::size_t kUploader = 168;    // BBS: 22
inline constexpr std::size_t kResetStamp = 191;
inline constexpr std::size_t kSysopName = 197;   // BBS: 30
inline constexpr std::size_t kSerial = 228;      // BBS: 10 characters
}  // namespace sys

inline constexpr int kStatusDown = 0, kStatusUp = 1, kStatusSign = 2, kStatusLogged = 3, kStatusCrash = 4,
                     kStatusEvent = 5, kStatusStay = 6;
inline constexpr int kChatAvailable = 0, kChatUnavailable = 1, kChatPaged = 2, kChatInChat = 3;
inline constexpr int kActNone = 0, kActXfer = 1, kActMsg = 2, kActDoor = 3, kActDos = 4, kActPChat = 5,
                     kActGChat = 6;
inline constexpr int kExtraNone = 0, kExtraOrig = 1, kExtraSmall = 2, kExtraBig = 3;

// Flag k (1..19) lives in byte (k-1)/8 of the flag bytes, bit (k-1)%8.
inline constexpr int kFlagNextDown = 9, kFlagLogoff = 10, kFlagPaging = 11;
bool GetFlag(ConstBytes rec, int flag);
void SetFlag(Bytes rec, int flag, bool on);

// A length byte, then the text cut to the capacity; the rest of the field is left as it is.
void PutShort(Bytes rec, std::size_t at, std::size_t capacity, std::string_view text);
// The same, with the rest of the field filled with blanks (for new files).
void PutShortPadded(Bytes rec, std::size_t at, std::size_t capacity, std::string_view text);
std::string GetShort(ConstBytes rec, std::size_t at, std::size_t capacity);
void PutText(Bytes rec, std::size_t at, std::size_t width, std::string_view text);  // blank-padded
void PutU16(Bytes rec, std::size_t at, std::uint32_t value);
void PutI32(Bytes rec, std::size_t at, std::int32_t value);
std::uint16_t GetU16(ConstBytes rec, std::size_t at);
std::int32_t GetI32(ConstBytes rec, std::size_t at);

// Day number of the file: days since 01-01-1900, so 01-01-1980 is 29219.
int DayNumber(int year, int month, int day);
struct Stamp {
  int day = 0;        // day number
  std::int32_t seconds = 0;  // since midnight
};
Stamp LocalStamp(std::time_t when);
void PutStamp(Bytes rec, std::size_t at, Stamp stamp);
Stamp GetStamp(ConstBytes rec, std::size_t at);
std::string StampDate(Stamp stamp);  // mm-dd-yyyy
std::string StampTime(Stamp stamp);  // hh:mm:ss

// A chat line: sender's node (0 = the sysop), name and text.
using ChatRecord = std::array<std::uint8_t, kChatRecordLength>;
ChatRecord MakeChatRecord(int fromNode, std::string_view name, std::string_view text);

}  // namespace bbssim
