// NODEINFO.DAT as the BBS writes it. The console's fields come from the node-record codec;
// this adds the BBS's own data in the bytes the console never reads, the status codes only
// the BBS writes, wall-clock stamps, byte helpers for the BBS's other files, and the 78-byte
// chat record.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <ctime>
#include <span>
#include <string>
#include <string_view>

#include "MVFILE/node_record.h"

namespace bbssim {

inline constexpr std::size_t kRecordLength = mvfile::kNodeRecordLength;
inline constexpr std::size_t kChatRecordLength = 78;
using Record = mvfile::RecordBytes;
using Rec = mvfile::RecordSpan;
using ConstRec = mvfile::ConstRecordSpan;
using Bytes = std::span<std::uint8_t>;
using ConstBytes = std::span<const std::uint8_t>;

namespace off = mvfile::node_offset;

// The BBS's own bytes of a node record (the console reads none of them).
namespace node {
inline constexpr std::size_t kTerminal = 120;     // 2 letters: AN ANSI, AS ASCII, AV AVATAR
inline constexpr std::size_t kFlagByte4 = 145;    // the BBS's own bits
inline constexpr std::size_t kMinutesUsed = 146;  // 4 digits, minutes used today
inline constexpr std::size_t kPhone = 156;        // short string, capacity 12
inline constexpr std::size_t kLastCaller = 169;   // short string, capacity 25
inline constexpr std::size_t kBirthday = 195;     // 8 characters mm-dd-yy
inline constexpr std::size_t kComment = 203;      // short string, capacity 34
// stamp1 holds when the caller logged on (or the node came up), stamp2 the caller's previous
// call, callerExtra the caller's city, detailNumber the caller's user number.
}  // namespace node

// The BBS's own bytes of the system record.
namespace sys {
inline constexpr std::size_t kBbsName = 0;       // short string, capacity 30
inline constexpr std::size_t kVersion = 31;      // 8 characters
inline constexpr std::size_t kLastCaller = 63;   // short string, capacity 25
inline constexpr std::size_t kLastCity = 89;     // 25
inline constexpr std::size_t kUsers = 115;       // 6 digits
inline constexpr std::size_t kHighMsg = 121;     // 8 digits
inline constexpr std::size_t kLastPoster = 129;  // 25
inline constexpr std::size_t kNewestFile = 155;  // 12
inline constexpr std::size_t kUploader = 168;    // 22
inline constexpr std::size_t kSysopName = 197;   // 30
inline constexpr std::size_t kSerial = 228;      // 10 characters
// The four totals and period counters count calls, messages, uploads and downloads.
}  // namespace sys

inline constexpr mvfile::ShortStringField kLastCallerField{node::kLastCaller, 25};
inline constexpr mvfile::ShortStringField kPhoneField{node::kPhone, 12};
inline constexpr mvfile::ShortStringField kSysLastCaller{sys::kLastCaller, 25};
inline constexpr mvfile::ShortStringField kSysLastCity{sys::kLastCity, 25};

// Status codes as this BBS uses them: 2 a caller signing on, 4 the node recovering from a
// modem crash, 5 running a BBS event, 6 line kept busy between calls.
inline constexpr int kStatusDown = mvfile::kStatusDown, kStatusUp = mvfile::kStatusUp, kStatusSign = 2,
                     kStatusLogged = mvfile::kStatusLoggedOn, kStatusCrash = 4, kStatusEvent = 5,
                     kStatusStay = 6;
inline constexpr int kChatAvailable = 0, kChatUnavailable = 1, kChatPaged = 2, kChatInChat = 3;
inline constexpr int kActNone = 0, kActXfer = 1, kActMsg = 2, kActDoor = 3, kActDos = 4, kActPChat = 5,
                     kActGChat = 6;
inline constexpr int kExtraNone = 0, kExtraOrig = 1, kExtraSmall = 2, kExtraBig = 3;

// Byte helpers for files of any record length (MAKEMORV.DAT, SECLEVEL.DAT, new records).
// A short string padded with blanks behind its text, as a fresh file holds it.
void PutShortPadded(Bytes buf, std::size_t at, std::size_t capacity, std::string_view text);
std::string GetShortText(ConstBytes buf, std::size_t at, std::size_t capacity);
void PutText(Bytes buf, std::size_t at, std::size_t width, std::string_view text);  // blank-padded
void PutLe16(Bytes buf, std::size_t at, int value);
int GetLe16(ConstBytes buf, std::size_t at);  // signed

// The real clock as a stamp of the file (local time).
mvfile::Stamp LocalStamp(std::time_t when);
std::string StampDate(mvfile::Stamp stamp);  // mm-dd-yyyy
std::string StampTime(mvfile::Stamp stamp);  // hh:mm:ss

// A chat line: sender's node (0 = the sysop), name and text.
using ChatRecord = std::array<std::uint8_t, kChatRecordLength>;
ChatRecord MakeChatRecord(int fromNode, std::string_view name, std::string_view text);

}  // namespace bbssim
