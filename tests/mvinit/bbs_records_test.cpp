// The fields taken from MAKEMORV.DAT and SECLEVEL.DAT records.
#include <gtest/gtest.h>

#include <array>

#include "MVINIT/bbs_files.h"

namespace mvinit {
namespace {

using BbsRecord = std::array<std::uint8_t, kBbsConfigRecordLength>;
using LevelRecord = std::array<std::uint8_t, kSecLevelRecordLength>;

// Writes a length byte at offset at and the characters right after it. lengthByte replaces only
// the stored length, so a record can claim more text than it holds. Nothing is checked against N
// or the field's width: at + 1 + text.size() must stay within the record.
template <std::size_t N>
void PutShortString(std::array<std::uint8_t, N>& r, std::size_t at, std::string_view text,
                    int lengthByte = -1) {
  r[at] = static_cast<std::uint8_t>(lengthByte < 0 ? text.size() : lengthByte);
  for (std::size_t i = 0; i < text.size(); ++i) r[at + 1 + i] = static_cast<std::uint8_t>(text[i]);
}

// The name fields start 16 bytes apart, a length byte and 15 characters each; bytes not written
// stay zero.
BbsRecord MakeBbsRecord(std::string_view first, std::string_view last, std::string_view dir) {
  BbsRecord r{};
  PutShortString(r, 6, first);
  PutShortString(r, 22, last);
  PutShortString(r, 231, dir);
  return r;
}

// A directory already given wins only if it holds more than blanks; the names come from the record
// in every case.
TEST(BbsConfigRecord, DirectoryOnlyWhenNotGivenOrBlank) {
  const BbsRecord r = MakeBbsRecord("Jane", "Doe", "c:\\morvane\\");
  const struct {
    bool given;
    const char* before;
    const char* after;
  } cases[] = {
      {true, "D:\\OTHER\\", "D:\\OTHER\\"},
      {false, "D:\\OTHER\\", "C:\\MORVANE\\"},
      {true, "   ", "C:\\MORVANE\\"},
      {true, "", "C:\\MORVANE\\"},
  };
  for (const auto& c : cases) {
    Settings s;
    s.bbsDirGiven = c.given;
    s.bbsDir = c.before;
    ApplyBbsConfigRecord(s, r);
    EXPECT_EQ(s.bbsDir, c.after) << c.before;
    EXPECT_EQ(s.sysopFirstName, "JANE");
    EXPECT_EQ(s.sysopLastName, "DOE");
  }
}

TEST(BbsConfigRecord, EmptyNamesKeepEarlierAndLengthsAreBounded) {
  Settings s;
  s.sysopFirstName = "OLD";
  s.sysopLastName = "NAME";
  BbsRecord r = MakeBbsRecord("", "", "c:\\bbs");
  ApplyBbsConfigRecord(s, r);
  EXPECT_EQ(s.sysopFirstName, "OLD");
  EXPECT_EQ(s.sysopLastName, "NAME");
  EXPECT_EQ(s.bbsDir, "C:\\BBS\\");

  r.fill('x');  // every length byte 120: held to the field's capacity
  ApplyBbsConfigRecord(s, r);
  EXPECT_EQ(s.sysopFirstName, std::string(15, 'X'));
  EXPECT_EQ(s.sysopLastName, std::string(15, 'X'));
  EXPECT_EQ(s.bbsDir, std::string(59, 'X') + "\\");
}

// Minutes are stored low byte first: 999 is 0x03E7, so byte 578 gets 0xE7 and byte 579 gets 0x03.
LevelRecord MakeLevel(std::string_view name, std::int16_t minutes, int lengthByte = -1) {
  LevelRecord r{};
  PutShortString(r, 0, name, lengthByte);
  r[578] = static_cast<std::uint8_t>(minutes & 0xFF);
  r[579] = static_cast<std::uint8_t>((minutes >> 8) & 0xFF);
  return r;
}

// An entry is the name in 15 columns, the minutes right-aligned in 5 and a 17-character tail, 37
// in all; an empty name gives an empty entry whatever its minutes.
TEST(SecurityLevelEntry, ThirtySevenCharacterTexts) {
  const struct {
    LevelRecord record;
    std::string entry;
  } cases[] = {
      {MakeLevel("NORMAL", 60), "NORMAL            60 Minutes per day "},
      {MakeLevel("Sysop", 999), "Sysop            999 Minutes per day "},
      {MakeLevel("A name longer than fifteen", 5), "A name longer t    5 Minutes per day "},
      {MakeLevel("", 60), ""},
      // A length byte past the name's width reads only the width's bytes.
      {MakeLevel("X", 60, 255), "X" + std::string(14, '\0') + "   60 Minutes per day "},
  };
  for (const auto& c : cases) EXPECT_EQ(SecurityLevelEntry(c.record), c.entry);
}

}  // namespace
}  // namespace mvinit
