// slbmake, the library builder, run as the build runs it: sources in, a library out, read
// back through the reader cell for cell; and the sources it must refuse.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "common/slb.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

// Runs the real slbmake through the shell in a temporary directory. A test writes its sources with
// Source, passes the paths to Run, and then reads OUT.SLB back with Library or looks in messages_
// for the complaint. Each Run replaces the messages of the one before.
class Slbmake : public ::testing::Test {
 protected:
  std::string Source(const std::string& name, const std::string& text) {
    dir_.Write(name, text);
    return dir_.File(name);
  }
  // Runs slbmake; its exit status, with its messages in messages_.
  int Run(const std::vector<std::string>& sources) {
    // Paths go into the shell line unquoted, so source names must be free of blanks and characters
    // special to the shell.
    std::string cmd = std::string(MV_BUILD_DIR) + "/slbmake -o " + (dir_.File("OUT.SLB"));
    for (const auto& s : sources) cmd += " " + s;
    cmd += " 2>" + (dir_.File("messages"));
    const int status = std::system(cmd.c_str());
    std::ifstream in(dir_.File("messages"));
    std::ostringstream m;
    m << in.rdbuf();
    messages_ = m.str();
    // std::system returns a wait status, not the exit code itself, which has to be taken out of
    // it.
    return WEXITSTATUS(status);
  }
  Bytes Library() {
    std::ifstream in(dir_.File("OUT.SLB"), std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
  }

  testing_support::TempDir dir_;
  std::string messages_;
};

// The methods of the character and attribute streams of the record at offset.
std::pair<int, int> Methods(const Bytes& lib, std::size_t record) {
  const std::size_t data = record + common::kSlbRecordHeadSize;
  // The palette lies between the head and the first stream, and only when byte 4 of the head is
  // not 0.
  std::size_t chars = data + common::kSlbScreenHeadSize + (lib[data + 4] != 0 ? common::kSlbPaletteSize : 0);
  // A stream is a method byte, a 2-byte count with the low byte first, and the body. With a count
  // of 6 the next stream begins 9 bytes on.
  const std::size_t attrs = chars + 3 + (lib[chars + 1] | lib[chars + 2] << 8);
  return {lib[chars], lib[attrs]};
}

// Finds the record offset of an entry, counted from 0, by walking the directory from its start.
// Entries vary in length: 2 marker bytes, a length byte, the name and a 4-byte offset, so the step
// over "BOX" is 10 bytes. The entry must exist, as nothing here checks for the end.
std::size_t RecordOffset(const Bytes& lib, std::size_t entry) {
  // The top byte is widened before its shift, because 80h or more shifted by 24 would not fit an
  // int.
  std::size_t pos = lib[18] | lib[19] << 8 | lib[20] << 16 | static_cast<std::size_t>(lib[21]) << 24;
  for (; entry > 0; --entry) pos += 3 + lib[pos + 2] + 4;
  const std::size_t at = pos + 3 + lib[pos + 2];
  return lib[at] | lib[at + 1] << 8 | lib[at + 2] << 16 | static_cast<std::size_t>(lib[at + 3]) << 24;
}

// Three layers of colour: attr everywhere, fill over it, map letters on top. The fill gives row,
// column, width, height and attribute, so it covers columns 2 to 9 of row 2. A "." in the map, and
// whatever the short map does not reach, keeps the colour below.
constexpr const char* kFramed = R"(# a framed box with a coloured title
screen Box
place 3 10
attr 31
key T 30
key v 0x4F
fill 2 2 8 1 112
art
╔════════╗
║ Title  ║
╟────────╢
║ ░▒▓█ ∙ ║
╚════════╝
end
map
..TTTTT
.
...vvvv
end
)";

// The second line of art is two characters short of the first, and the fill colours only the first
// four cells, leaving two attributes for the palette.
constexpr const char* kPaletted = R"(screen pal
palette
attr 159
fill 1 1 4 1 7
art
abcdef
ghij
end
)";

TEST_F(Slbmake, RoundTripThroughTheReaderWithBothPackingMethods) {
  ASSERT_EQ(Run({Source("box.scr", kFramed), Source("pal.scr", kPaletted),
                 Source("blank.scr", "screen BLANK\nsize 80 25\nart\n\nend\n")}),
            0)
      << messages_;
  const Bytes lib = Library();

  common::SlbScreen box;
  ASSERT_EQ(common::SlbLoadFromBytes(lib, "BOX", box), 0);
  EXPECT_EQ((std::vector<int>{box.row, box.col, box.width, box.height}), (std::vector<int>{3, 10, 10, 5}));
  // Takes row and column from 1, as the source format does: at(3, 5) in the box of width 10 is
  // cell 24.
  auto at = [&box](int r, int c) { return box.cells[(r - 1) * box.width + (c - 1)]; };
  // The source is UTF-8 and the library holds CP437 codes, one byte for each cell.
  EXPECT_EQ(at(1, 1).ch, 0xC9);
  EXPECT_EQ(at(1, 2).ch, 0xCD);
  EXPECT_EQ(at(3, 1).ch, 0xC7);
  EXPECT_EQ(at(4, 3).ch, 0xB0);
  EXPECT_EQ(at(4, 6).ch, 0xDB);
  EXPECT_EQ(at(4, 8).ch, 0xF9);
  EXPECT_EQ(at(2, 3).ch, 'T');
  EXPECT_EQ(at(2, 1).attr, 31);   // fill starts at column 2
  EXPECT_EQ(at(2, 2).attr, 112);  // fill
  EXPECT_EQ(at(1, 3).attr, 30);   // map over the default
  EXPECT_EQ(at(2, 3).attr, 112);  // the map's "." leaves the fill
  EXPECT_EQ(at(3, 5).attr, 0x4F);
  EXPECT_EQ(at(5, 10).attr, 31);

  common::SlbScreen pal;
  ASSERT_EQ(common::SlbLoadFromBytes(lib, "PAL", pal), 0);
  EXPECT_EQ(pal.width, 6);
  EXPECT_EQ(pal.cells[3].attr, 7);
  EXPECT_EQ(pal.cells[4].attr, 159);
  EXPECT_EQ(pal.cells[10].ch, ' ');                                          // the short line is padded
  EXPECT_EQ(lib[RecordOffset(lib, 1) + common::kSlbRecordHeadSize + 4], 1);  // palette stored

  // One count byte reaches 255 at most, so 2000 equal cells need at least 8 runs.
  common::SlbScreen blank;  // runs longer than a count byte holds
  ASSERT_EQ(common::SlbLoadFromBytes(lib, "BLANK", blank), 0);
  ASSERT_EQ(blank.cells.size(), 2000u);
  for (const auto& c : blank.cells) ASSERT_EQ(c, (platform::Cell{' ', 31}));

  // Box characters pack best with method 2, attributes below 80h with method 1.
  EXPECT_EQ(Methods(lib, RecordOffset(lib, 0)), (std::pair<int, int>{2, 1}));
}

// A palette of all twenty attributes: the first and the last index read back as theirs.
TEST_F(Slbmake, AFullPaletteReadsBackToItsLastAttribute) {
  // Twenty cells in one row, each given its own attribute from 200 to 219 by a fill of one cell.
  std::string text = "screen full\npalette\nart\n" + std::string(20, 'x') + "\nend\n";
  for (int i = 0; i < 20; ++i)
    text += "fill 1 " + std::to_string(i + 1) + " 1 1 " + std::to_string(200 + i) + "\n";
  ASSERT_EQ(Run({Source("full.scr", text)}), 0) << messages_;
  const Bytes lib = Library();
  // Without this check the colours could read back correctly with no palette in use at all.
  ASSERT_EQ(lib[RecordOffset(lib, 0) + common::kSlbRecordHeadSize + 4], 1);  // palette stored
  common::SlbScreen full;
  ASSERT_EQ(common::SlbLoadFromBytes(lib, "FULL", full), 0);
  ASSERT_EQ(full.cells.size(), 20u);
  for (int i = 0; i < 20; ++i) EXPECT_EQ(full.cells[static_cast<std::size_t>(i)].attr, 200 + i) << i;
}

TEST_F(Slbmake, RefusesBrokenSourcesWithTheFileAndLine) {
  struct Case {
    const char* what;
    std::string text;
    const char* message;
  };
  // Line numbers in the messages count from 1 and include the "screen" line. Columns count
  // characters, not bytes, so the euro sign after x is at column 2. Two rows placed at row 25
  // would need row 26, and 21 fills give one attribute more than a palette holds.
  const std::vector<Case> cases = {
      {"no name", "art\nx\nend\n", "no \"screen\" line"},
      {"unended art", "screen A\nart\nxx\n", "without its \"end\""},
      {"character outside CP437", "screen A\nart\nx€\nend\n", "t.scr:3: character at column 2"},
      {"does not fit", "screen A\nplace 25 1\nart\nx\ny\nend\n", "does not fit"},
      {"map letter without a key", "screen A\nart\nxy\nend\nmap\n.Q\nend\n", "t.scr:6: map letter"},
      {"attribute out of range", "screen A\nattr 256\nart\nx\nend\n", "t.scr:2: expected a number"},
      {"unknown directive", "screen A\ncolour 3\nart\nx\nend\n", "unknown directive"},
      {"palette overflow",
       [] {
         std::string s = "screen A\npalette\nart\n" + std::string(21, 'x') + "\nend\n";
         for (int i = 0; i < 21; ++i)
           s += "fill 1 " + std::to_string(i + 1) + " 1 1 " + std::to_string(i) + "\n";
         return s;
       }(),
       "more than 20 attributes"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Run({Source("t.scr", c.text)}), 1) << c.what;
    EXPECT_NE(messages_.find(c.message), std::string::npos) << c.what << ": " << messages_;
    // A refused source must leave no library behind. This works because no run in this test
    // succeeds, so OUT.SLB was never there.
    EXPECT_FALSE(fs::exists(dir_.File("OUT.SLB"))) << c.what;
  }
  // The names differ only in case, which makes them the same screen.
  EXPECT_EQ(Run({Source("a.scr", "screen A\nart\nx\nend\n"), Source("b.scr", "screen a\nart\ny\nend\n")}), 1);
  EXPECT_NE(messages_.find("two screens"), std::string::npos) << messages_;
}

}  // namespace
