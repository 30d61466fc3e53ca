// The screen library reader: result codes for broken libraries, the three stream methods,
// the palette, and drawing into video memory only when the whole screen decodes and fits.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>

#include "platform/virtual.h"
#include "slb/slb_bytes.h"
#include "support/temp_dir.h"

namespace {

using namespace slbtest;
using common::SlbScreen;

// Joins the characters of all cells in their stored order, row after row, so a 3x2 screen showing
// "ABC" over "DEF" gives "ABCDEF". Attributes are left out and have to be compared separately.
std::string Chars(const SlbScreen& s) {
  std::string out;
  for (const auto& c : s.cells) out.push_back(static_cast<char>(c.ch));
  return out;
}

struct LookupCase {
  const char* what;
  Bytes file;
  const char* name;
  int result;
  const char* chars;  // expected characters when drawn
};

// One library for each way a look-up can end. Code -3 covers everything that keeps a usable record
// from being found, a bad record marker included; -7, -4 and -5 concern a record that was found
// but cannot be used.
TEST(SlbLoad, ResultCodesOfLookUpAndRecord) {
  Record flagged = Small("ABCDEF");
  flagged.flag = 1;
  Record badMarker = Small("ABCDEF");
  badMarker.marker = {0xAA, 0x56};
  // Small holds 23 data bytes: a 5-byte head and two streams of 9. The record now claims 63, and
  // only the 12-byte directory entry follows it, so the claim runs past the end of the file. An
  // extra of 12 or less would still be covered by bytes of the file.
  Record longClaim = Small("ABCDEF");
  longClaim.extraLength = 40;
  Entry wrongDir{"MVMON", 0, {0xBB, 0x54}};
  // All 8001 bytes are really in the file and the claimed length is true, so the expected answer
  // is the one for size, not the one for short data.
  const Record tooBig{Bytes(common::kSlbMaxData + 1, 0)};
  // Several rows depend on how Library builds the bytes. Record index 7 has no record, so the
  // entry gets offset 0xFFFFFF00. In the marker row with two entries, the second one has the
  // wanted name but must not be reached through its bad marker. MVMONHELP shows that an entry
  // which is only the beginning of the wanted name is no match.
  const std::vector<LookupCase> cases = {
      {"lower-case name finds the entry", Library({Small("ABCDEF")}, {{"MVMON", 0}}), "mvmon", 0, "ABCDEF"},
      {"first of two equal names wins",
       Library({Small("FIRST."), Small("SECOND")}, {{"X", 1}, {"HELP", 0}, {"HELP", 1}}), "Help", 0,
       "FIRST."},
      {"name not in the directory", Library({Small("ABCDEF")}, {{"MVMON", 0}}), "MVMONHELP", -3, ""},
      {"empty name", Library({Small("ABCDEF")}, {{"", 0}}), "", -3, ""},
      {"bad directory marker", Library({Small("ABCDEF")}, {wrongDir}), "MVMON", -3, ""},
      {"bad marker after a non-matching entry",
       Library({Small("ABCDEF")}, {{"A", 0}, {"MVMON", 0, {0x55, 0xBB}}}), "MVMON", -3, ""},
      {"entry cut short at the end of the file",
       [] {
         // The file ends with the entry's 4-byte record offset, so marker and name stay whole and
         // just half of the offset is gone.
         Bytes b = Library({Small("ABCDEF")}, {{"MVMON", 0}});
         b.pop_back();  // the last two bytes of the entry
         b.pop_back();
         return b;
       }(),
       "MVMON", -3, ""},
      {"record offset past the end", Library({Small("ABCDEF")}, {{"MVMON", 7}}), "MVMON", -3, ""},
      {"bad record marker", Library({badMarker}, {{"MVMON", 0}}), "MVMON", -3, ""},
      {"record flag not 0", Library({flagged}, {{"MVMON", 0}}), "MVMON", -7, ""},
      {"short data", Library({longClaim}, {{"MVMON", 0}}), "MVMON", -4, ""},
      {"record over 8000 bytes", Library({tooBig}, {{"MVMON", 0}}), "MVMON", -5, ""},
  };
  for (const auto& c : cases) {
    // A fresh screen for each case keeps the cells of an earlier success from passing for this
    // one's.
    SlbScreen s;
    EXPECT_EQ(common::SlbLoadFromBytes(c.file, c.name, s), c.result) << c.what;
    if (c.result == 0) {
      EXPECT_EQ(Chars(s), c.chars) << c.what;
    }
  }
}

TEST(SlbLoad, RefusesAHeaderWithoutTheSignature) {
  Bytes file = Library({Small("ABCDEF")}, {{"MVMON", 0}});
  SlbScreen s;
  // Byte 17 is the closing byte of the signature; the directory offset follows it in bytes 18 to
  // 21.
  file[17] = 0x1B;
  EXPECT_EQ(common::SlbLoadFromBytes(file, "MVMON", s), -1);
  EXPECT_EQ(common::SlbLoadFromBytes(Bytes(file.begin(), file.begin() + 21), "MVMON", s), -1);
}

// A screen's data with the result and cells expected from it. attrs holds the colours after the
// palette has been applied, not the bytes of the stream; chars and attrs are looked at only when
// result is 0.
struct DecodeCase {
  const char* what;
  Bytes data;
  int result;
  const char* chars;
  std::vector<std::uint8_t> attrs;
};

TEST(SlbDecode, StreamMethodsPaletteAndBrokenCounts) {
  Bytes palette(20);
  // Values 100 to 119 cannot be mistaken for indexes 1 to 20, so an index left untranslated shows
  // up. Indexes count from 1: index 3 gives palette[2], which is 102, and index 20 gives 119.
  for (int i = 0; i < 20; ++i) palette[i] = static_cast<std::uint8_t>(100 + i);
  const Bytes attrs6 = RawFill(6, 7);
  // The good streams each come to six cells. Method 1: 80h+'x' with count 4 gives xxxx, y is a
  // literal, 80h+'z' with count 0 gives nothing, w is a literal. Method 2 opens with FF 00, then
  // a, FF 4 CD for four cells, FF 0 q for none, and b. Method 3 opens with its escape 01 02; the
  // next 01 is followed by another 01 and so is a literal, 01 02 3 k gives kkk, and 02 01 are
  // literals again.
  const std::vector<DecodeCase> cases = {
      {"raw", ScreenData(1, 1, 3, 2, Raw("abcdef"), attrs6), 0, "abcdef", {7, 7, 7, 7, 7, 7}},
      {"method 1 runs and literals",
       ScreenData(1, 1, 3, 2, Stream(1, {0x80 + 'x', 4, 'y', 0x80 + 'z', 0, 'w'}), Stream(1, {0x80 + 31, 6})),
       0,
       "xxxxyw",
       {31, 31, 31, 31, 31, 31}},
      {"method 2 one-byte escape, count 0 stands for nothing",
       ScreenData(1, 1, 3, 2, Stream(2, {0xFF, 0x00, 'a', 0xFF, 4, 0xCD, 0xFF, 0, 'q', 'b'}), attrs6),
       0,
       "a\xCD\xCD\xCD\xCD"
       "b",
       {7, 7, 7, 7, 7, 7}},
      {"method 3 two-byte escape; its first byte alone is a literal",
       ScreenData(1, 1, 3, 2, Stream(3, {0x01, 0x02, 0x01, 0x01, 0x02, 3, 'k', 0x02, 0x01}), attrs6),
       0,
       "\x01kkk\x02\x01",
       {7, 7, 7, 7, 7, 7}},
      {"palette index 3 shows palette byte 3",
       ScreenData(1, 1, 3, 2, Raw("abcdef"), Stream(0, {3, 1, 20, 3, 3, 3}), palette),
       0,
       "abcdef",
       {102, 100, 119, 102, 102, 102}},
      {"palette index 0",
       ScreenData(1, 1, 3, 2, Raw("abcdef"), Stream(0, {0, 1, 1, 1, 1, 1}), palette),
       -5,
       "",
       {}},
      {"palette index 21",
       ScreenData(1, 1, 3, 2, Raw("abcdef"), Stream(0, {21, 1, 1, 1, 1, 1}), palette),
       -5,
       "",
       {}},
      {"palette cut short", Bytes{1, 1, 3, 2, 1, 5, 5}, -5, "", {}},
      {"stream count past the record",
       [&attrs6] {
         Bytes d = ScreenData(1, 1, 3, 2, Raw("abcdef"), attrs6);
         // The attribute stream still counts 6 bytes but only 5 are left, so its count reaches
         // past the end of the data.
         d.pop_back();
         return d;
       }(),
       -5,
       "",
       {}},
      {"raw stream shorter than the screen", ScreenData(1, 1, 3, 2, Raw("abcde"), attrs6), -5, "", {}},
      {"raw stream longer than the screen", ScreenData(1, 1, 3, 2, Raw("abcdefg"), attrs6), -5, "", {}},
      {"method 1 run past the screen",
       ScreenData(1, 1, 3, 2, Stream(1, {0x80 + 'x', 200}), attrs6),
       -5,
       "",
       {}},
      {"method 1 run without its count",
       ScreenData(1, 1, 3, 2, Stream(1, {'a', 'b', 'c', 'd', 'e', 0x81}), attrs6),
       -5,
       "",
       {}},
      {"method 2 run past the screen",
       ScreenData(1, 1, 3, 2, Stream(2, {0xFF, 0, 0xFF, 255, 'x'}), attrs6),
       -5,
       "",
       {}},
      {"method 2 escape without its value",
       ScreenData(1, 1, 3, 2, Stream(2, {0xFF, 0, 'a', 0xFF, 5}), attrs6),
       -5,
       "",
       {}},
      {"method 2 without its escape code", ScreenData(1, 1, 3, 2, Stream(2, {0xFF}), attrs6), -5, "", {}},
      {"wider than the display", ScreenData(1, 1, 81, 1, RawFill(81, 'a'), RawFill(81, 7)), -5, "", {}},
      {"taller than the display", ScreenData(1, 1, 1, 26, RawFill(26, 'a'), RawFill(26, 7)), -5, "", {}},
      {"no attribute stream", ScreenData(1, 1, 3, 2, Raw("abcdef"), {}), -5, "", {}},
      {"head cut short", Bytes{1, 1, 3}, -5, "", {}},
  };
  for (const auto& c : cases) {
    SlbScreen s;
    EXPECT_EQ(common::SlbDecode(c.data, s), c.result) << c.what;
    // After a refusal only the code matters; the test makes no demand on what the screen then
    // holds.
    if (c.result != 0) continue;
    EXPECT_EQ(Chars(s), std::string(c.chars)) << c.what;
    std::vector<std::uint8_t> attrs;
    for (const auto& cell : s.cells) attrs.push_back(cell.attr);
    EXPECT_EQ(attrs, c.attrs) << c.what;
  }
}

// Rows and columns count from 1 on a display of 25 rows by 80 columns, and 0, 0 asks for the place
// stored in the screen. A refused draw has to leave video memory as it was, with no part of the
// screen drawn.
TEST(SlbDraw, DrawsAtTheStoredOrGivenPlaceAndNothingThatWouldNotFit) {
  SlbScreen s;
  ASSERT_EQ(common::SlbDecode(ScreenData(2, 5, 3, 2, Raw("abcdef"), RawFill(6, 31)), s), 0);
  platform::VideoMemory video;
  EXPECT_EQ(common::SlbDraw(video, s, 0, 0), 0);
  EXPECT_EQ(platform::RowText(video, 2, 5, 3), "abc");
  EXPECT_EQ(platform::RowText(video, 3, 5, 3), "def");
  // Cell (3, 7) is the last one of the 3x2 screen at (2, 5), and (2, 8) is the first to the right
  // of it, which must stay blank.
  EXPECT_EQ(video.at(3, 7).attr, 31);
  EXPECT_EQ(video.at(2, 8).ch, ' ');
  EXPECT_EQ(common::SlbDraw(video, s, 24, 78), 0);  // flush with the bottom-right corner
  EXPECT_EQ(platform::RowText(video, 25, 78, 3), "def");

  // A full copy to compare with after the three refusals. Two rows from row 25 would need row 26,
  // and three columns from 79 would need column 81.
  const platform::VideoMemory before = video;
  EXPECT_EQ(common::SlbDraw(video, s, 25, 1), -5);
  EXPECT_EQ(common::SlbDraw(video, s, 1, 79), -5);
  SlbScreen atZero;
  // Decoding accepts a stored row of 0; drawing is what refuses it, since passing 0, 0 leaves no
  // other row to use.
  ASSERT_EQ(common::SlbDecode(ScreenData(0, 1, 3, 2, Raw("abcdef"), RawFill(6, 31)), atZero), 0);
  EXPECT_EQ(common::SlbDraw(video, atZero, 0, 0), -5);
  EXPECT_EQ(video.cells, before.cells);
}

// SlbOpen, SlbShow and SlbClose on real files through the machine's file services.
class SlbFiles : public ::testing::Test {
 protected:
  // The machine works on the temporary directory, so a bare name given to SlbOpen means a file
  // made with Write.
  void SetUp() override { vm_ = platform::MakeVirtualMachine(dir_.path()); }
  void Write(const std::string& name, const Bytes& bytes) {
    dir_.Write(name, std::string(bytes.begin(), bytes.end()));
  }
  platform::Platform& pf() { return *vm_.platform; }

  // Declared before the machine that is built on its path, so it is destroyed after it.
  testing_support::TempDir dir_;
  platform::VirtualMachine vm_;
  common::ScreenLibrary lib_;
};

TEST_F(SlbFiles, OpenRefusesMissingShortAndForeignFiles) {
  Bytes good = Library({Small("ABCDEF")}, {{"MVMON", 0}});
  Bytes badEnd = good;
  badEnd[17] = 0;
  // The header takes 22 bytes, so 21 leave its directory offset one byte short.
  Write("SHORT.SLB", Bytes(good.begin(), good.begin() + 21));
  Write("BADEND.SLB", badEnd);
  EXPECT_EQ(common::SlbOpen(pf(), lib_, "MISSING.SLB"), -1);
  EXPECT_EQ(common::SlbOpen(pf(), lib_, "SHORT.SLB"), -1);
  EXPECT_EQ(common::SlbOpen(pf(), lib_, "BADEND.SLB"), -1);
  // A failed open must leave the library closed, which is why showing a screen then gives -1 and
  // not the -3 of a missing name.
  EXPECT_FALSE(lib_.open);
  EXPECT_EQ(common::SlbShow(pf(), lib_, 0, 0, "MVMON"), -1);
}

TEST_F(SlbFiles, ShowDrawsOnlyOnSuccessAndCloseEndsTheLibrary) {
  Record flagged = Small("GHIJKL");
  // The look-up test uses flag 1; 2 shows that another value than 0 is refused as well.
  flagged.flag = 2;
  Write("MVMON.SLB", Library({Small("ABCDEF"), flagged}, {{"MVMON", 0}, {"BROKEN", 1}}));
  // The name carries a NUL at its end and the file must still be found.
  ASSERT_EQ(common::SlbOpen(pf(), lib_, std::string("MVMON.SLB") + '\0'), 0);
  const platform::VideoMemory blank = pf().video;
  EXPECT_EQ(common::SlbShow(pf(), lib_, 0, 0, "broken"), -7);
  EXPECT_EQ(common::SlbShow(pf(), lib_, 0, 0, "NONE"), -3);
  EXPECT_EQ(pf().video.cells, blank.cells);
  // The given place, 10 and 20, overrides the stored 2 and 5.
  EXPECT_EQ(common::SlbShow(pf(), lib_, 10, 20, "mvmon"), 0);
  EXPECT_EQ(platform::RowText(pf().video, 10, 20, 3), "ABC");
  EXPECT_EQ(platform::RowText(pf().video, 11, 20, 3), "DEF");
  EXPECT_EQ(common::SlbClose(pf(), lib_), 0);
  EXPECT_EQ(common::SlbShow(pf(), lib_, 0, 0, "MVMON"), -1);
}

// The file is read through a window: a directory longer than it, a record claiming more
// bytes than it has and a file cut inside its directory give what the same bytes give from
// memory.
TEST_F(SlbFiles, ShowReadsPastItsReadWindowAsFromMemory) {
  Record claimsMore = Small("UVWXYZ");
  // Unlike in the look-up test, the long directory follows, so the 40 bytes claimed too many do
  // exist in the file and are taken from the entries.
  claimsMore.extraLength = 40;
  std::vector<Entry> entries;
  // Entries take 14 to 16 bytes each, 7 plus the name, so 700 of them come to about 11,000 bytes,
  // well over the 8192 asserted below.
  for (int i = 0; i < 700; ++i) entries.push_back({"SCREEN" + std::to_string(i), 0});
  entries.push_back({"LONGER", 1});
  entries.push_back({"LAST", 0});
  const Bytes whole = Library({Small("ABCDEF"), claimsMore}, entries);
  ASSERT_GT(whole.size(), 8192u);
  // The entry for LAST is 11 bytes long. Without the final 6 it keeps its marker, its length and
  // "LA", and loses the rest of the name and the offset.
  const Bytes cut(whole.begin(), whole.end() - 6);
  for (const Bytes* file : {&whole, &cut}) {
    Write("BIG.SLB", *file);
    ASSERT_EQ(common::SlbOpen(pf(), lib_, "BIG.SLB"), 0);
    // Names at the start and at the end of the directory, the overlong record, and one that is
    // absent and so sends the search through all the entries.
    for (const char* name : {"LAST", "SCREEN699", "SCREEN0", "LONGER", "MISSING"}) {
      SCOPED_TRACE(std::string(name) + (file == &cut ? " cut" : " whole"));
      common::SlbScreen fromMemory;
      EXPECT_EQ(common::SlbShow(pf(), lib_, 0, 0, name), common::SlbLoadFromBytes(*file, name, fromMemory));
    }
    common::SlbClose(pf(), lib_);
  }
  // BIG.SLB still holds the cut bytes, written in the last round of the loop.
  ASSERT_EQ(common::SlbOpen(pf(), lib_, "BIG.SLB"), 0);
  EXPECT_EQ(common::SlbShow(pf(), lib_, 0, 0, "SCREEN699"), 0);
  EXPECT_EQ(common::SlbShow(pf(), lib_, 0, 0, "LAST"), -3);  // its entry is cut
  EXPECT_EQ(platform::RowText(pf().video, 2, 5, 3), "ABC");
  common::SlbClose(pf(), lib_);
}

// A library kept in memory follows its file: rewritten, replaced, touched, removed and
// restored, too big to keep.
TEST_F(SlbFiles, ShowFileFollowsTheFileItKeeps) {
  // The one copy goes through all the steps below, so each show starts from what the one before it
  // left there.
  common::SlbCopy copy;
  auto show = [&] { return common::SlbShowFile(pf(), copy, "MVMON.SLB", 0, 0, "MVMON"); };
  auto shown = [&] {
    return platform::RowText(pf().video, 2, 5, 3) + platform::RowText(pf().video, 3, 5, 3);
  };
  const std::string file = dir_.path() + "/MVMON.SLB";
  Write("MVMON.SLB", Library({Small("ABCDEF")}, {{"MVMON", 0}}));
  ASSERT_EQ(show(), 0);
  EXPECT_EQ(shown(), "ABCDEF");

  // The unused second record adds 30 bytes, taking the file from 64 to 94.
  Write("MVMON.SLB", Library({Small("GHIJKL"), Small("UNUSED")}, {{"MVMON", 0}}));
  ASSERT_EQ(show(), 0);
  EXPECT_EQ(shown(), "GHIJKL") << "rewritten to another size";

  Write("NEW.SLB", Library({Small("MNOPQR"), Small("UNUSED")}, {{"MVMON", 0}}));
  // The new file also has 94 bytes, so its size cannot give the change away.
  std::filesystem::rename(dir_.path() + "/NEW.SLB", file);
  ASSERT_EQ(show(), 0);
  EXPECT_EQ(shown(), "MNOPQR") << "replaced by a file of the same size";

  const auto when = std::filesystem::last_write_time(file);
  Write("MVMON.SLB", Library({Small("STUVWX"), Small("UNUSED")}, {{"MVMON", 0}}));
  // Size and name stay the same here. The time is moved on by an hour because two quick writes
  // could otherwise carry the same time stamp.
  std::filesystem::last_write_time(file, when + std::chrono::hours(1));
  ASSERT_EQ(show(), 0);
  EXPECT_EQ(shown(), "STUVWX") << "rewritten in place, same size";

  std::filesystem::remove(file);
  // The screen shown last must stay, and the kept copy must not be drawn in place of the missing
  // file.
  const platform::VideoMemory before = pf().video;
  EXPECT_EQ(show(), -1);
  EXPECT_EQ(pf().video.cells, before.cells);
  // Forty bytes are more than a header needs, so the refusal comes from the contents and not from
  // the length.
  Write("MVMON.SLB", Bytes(40, 'x'));
  EXPECT_EQ(show(), -1) << "not a library";

  // No entry points to the second record; it only makes the file more than 1 MiB long. The screen
  // must still be shown, with nothing kept in copy.
  Write("MVMON.SLB", Library({Small("ABCDEF"), Record{Bytes((1 << 20) + 1, 0)}}, {{"MVMON", 0}}));
  ASSERT_EQ(show(), 0);
  EXPECT_EQ(shown(), "ABCDEF") << "too big to keep";
  EXPECT_TRUE(copy.bytes.empty());
}

}  // namespace
