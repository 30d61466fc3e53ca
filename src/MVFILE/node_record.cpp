// Byte layout of NODEINFO.DAT records.
#include "MVFILE/node_record.h"

#include <algorithm>

namespace mvfile {
namespace {

struct FlagBit {
  std::size_t byte;  // offset in the record
  std::uint8_t mask;
};

// Flag 11 falls in the second byte with mask 1 << 2, which is 4. The flag must have passed
// ValidFlag: 0 would shift by -1, which is undefined.
constexpr FlagBit FlagPlace(int flag) {
  if (flag <= 8) return {node_offset::kNodeFlags, static_cast<std::uint8_t>(1u << (flag - 1))};
  if (flag <= 16) return {node_offset::kNodeFlags + 1, static_cast<std::uint8_t>(1u << (flag - 9))};
  return {node_offset::kNodeFlags + 2, static_cast<std::uint8_t>(1u << (flag - 17))};
}

}  // namespace

std::uint32_t NodeFlagBits(ConstRecordSpan rec) {
  using node_offset::kNodeFlags;
  // Bits above flag 19 come along as they are in the third byte, so a caller must pick out the
  // bits it wants.
  return static_cast<std::uint32_t>(rec[kNodeFlags] | rec[kNodeFlags + 1] << 8 | rec[kNodeFlags + 2] << 16);
}

namespace {

// NodeFlagBits puts flag f where FlagPlace does.
static_assert([] {
  // Reading a whole record goes through NodeFlagBits and writing through FlagPlace. Checking every
  // flag at compile time keeps the two from drifting apart.
  for (int f = 1; f <= kNodeFlagCount; ++f)
    if (FlagPlace(f).byte - node_offset::kNodeFlags != static_cast<std::size_t>(f - 1) / 8 ||
        FlagPlace(f).mask != (1 << (f - 1) % 8))
      return false;
  return true;
}());

bool ValidFlag(int flag) {
  return flag >= 1 && flag <= kNodeFlagCount;
}

// Every byte value once, for the one-character texts of codes outside a table.
constexpr std::array<char, 256> kEveryByte = [] {
  std::array<char, 256> bytes{};
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i);
  return bytes;
}();

// A code outside the table is cut to its low byte, so 300 gives the character 44, a comma. The
// view points into static storage and stays valid after the return.
std::string_view CodeText(std::span<const std::string_view> table, int code) {
  if (code >= 0 && static_cast<std::size_t>(code) < table.size())
    return table[static_cast<std::size_t>(code)];
  return {&kEveryByte[static_cast<std::size_t>(code & 0xFF)], 1};
}

// The position in each of these tables is the code, so " UP " is status 1. Adding an entry
// anywhere but at the end would shift the codes after it.
constexpr std::string_view kStatusTexts[] = {"DOWN", " UP ", "SIGN", "LOGG", "CRSH",
                                             "EVNT", "STAY", "HUNG", "PSYS"};
constexpr std::string_view kChatTexts[] = {"AVAL", "UNAV", "PAGD", "INCH"};
constexpr std::string_view kActivityTexts[] = {"NONE ", "XFER ", "MSG  ", "DOOR ", "DOS  ", "PCHAT", "GCHAT"};
constexpr std::string_view kExtraTexts[] = {"NONE ", "ORIG ", "SML  ", "BIG "};

}  // namespace

RecordBytes BlankRecord() {
  RecordBytes r;
  r.fill(' ');
  return r;
}

int GetInt16(ConstRecordSpan rec, std::size_t offset) {
  // Bytes FF FF give 65535, which the cast turns into -1; GetUint16 returns 65535 for the same
  // bytes. Neither checks the offset, so both bytes must lie inside the record.
  return static_cast<std::int16_t>(rec[offset] | (rec[offset + 1] << 8));
}

int GetUint16(ConstRecordSpan rec, std::size_t offset) {
  return rec[offset] | (rec[offset + 1] << 8);
}

std::int32_t GetInt32(ConstRecordSpan rec, std::size_t offset) {
  // Each byte is made unsigned before its shift, because a top byte of 0x80 or more shifted by 24
  // would not fit in an int.
  const std::uint32_t v = static_cast<std::uint32_t>(rec[offset]) |
                          (static_cast<std::uint32_t>(rec[offset + 1]) << 8) |
                          (static_cast<std::uint32_t>(rec[offset + 2]) << 16) |
                          (static_cast<std::uint32_t>(rec[offset + 3]) << 24);
  return static_cast<std::int32_t>(v);
}

void PutInt16(RecordSpan rec, std::size_t offset, int value) {
  // The cast wraps modulo 65536, so -2 becomes 0xFFFE and is stored as FE FF. Values from 32768 to
  // 65535 also fit, which lets the same function write unsigned fields.
  const auto v = static_cast<std::uint16_t>(value);
  rec[offset] = static_cast<std::uint8_t>(v & 0xFF);
  rec[offset + 1] = static_cast<std::uint8_t>(v >> 8);
}

void PutInt32(RecordSpan rec, std::size_t offset, std::int32_t value) {
  const auto v = static_cast<std::uint32_t>(value);
  for (std::size_t i = 0; i < 4; ++i) rec[offset + i] = static_cast<std::uint8_t>(v >> (8 * i));
}

std::string_view ShortStringView(ConstRecordSpan rec, ShortStringField field) {
  const std::size_t length = std::min<std::size_t>(rec[field.offset], field.capacity);
  // The text starts after the length byte, so a field takes capacity + 1 bytes. The view points
  // into rec and changes or dies with it.
  return {reinterpret_cast<const char*>(rec.data() + field.offset + 1), length};
}

std::string GetShortString(ConstRecordSpan rec, ShortStringField field) {
  return std::string(ShortStringView(rec, field));
}

// rec must already hold the field's present bytes, since they are compared first. With a capacity
// of 25, a length byte of 40 reads as 25 characters, and writing those same 25 back leaves the 40
// in place.
void PutShortString(RecordSpan rec, ShortStringField field, std::string_view text) {
  if (ShortStringView(rec, field) == text) return;  // an unchanged text keeps even an odd length byte
  const std::size_t length = std::min(text.size(), field.capacity);
  rec[field.offset] = static_cast<std::uint8_t>(length);
  std::copy_n(text.begin(), length, rec.begin() + static_cast<std::ptrdiff_t>(field.offset + 1));
}

Stamp GetStamp(ConstRecordSpan rec, std::size_t offset) {
  // A stamp takes six bytes: an unsigned 16-bit day, then the signed 32-bit seconds right behind
  // it.
  return {GetUint16(rec, offset), GetInt32(rec, offset + 2)};
}

void PutStamp(RecordSpan rec, std::size_t offset, Stamp stamp) {
  PutInt16(rec, offset, stamp.day);
  PutInt32(rec, offset + 2, stamp.seconds);
}

int StoredDay(int consoleDay) {
  // The sum is cut to 16 bits, so ConsoleDay gives the same day back only when day plus offset
  // lies in 0..65535.
  return static_cast<std::uint16_t>(consoleDay + kStoredDayOffset);
}
int ConsoleDay(int storedDay) {
  return storedDay - kStoredDayOffset;
}

bool GetNodeFlag(ConstRecordSpan rec, int flag) {
  // A flag outside 1..19 reads as off here, and PutNodeFlag ignores it, so a bad number cannot
  // reach a neighbouring byte.
  if (!ValidFlag(flag)) return false;
  const FlagBit place = FlagPlace(flag);
  return (rec[place.byte] & place.mask) != 0;
}

void PutNodeFlag(RecordSpan rec, int flag, bool on) {
  if (!ValidFlag(flag)) return;
  const FlagBit place = FlagPlace(flag);
  if (on)
    rec[place.byte] |= place.mask;
  else
    rec[place.byte] &= static_cast<std::uint8_t>(~place.mask);
}

void PutFlags(RecordSpan rec, std::span<const FlagChange> changes) {
  // The changes are applied in order, so the last one for a flag wins. Any value but 0 sets the
  // flag.
  for (const FlagChange& c : changes) PutNodeFlag(rec, c.flag, c.value != 0);
}

namespace {

// Text is std::string for a copy or std::string_view for a view into rec. One template for both
// keeps the two forms of the record field for field the same.
template <class Text>
BasicNodeRecord<Text> Decode(ConstRecordSpan rec) {
  using namespace node_offset;
  BasicNodeRecord<Text> n;
  n.secLevel = Text(ShortStringView(rec, kSecLevel));
  n.statusCode = rec[kStatusCode];
  n.chatCode = rec[kChatCode];
  n.activityCode = rec[kActivityCode];
  n.extraCode = rec[kExtraCode];
  n.callerName = Text(ShortStringView(rec, kCallerName));
  n.callerExtra = Text(ShortStringView(rec, kCallerExtra));
  n.activityDesc = Text(ShortStringView(rec, kActivityDesc));
  n.speed = GetUint16(rec, kSpeed);
  n.stamp1 = GetStamp(rec, kStamp1);
  n.stamp2 = GetStamp(rec, kStamp2);
  n.dueOffStamp = GetStamp(rec, kDueOffStamp);
  n.chatWith = GetInt16(rec, kChatWith);
  const std::uint32_t flags = NodeFlagBits(rec);
  // Flag f goes to flags[f], so the array is indexed by the flag's own number and slot 0 is not
  // filled here.
  for (int f = 1; f <= kNodeFlagCount; ++f)
    n.flags[static_cast<std::size_t>(f)] = (flags >> (f - 1) & 1) != 0;
  n.detailNumber = GetInt16(rec, kDetailNumber);
  n.totalCalls = GetInt32(rec, kTotalCalls);
  return n;
}

}  // namespace

NodeRecord DecodeNodeRecord(ConstRecordSpan rec) {
  return Decode<std::string>(rec);
}

NodeRecordView ViewNodeRecord(ConstRecordSpan rec) {
  return Decode<std::string_view>(rec);
}

// Works on top of what rec holds, so rec should be the record as last read: the bytes between the
// fields, and those behind a shorter text, stay as they are.
void EncodeNodeRecord(const NodeRecord& n, RecordSpan rec) {
  using namespace node_offset;
  PutShortString(rec, kSecLevel, n.secLevel);
  // The four codes keep only their low byte; a code that came from decoding is 0..255 and goes
  // back unchanged.
  rec[kStatusCode] = static_cast<std::uint8_t>(n.statusCode);
  rec[kChatCode] = static_cast<std::uint8_t>(n.chatCode);
  rec[kActivityCode] = static_cast<std::uint8_t>(n.activityCode);
  rec[kExtraCode] = static_cast<std::uint8_t>(n.extraCode);
  PutShortString(rec, kCallerName, n.callerName);
  PutShortString(rec, kCallerExtra, n.callerExtra);
  PutShortString(rec, kActivityDesc, n.activityDesc);
  PutInt16(rec, kSpeed, n.speed);
  PutStamp(rec, kStamp1, n.stamp1);
  PutStamp(rec, kStamp2, n.stamp2);
  PutStamp(rec, kDueOffStamp, n.dueOffStamp);
  PutInt16(rec, kChatWith, n.chatWith);
  // Flag by flag, so the bits of the third byte above flag 19 survive; writing the three bytes
  // whole from flags would clear them.
  for (int f = 1; f <= kNodeFlagCount; ++f) PutNodeFlag(rec, f, n.flags[static_cast<std::size_t>(f)]);
  PutInt16(rec, kDetailNumber, n.detailNumber);
  PutInt32(rec, kTotalCalls, n.totalCalls);
}

SystemRecord DecodeSystemRecord(ConstRecordSpan rec) {
  using namespace system_offset;
  SystemRecord s;
  for (std::size_t i = 0; i < 4; ++i) {
    // The totals lie 4 bytes apart and the period counts 2, each in one unbroken run. The third
    // total is therefore at kTotalCount1 + 8 and the third period count at kPeriodCount1 + 4.
    s.totalCount[i] = GetInt32(rec, kTotalCount1 + 4 * i);
    // Read unsigned, so a count of 40000 does not come out as -25536.
    s.periodCount[i] = GetUint16(rec, kPeriodCount1 + 2 * i);
  }
  s.periodResetStamp = GetStamp(rec, kPeriodResetStamp);
  return s;
}

void EncodeSystemRecord(const SystemRecord& s, RecordSpan rec) {
  using namespace system_offset;
  for (std::size_t i = 0; i < 4; ++i) {
    PutInt32(rec, kTotalCount1 + 4 * i, s.totalCount[i]);
    // Only the low 16 bits are kept: a count of 65536 is stored as 0.
    PutInt16(rec, kPeriodCount1 + 2 * i, s.periodCount[i]);
  }
  PutStamp(rec, kPeriodResetStamp, s.periodResetStamp);
}

std::string_view CodeTextView(CodeTable table, int code) {
  switch (table) {
    case CodeTable::kStatus:
      return CodeText(kStatusTexts, code);
    case CodeTable::kChat:
      return CodeText(kChatTexts, code);
    case CodeTable::kActivity:
      return CodeText(kActivityTexts, code);
    case CodeTable::kExtra:
      // Leaves the switch for the return below, which also serves a table value outside the enum,
      // so every path returns a text.
      break;
  }
  return CodeText(kExtraTexts, code);
}

std::string StatusText(int code) {
  return std::string(CodeTextView(CodeTable::kStatus, code));
}
std::string ChatText(int code) {
  return std::string(CodeTextView(CodeTable::kChat, code));
}
std::string ActivityText(int code) {
  return std::string(CodeTextView(CodeTable::kActivity, code));
}
std::string ExtraText(int code) {
  return std::string(CodeTextView(CodeTable::kExtra, code));
}

std::string_view NodeFlagName(int flag) {
  // The names stand in flag order, flag 1 first. The array's size is tied to kNodeFlagCount: a
  // name too many does not compile, while one too few leaves the last flag with an empty name.
  static constexpr std::array<std::string_view, kNodeFlagCount> kNames{
      "Paged Displayed", "Printer Present", "Page allowed", "Bell Enable", "Keyboard Enable",
      "Flag 6",          "Screen Writes",   "Event Next",   "Next Down",   "Logoff Caller",
      "Paging Sysop",    "Sysop Window",    "Flag 13",      "Flag 14",     "Sysop Next",
      "Local VGA",       "No 300 Baud",     "No 1200 Baud", "No 2400 Baud"};
  if (flag < 1 || flag > kNodeFlagCount) return {};
  return kNames[static_cast<std::size_t>(flag) - 1];
}

}  // namespace mvfile
