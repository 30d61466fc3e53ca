// The NODEINFO.DAT record codec against hand-made records.
#include "MVFILE/node_record.h"

#include <gtest/gtest.h>

#include <functional>

namespace mvfile {
namespace {

RecordBytes Zeros() {
  RecordBytes r{};
  return r;
}

// A zero length byte gives an empty string and code 0 is the first entry of each table. The
// activity and extra texts keep their trailing blank.
TEST(NodeRecord, ZeroRecordReadsAsDownWithNothingSet) {
  const RecordBytes r = Zeros();
  const NodeRecord n = DecodeNodeRecord(r);
  EXPECT_EQ(StatusText(n.statusCode), "DOWN");
  EXPECT_EQ(ChatText(n.chatCode), "AVAL");
  EXPECT_EQ(ActivityText(n.activityCode), "NONE ");
  EXPECT_EQ(ExtraText(n.extraCode), "NONE ");
  EXPECT_EQ(n.secLevel, "");
  EXPECT_EQ(n.callerName, "");
  EXPECT_EQ(n.callerExtra, "");
  EXPECT_EQ(n.activityDesc, "");
  EXPECT_EQ(n.speed, 0);
  EXPECT_EQ(n.totalCalls, 0);
  for (int f = 1; f <= kNodeFlagCount; ++f) EXPECT_FALSE(n.flags[f]) << f;
}

// One row of the table: make changes a zeroed record, check looks at what was decoded from it. The
// name becomes part of the gtest name, so it may hold only letters, digits and underscores, and
// must be unique.
struct DecodeCase {
  const char* name;
  std::function<void(RecordBytes&)> make;
  std::function<void(const NodeRecord&)> check;
};

class DecodeTable : public ::testing::TestWithParam<DecodeCase> {};

TEST_P(DecodeTable, Decodes) {
  RecordBytes r = Zeros();
  GetParam().make(r);
  GetParam().check(DecodeNodeRecord(r));
}

// Writes bytes only, never a length byte, so a case sets the length itself. from + count must stay
// within the record.
void Fill(RecordBytes& r, std::size_t from, std::size_t count, char c) {
  for (std::size_t i = 0; i < count; ++i) r[from + i] = static_cast<std::uint8_t>(c);
}

INSTANTIATE_TEST_SUITE_P(
    EdgeCases, DecodeTable,
    ::testing::Values(DecodeCase{"LengthAboveCapacityGivesWholeField",
                                 [](RecordBytes& r) {
                                   // A string field is a length byte followed by text of fixed
                                   // capacity: secLevel has 10 from byte 1, callerName 25 from
                                   // byte 16, activityDesc 50 from byte 68. A length above the
                                   // capacity is taken as the capacity.
                                   r[0] = 200;
                                   Fill(r, 1, 10, 'S');
                                   r[15] = 255;
                                   Fill(r, 16, 25, 'N');
                                   // Just one more than the capacity: taken at its word, the text
                                   // would run on into byte 118.
                                   r[67] = 51;
                                   Fill(r, 68, 50, 'D');
                                   r[118] = 'X';  // the byte after activityDesc is not part of it
                                 },
                                 [](const NodeRecord& n) {
                                   EXPECT_EQ(n.secLevel, std::string(10, 'S'));
                                   EXPECT_EQ(n.callerName, std::string(25, 'N'));
                                   EXPECT_EQ(n.activityDesc, std::string(50, 'D'));
                                 }},
                      DecodeCase{"LengthByteCutsTheText",
                                 [](RecordBytes& r) {
                                   // All 25 bytes are filled but only the first 3 count; what lies
                                   // behind the length is ignored.
                                   r[15] = 3;
                                   Fill(r, 16, 25, 'N');
                                 },
                                 [](const NodeRecord& n) { EXPECT_EQ(n.callerName, "NNN"); }},
                      DecodeCase{"SpeedAbove32767ReadsUnsigned",
                                 [](RecordBytes& r) {
                                   // Numbers are stored low byte first, so this is 0xE100. Read as
                                   // a signed 16-bit value it would be -7936.
                                   r[118] = 0x00;
                                   r[119] = 0xE1;  // 57600
                                 },
                                 [](const NodeRecord& n) { EXPECT_EQ(n.speed, 57600); }},
                      DecodeCase{"StampsAreDayAndSeconds",
                                 [](RecordBytes& r) {
                                   // A stamp takes six bytes, a 16-bit day and then 32-bit
                                   // seconds. 86400 does not fit in 16 bits, so the case also
                                   // proves that the third byte of the seconds is read.
                                   r[134] = 0x23;  // 29219 = 0x7223
                                   r[135] = 0x72;
                                   r[136] = 0x80;  // 86400 = 0x15180
                                   r[137] = 0x51;
                                   r[138] = 0x01;
                                   // With all bits set the two parts differ in sign: the day is
                                   // read unsigned, the seconds signed.
                                   r[122] = 0xFF;  // day 65535, time -1
                                   r[123] = 0xFF;
                                   Fill(r, 124, 4, '\xFF');
                                 },
                                 [](const NodeRecord& n) {
                                   EXPECT_EQ(n.dueOffStamp, (Stamp{29219, 86400}));
                                   EXPECT_EQ(n.stamp1, (Stamp{65535, -1}));
                                 }},
                      DecodeCase{"ChatWithAndDetailNumberAreSigned",
                                 [](RecordBytes& r) {
                                   r[140] = 0x05;
                                   r[141] = 0x01;
                                   // 0xFFFE, low byte first, which is -2 as a signed number.
                                   r[150] = 0xFE;
                                   r[151] = 0xFF;
                                   r[152] = 0x01;
                                   r[153] = 0x02;
                                 },
                                 [](const NodeRecord& n) {
                                   EXPECT_EQ(n.chatWith, 0x105);
                                   EXPECT_EQ(n.detailNumber, -2);
                                   EXPECT_EQ(n.totalCalls, 0x201);
                                 }},
                      DecodeCase{"FlagBitsMapToFlags",
                                 [](RecordBytes& r) {
                                   // Flags count from 1, eight to a byte from the lowest bit up:
                                   // flag 10 is bit 1 of byte 143, flag 19 bit 2 of byte 144.
                                   r[142] = 0x01 | 0x40 | 0x80;  // flags 1, 7, 8
                                   r[143] = 0x02 | 0x80;         // flags 10, 16
                                   r[144] = 0x04 | 0xF8;         // flag 19; bits 3-7 mean nothing
                                   r[145] = 0xFF;                // unused byte
                                 },
                                 [](const NodeRecord& n) {
                                   for (int f = 1; f <= kNodeFlagCount; ++f) {
                                     const bool want =
                                         f == 1 || f == 7 || f == 8 || f == 10 || f == 16 || f == 19;
                                     EXPECT_EQ(n.flags[f], want) << "flag " << f;
                                   }
                                 }},
                      DecodeCase{"BlankBytesSetFlags6And14", [](RecordBytes& r) { r = BlankRecord(); },
                                 [](const NodeRecord& n) {
                                   // A blank is 0x20, which is status code 32 and, in a flag byte,
                                   // bit 5 alone. That bit is flag 6 in the first byte and 14 in
                                   // the second; in the third it would be 22, past the last flag.
                                   EXPECT_EQ(n.statusCode, 32);
                                   for (int f = 1; f <= kNodeFlagCount; ++f)
                                     EXPECT_EQ(n.flags[f], f == 6 || f == 14) << f;
                                 }}),
    [](const auto& info) { return info.param.name; });

// A code past the end of its table comes back as a one-character string holding that byte, so an
// unknown value stays visible. The last known codes here are 8 for status, 6 for activity and 3
// for extra.
TEST(NodeRecord, CodesOutsideTheTablesKeepTheByte) {
  EXPECT_EQ(StatusText(8), "PSYS");
  EXPECT_EQ(StatusText(9), "\x09");
  EXPECT_EQ(StatusText(32), " ");
  EXPECT_EQ(ChatText(4), "\x04");
  EXPECT_EQ(ActivityText(6), "GCHAT");
  EXPECT_EQ(ActivityText(7), "\x07");
  EXPECT_EQ(ExtraText(3), "BIG ");
  EXPECT_EQ(ExtraText(255), "\xFF");
}

// The pattern leaves length bytes out of step with their fields: byte 15 is 15 * 7 + 3 = 108,
// though callerName holds 25. An unchanged round trip must keep even that byte, and the text
// behind a short length such as byte 0's 3.
TEST(NodeRecord, EncodeTouchesOnlyTheConsoleFields) {
  RecordBytes r;
  for (std::size_t i = 0; i < r.size(); ++i) r[i] = static_cast<std::uint8_t>(i * 7 + 3);
  const RecordBytes before = r;
  NodeRecord n = DecodeNodeRecord(r);
  EncodeNodeRecord(n, r);
  EXPECT_EQ(r, before) << "decoding and encoding again changes nothing";
  // Bytes that belong to no decoded field must come through an encode as they were.
  for (std::size_t i : {120u, 121u, 145u, 146u, 147u, 148u, 149u, 156u, 200u, 237u})
    EXPECT_EQ(r[i], before[i]) << i;
  // Bits 3-7 of the third flag byte are not flags and stay.
  EXPECT_EQ(r[144] & 0xF8, before[144] & 0xF8);

  // Now the field does change, so its length byte becomes 25. The text ends at byte 40, and an
  // uncut name would run over byte 41.
  n.callerName = std::string(40, 'Z');  // cut to its 25
  n.speed = 57600;
  n.dueOffStamp = {StoredDay(1), 86400};
  EncodeNodeRecord(n, r);
  EXPECT_EQ(r[15], 25);
  EXPECT_EQ(r[41], before[41]) << "callerExtra's length byte";
  EXPECT_EQ(DecodeNodeRecord(r).speed, 57600);
  EXPECT_EQ(DecodeNodeRecord(r).dueOffStamp, (Stamp{29219, 86400}));
}

// Flags 6 and 14 are on in a blank record and the others off, so the loop covers both clearing and
// setting. The XOR with the untouched copy leaves a 1 for each bit that differs.
TEST(NodeRecord, PutNodeFlagChangesOneBit) {
  for (int f = 1; f <= kNodeFlagCount; ++f) {
    RecordBytes r = BlankRecord();
    RecordBytes want = r;
    PutNodeFlag(r, f, !GetNodeFlag(r, f));
    int changedBits = 0;
    for (std::size_t i = 0; i < r.size(); ++i) changedBits += __builtin_popcount(r[i] ^ want[i]);
    EXPECT_EQ(changedBits, 1) << "flag " << f;
    EXPECT_EQ(GetNodeFlag(r, f), !GetNodeFlag(want, f));
  }
  RecordBytes r = BlankRecord();
  const RecordBytes before = r;
  // Flags run from 1 to 19; other numbers are ignored. Flag 20 would otherwise land on bit 3 of
  // byte 144, which is not the console's to change.
  PutNodeFlag(r, 0, true);
  PutNodeFlag(r, 20, true);
  EXPECT_EQ(r, before);
}

// The stored day is the console's day plus an offset of 29218, so day 1 is stored as 29219. Day
// 3550 gives 32768, one more than a signed 16-bit number holds. GetInt16 sees it as -32768, while
// GetStamp reads it unsigned and gets the right day back.
TEST(NodeRecord, DayNumbersWrapTo16Bits) {
  EXPECT_EQ(StoredDay(1), 29219);
  EXPECT_EQ(StoredDay(32767 - kStoredDayOffset), 32767);
  EXPECT_EQ(StoredDay(32768 - kStoredDayOffset), 32768);  // written as -32768, read back unsigned
  RecordBytes r = Zeros();
  PutStamp(r, node_offset::kStamp2, {StoredDay(32768 - kStoredDayOffset), 0});
  EXPECT_EQ(GetInt16(r, node_offset::kStamp2), -32768);
  EXPECT_EQ(GetStamp(r, node_offset::kStamp2).day, 32768);
  EXPECT_EQ(ConsoleDay(29219), 1);
}

// The total counts are four signed 32-bit numbers from byte 39, the period counts four unsigned
// 16-bit ones from byte 55, and the stamp starts at byte 191. The values sit near the limits of
// their types, such as 65535 for a period count.
TEST(NodeRecord, SystemRecordFields) {
  RecordBytes r = BlankRecord();
  SystemRecord s;
  s.totalCount = {1234567890, -1, 0, 7};
  s.periodCount = {65535, 1, 2, 40000};
  s.periodResetStamp = {StoredDay(17000), 3600};
  EncodeSystemRecord(s, r);
  EXPECT_EQ(DecodeSystemRecord(r), s);
  // These four bytes border the written ranges, 39 to 62 and 191 to 196. A field written too wide
  // or one byte off would overwrite one of the blanks.
  EXPECT_EQ(r[38], ' ');
  EXPECT_EQ(r[63], ' ');
  EXPECT_EQ(r[190], ' ');
  EXPECT_EQ(r[197], ' ');
  EXPECT_EQ(GetInt32(r, 39), 1234567890);
  // The fourth period count lies at 55 + 3 * 2 = 61, and 40000 comes back whole only if read
  // unsigned.
  EXPECT_EQ(GetUint16(r, 61), 40000);
}

}  // namespace
}  // namespace mvfile
