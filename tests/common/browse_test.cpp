// The file viewer on real files: opening at End, movement, line ends, tabs, binary bytes,
// long lines and a file far larger than anything it should hold.
#include "common/browse.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <fstream>

#include "common/input.h"
#include "platform/virtual.h"
#include "support/temp_dir.h"

namespace common {
namespace {

namespace scan = platform::scan;
using platform::RowText;

// The log viewer's window: rows 6-23, columns 2-78.
const BrowseWindow kLogWindow{6, 2, 23, 78, 30, 8};

// Up to 9999 lines the text is always nine characters wide, the default length of Row, so one
// comparison covers a whole line. With CR LF each line takes 11 bytes.
std::string NumberedLines(int n, const char* eol = "\r\n") {
  std::string text;
  char line[32];
  for (int i = 1; i <= n; ++i) {
    std::snprintf(line, sizeof line, "line %04d", i);
    text += line;
    text += eol;
  }
  return text;
}

// The order of the members matters: vm is built from the path of dir, and pf refers into vm, so
// each must come after the one it uses.
struct Browse : ::testing::Test {
  testing_support::TempDir dir;
  platform::VirtualMachine vm = platform::MakeVirtualMachine(dir.path());
  platform::Platform& pf = *vm.platform;

  // The keys must be queued before this call and end with one that isn't a movement key, because
  // the viewer comes back only on such a key. Every call overwrites the same VIEW.TXT.
  BrowseResult View(const std::string& bytes, const BrowseWindow& w = kLogWindow) {
    dir.Write("VIEW.TXT", bytes);
    return BrowseFile(pf, "C:\\VIEW.TXT", w);
  }
  std::string Row(int row, int length = 9) { return RowText(pf.video, row, 2, length); }
};

// The window has 18 rows, so the last page of 1000 lines starts at 1000 - 18 + 1 = 983. The
// stuffed End has to be used before the typed Escape, or the view would close on the first page.
TEST_F(Browse, StuffedEndOpensOnTheLastPage) {
  StuffKeys(pf, ExtendedKeyText(scan::kEnd));
  vm.terminal->Keys("\x1b");
  const BrowseResult r = View(NumberedLines(1000));
  EXPECT_EQ(r.error, 0);
  EXPECT_EQ(r.key, (platform::Key{27, scan::kEscape}));
  EXPECT_EQ(Row(23), "line 1000");
  EXPECT_EQ(Row(6), "line 0983");
  EXPECT_EQ(pf.video.at(6, 2).attr, 30);
  EXPECT_EQ(RowText(pf.video, 6, 1, 1), " ");  // nothing left of the window
  EXPECT_TRUE(pf.keys.Empty());
}

TEST_F(Browse, MovementKeys) {
  struct Case {
    const char* name;
    std::vector<std::uint8_t> keys;
    const char* top;  // text of the window's first row afterwards
  } cases[] = {
      {"opens at the top", {}, "line 0001"},
      {"down a line", {scan::kDown, scan::kDown}, "line 0003"},
      {"up stops at the top", {scan::kUp}, "line 0001"},
      {"page down", {scan::kPgDn}, "line 0019"},
      {"page up from the last page", {scan::kPgDn, scan::kPgDn, scan::kPgUp}, "line 0015"},
      {"end", {scan::kEnd}, "line 0033"},
      {"down stops at the last page", {scan::kEnd, scan::kDown, scan::kPgDn}, "line 0033"},
      {"end then up", {scan::kEnd, scan::kUp}, "line 0032"},
      {"page up stops at the top", {scan::kDown, scan::kPgUp}, "line 0001"},
      {"home", {scan::kEnd, scan::kHome}, "line 0001"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (std::uint8_t k : c.keys) vm.terminal->Extended(k);
    vm.terminal->Keys("q");
    // All rows share one machine, so the "q" that ends each run also keeps keys from leaking into
    // the next; each call opens at the top again.
    const BrowseResult r = View(NumberedLines(50, "\n"));
    EXPECT_EQ(r.key, (platform::Key{'q', 0}));  // any other key ends it and comes back
    EXPECT_EQ(Row(6), c.top);
  }
}

TEST_F(Browse, ShortFileFillsTheRestWithBlanks) {
  vm.terminal->Extended(scan::kEnd);
  vm.terminal->Extended(scan::kDown);
  vm.terminal->Extended(scan::F(1));
  // The "#" filling shows which cells the viewer writes: blanks below the text must come from it,
  // and column 79, just right of the window, must keep its "#".
  std::ranges::fill(pf.video.cells, platform::Cell{'#', 7});
  const BrowseResult r = View("only\r\n");
  EXPECT_EQ(r.key, (platform::Key{0, scan::F(1)}));
  EXPECT_EQ(Row(6, 6), "only  ");
  EXPECT_EQ(RowText(pf.video, 23, 2, 77), std::string(77, ' '));
  EXPECT_EQ(RowText(pf.video, 23, 79, 1), "#");
  vm.terminal->Keys("\x1b");
  // An empty file still opens and waits for a key. Row 6 held "only" from the call before, so
  // blanks there prove a redraw.
  View("");
  EXPECT_EQ(Row(6), std::string(9, ' '));
}

TEST_F(Browse, LineEndsTabsAndBinaryBytes) {
  vm.terminal->Keys("\x1b");
  // The text holds a zero byte, so its length comes from sizeof, less one for the terminator. CR
  // LF, LF and a lone CR each end a line, tab stops lie 8 columns apart, and 0x1A is shown as a
  // character and doesn't end the file.
  static constexpr char kText[] = "crlf\r\nlf\nlone cr\rtab\tx\t|\r\r\nbin \x01\x1A\xFF\x00z\n\n\rlast";
  View(std::string(kText, sizeof kText - 1));
  EXPECT_EQ(Row(6, 4), "crlf");
  EXPECT_EQ(Row(7, 3), "lf ");
  EXPECT_EQ(Row(8, 8), "lone cr ");
  EXPECT_EQ(Row(9, 17), "tab     x       |");
  EXPECT_EQ(Row(10), std::string(9, ' '));  // CR then CR LF: an empty line
  EXPECT_EQ(Row(11, 9), std::string("bin \x01\x1A\xFF\x00z", 9));
  EXPECT_EQ(Row(12), std::string(9, ' '));
  EXPECT_EQ(Row(13), std::string(9, ' '));
  EXPECT_EQ(Row(14, 5), "last ");
  EXPECT_EQ(Row(15), std::string(9, ' '));
}

TEST_F(Browse, LongLinesScrollSideways) {
  std::string longLine;
  // The letters repeat every 26 columns, so a view shifted by one step of 8 too many or too few
  // can't match.
  for (int i = 0; i < 20000; ++i) longLine += static_cast<char>('a' + i % 26);
  const std::string text = "short\r\n" + longLine + "\r\nafter\r\n";
  // The window is 77 wide; Right moves 8 columns and stops once nothing is past the edge.
  for (int i = 0; i < 3; ++i) vm.terminal->Extended(scan::kRight);
  // Three steps put column 24 at the left edge. The shift applies to all rows, so "short" with its
  // five letters is out of view and its row is blank.
  vm.terminal->Keys("\x1b");
  View(text);
  EXPECT_EQ(RowText(pf.video, 7, 2, 77), longLine.substr(24, 77));
  EXPECT_EQ(Row(6, 5), "     ");

  // One step right and two left: the second Left finds the view at column 0 and must stay there.
  vm.terminal->Extended(scan::kRight);
  vm.terminal->Extended(scan::kLeft);
  vm.terminal->Extended(scan::kLeft);
  vm.terminal->Keys("\x1b");
  View(text);
  EXPECT_EQ(Row(6, 5), "short");

  // 3000 steps would reach column 24000. At 19920 there are still 80 letters for 77 columns, so
  // one more step is taken, to 19928, where 72 letters and five blanks show.
  for (int i = 0; i < 3000; ++i) vm.terminal->Extended(scan::kRight);
  vm.terminal->Keys("\x1b");
  View(text);
  const std::string shown = RowText(pf.video, 7, 2, 77);
  EXPECT_NE(shown.find(longLine.substr(19990)), std::string::npos);  // the end of the line is in view
  EXPECT_EQ(shown.back(), ' ');
}

TEST_F(Browse, HugeFileWithoutLineEndsAndAHugeLog) {
  // 3 MB with no line end at all: one line, End and Down keep it.
  vm.terminal->Extended(scan::kEnd);
  vm.terminal->Extended(scan::kDown);
  vm.terminal->Keys("\x1b");
  View(std::string(3 << 20, 'x'));
  EXPECT_EQ(Row(6), std::string(9, 'x'));
  EXPECT_EQ(Row(7), std::string(9, ' '));

  // A 64 MB log opens at its end at once.
  {
    // The inner block closes the stream, so the whole log is written out before the viewer opens
    // it.
    std::ofstream out(dir.File("BIG.LOG"), std::ios::binary);
    const std::string chunk = NumberedLines(9999);
    for (std::size_t written = 0; written < (64u << 20); written += chunk.size()) out << chunk;
    out << "the very last line\r\n";
  }
  StuffKeys(pf, ExtendedKeyText(scan::kEnd));
  vm.terminal->Extended(scan::kUp);
  vm.terminal->Extended(scan::kEnd);
  vm.terminal->Keys("\x1b");
  // The clock starts after the file is written, so the half second covers opening, the jump to the
  // end, one line up and the jump back.
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(BrowseFile(pf, "BIG.LOG", kLogWindow).error, 0);
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  EXPECT_EQ(Row(23, 18), "the very last line");
  EXPECT_EQ(Row(22), "line 9999");
  EXPECT_LT(seconds, 0.5);
}

// A failed open must leave the screen as it was and the stuffed End in the queue, where it counts
// as one key.
TEST_F(Browse, MissingFileEndsAtOnceAndTakesNoKey) {
  StuffKeys(pf, ExtendedKeyText(scan::kEnd));
  std::ranges::fill(pf.video.cells, platform::Cell{'#', 7});
  const BrowseResult r = BrowseFile(pf, "C:\\NOPE\\ACTIVITY.001", kLogWindow);
  EXPECT_NE(r.error, 0);
  EXPECT_EQ(Row(6), std::string(9, '#'));
  EXPECT_EQ(pf.keys.Size(), 1u);
}

TEST_F(Browse, WindowIsCutToTheScreen) {
  vm.terminal->Extended(scan::kEnd);
  vm.terminal->Keys("\x1b");
  // Rows 20-40 and columns 75-120 are cut to rows 20-25 and columns 75-80, which leaves six
  // characters of each line.
  View(NumberedLines(100), BrowseWindow{20, 75, 40, 120, 7, 8});
  EXPECT_EQ(RowText(pf.video, 25, 75, 6), "line 0");
  EXPECT_EQ(RowText(pf.video, 20, 75, 6), "line 0");
  // No key is queued here, so this call must return without waiting for one; the empty Key tells
  // that none was read.
  EXPECT_EQ(View("x", BrowseWindow{30, 1, 40, 80, 7, 8}).key, (platform::Key{}));  // wholly off the screen
}

}  // namespace
}  // namespace common
