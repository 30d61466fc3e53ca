// Where the statistics and the node detail put each value: every field from a different
// value, so that two fields swapped or a field in the wrong place shows.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "MVDISP/screens.h"
#include "common/dates.h"
#include "common/format.h"
#include "support/test_bbs.h"

namespace {

using testing_support::Caller;
using testing_support::TestBbs;
using testing_support::TestConsole;
namespace sc = platform::scan;

// A text expected at a screen position. Its length decides how many columns are compared, so
// blanks in it are checked too.
struct Cell {
  int row, col;
  std::string text;
};

// The colour is checked at the first column of each text only.
void ExpectCells(const TestConsole& tc, const std::vector<Cell>& cells, int attr) {
  for (const Cell& c : cells) {
    EXPECT_EQ(tc.Row(c.row, c.col, static_cast<int>(c.text.size())), c.text) << c.row << "," << c.col;
    EXPECT_EQ(tc.Attr(c.row, c.col), attr) << c.row << "," << c.col;
  }
}

int Day(const char* date) {
  return mvfile::StoredDay(common::DateToDay(date));
}

TEST(StatisticsView, EachCounterInItsPlace) {
  TestBbs bbs(1);
  mvfile::SystemRecord sys;
  // The screen does not keep the order of the array: after the first total come the fourth, third
  // and second, and the period counts below follow the same pattern. Different digits in each make
  // a swap visible.
  sys.totalCount = {1234567, 222222, 333333, 444444};
  sys.periodCount = {5555, 6666, 7777, 8888};
  // The second part of a stamp is seconds since midnight: 30600 here, shown as 08:30.
  sys.periodResetStamp = {Day("12-01-2026"), 8 * 3600 + 30 * 60};
  mvfile::RecordBytes rec{};
  mvfile::EncodeSystemRecord(sys, rec);
  // Record 1 is the system record; node n is in record n + 1.
  bbs.WriteRecord(1, rec);
  TestConsole tc(bbs);
  tc.vm.terminal->Extended(sc::F(2));
  tc.Run();
  ExpectCells(tc,
              {{9, 32, " 1,234,567 "},
               {10, 34, " 444,444 "},
               {11, 34, " 333,333 "},
               {12, 34, " 222,222 "},
               {16, 27, "12-01-2026"},
               {16, 41, "08:30"},
               {17, 29, "  5,555"},
               {18, 29, "  8,888"},
               {19, 29, "  7,777"},
               {20, 29, "  6,666"}},
              tc.con->colours.field);
}

TEST(NodeDetailView, EachFieldInItsPlace) {
  TestBbs bbs(2);
  mvfile::NodeRecord r = Caller("ALICE", 28800);
  r.callerExtra = "FROM PARIS";
  r.secLevel = "SYSOP";
  r.activityDesc = "Reading mail";
  // The three codes differ, and each is shown as a word from its own table: 3 as INCH, 1 as XFER,
  // 2 as SML.
  r.chatCode = 3;
  r.activityCode = 1;
  r.extraCode = 2;
  r.detailNumber = 42;
  r.totalCalls = 12345;
  r.stamp1 = {Day("12-20-2026"), 8 * 3600 + 15 * 60};
  r.stamp2 = {Day("12-21-2026"), 9 * 3600 + 45 * 60};
  bbs.WriteNode(2, r);
  TestConsole tc(bbs);
  // The cursor starts on node 1, so one step down is needed before Enter opens node 2.
  tc.vm.terminal->Extended(sc::kDown);
  tc.vm.terminal->Keys("\r");
  tc.Run();
  // Trailing blanks in the expected texts check the width of a field as well as its value.
  ExpectCells(tc,
              {{6, 9, "2  "},
               {6, 34, "LOGG"},
               {6, 57, "INCH"},
               {7, 34, "XFER "},
               {7, 57, "SML  "},
               {9, 14, "ALICE                    "},
               {9, 49, "FROM PARIS               "},
               {10, 19, "SYSOP     "},
               {10, 43, "08:15"},
               {10, 52, "12-20-2026"},
               {10, 67, "28800"},
               {11, 23, "42  "},
               {11, 43, "23:00"},
               {11, 52, "12-22-2026"},
               {13, 16, "Reading mail"},
               {14, 17, "09:45"},
               {14, 28, "12-21-2026"},
               {22, 20, "  12,345   "}},
              tc.con->colours.field);
}

// Each flag set by one bit of its number, over five passes: any two flags differ in one of
// them, so a flag shown in another's place shows. Flag 11 is cleared at the start.
TEST(NodeDetailView, EachFlagInItsPlace) {
  const struct {
    int flag, row, col;
  } places[] = {{1, 16, 20},  {2, 17, 20},  {3, 18, 20},  {4, 19, 20},  {5, 20, 20},  {7, 16, 48},
                {8, 17, 48},  {9, 18, 48},  {10, 19, 48}, {15, 20, 48}, {11, 16, 72}, {12, 17, 72},
                {13, 18, 72}, {14, 19, 72}, {16, 20, 72}, {17, 21, 20}, {18, 21, 48}, {19, 21, 72}};
  // Five bits cover the flag numbers up to 19. Flags 9 (01001) and 13 (01101), for example, differ
  // only in bit 2, so the pass for that bit tells them apart.
  for (int bit = 0; bit < 5; ++bit) {
    TestBbs bbs(1);
    mvfile::NodeRecord r = Caller("BOB");
    for (int f = 1; f <= mvfile::kNodeFlagCount; ++f) r.flags[static_cast<std::size_t>(f)] = (f >> bit) & 1;
    // Clears the flag again after the loop, which sets it in the passes for bits 0, 1 and 3.
    r.flags[mvfile::kFlagPagingSysop] = false;
    bbs.WriteNode(1, r);
    TestConsole tc(bbs);
    tc.vm.terminal->Keys("\r");
    tc.Run();
    for (const auto& p : places) {
      // The page flag is expected False in every pass. Each other number has at least one bit set,
      // so in some pass its flag is True and a swap with this one shows.
      const bool on = p.flag != mvfile::kFlagPagingSysop && ((p.flag >> bit) & 1);
      // "True " is padded to the width of "False", so a letter left over from the longer word
      // would fail.
      EXPECT_EQ(tc.Row(p.row, p.col, 5), on ? "True " : "False") << "flag " << p.flag << " bit " << bit;
    }
  }
}

// Every counter at the widest values it can hold keeps every digit: a number too wide for
// its field keeps its right edge while there is blank frame to its left, then reaches into
// the blank frame to its right, which is blank again once the number is short; the frame's
// texts around are never written over.
struct Shown {
  int col;  // where the digits start
  const char* digits;
};

struct WideCase {
  std::int32_t value;   // all four totals and the node's total calls
  Shown total1, total;  // the calls total (digits end at 41), the other three (the same)
  Shown calls;          // the node's total calls (digits end at 27)
  int period;           // the four counters since the reset (16 bits, digits end at 35)
  Shown periodText;
  int minutes;  // the detail's signed 16-bit number (from column 23)
  Shown minutesText;
};

const WideCase kWideCases[] = {
    {0, {41, "0"}, {41, "0"}, {27, "0"}, 0, {35, "0"}, 0, {23, "0"}},
    {999999, {35, "999,999"}, {35, "999,999"}, {21, "999,999"}, 32767, {30, "32,767"}, 32767, {23, "32767"}},
    {1000000,
     {33, "1,000,000"},
     {33, "1,000,000"},
     {20, "1,000,000"},
     65535,
     {30, "65,535"},
     -32768,
     {23, "-32768"}},
    {INT32_MAX,
     {32, "2,147,483,647"},
     {32, "2,147,483,647"},
     {20, "2,147,483,647"},
     65535,
     {30, "65,535"},
     32767,
     {23, "32767"}},
    {INT32_MIN,
     {32, "-2,147,483,648"},
     {32, "-2,147,483,648"},
     {20, "-2,147,483,648"},
     0,
     {35, "0"},
     -32768,
     {23, "-32768"}},
    {0, {41, "0"}, {41, "0"}, {27, "0"}, 0, {35, "0"}, 0, {23, "0"}},  // short again
};

// The blank frame a number may take on its row.
struct Room {
  int row, firstCol, lastCol;
};

// The digits where they belong in the field colour, blanks elsewhere in the room, and every
// character of the library's frame outside the room as it was.
void ExpectNumber(const TestConsole& tc, const std::string& frameRow, const Room& r, const Shown& n) {
  const auto width = static_cast<std::size_t>(r.lastCol - r.firstCol + 1);
  std::string want(width, ' ');
  want.replace(static_cast<std::size_t>(n.col - r.firstCol), std::string(n.digits).size(), n.digits);
  EXPECT_EQ(tc.Row(r.row, r.firstCol, static_cast<int>(width)), want) << r.row;
  for (int col = n.col; col < n.col + static_cast<int>(std::string(n.digits).size()); ++col)
    EXPECT_EQ(tc.Attr(r.row, col), tc.con->colours.field) << r.row << "," << col;
  const std::string shown = tc.Row(r.row);
  for (std::size_t i = 0; i < frameRow.size(); ++i) {
    const int col = static_cast<int>(i) + 1;
    if ((col < r.firstCol || col > r.lastCol) && frameRow[i] != ' ') {
      EXPECT_EQ(shown[i], frameRow[i]) << r.row << "," << col;
    }
  }
}

std::vector<std::string> FrameOf(TestConsole& tc, const char* screen) {
  std::vector<std::string> rows{""};
  EXPECT_TRUE(mvdisp::ShowLibraryScreen(*tc.con, screen));
  for (int row = 1; row <= 25; ++row) rows.push_back(tc.Row(row));
  return rows;
}

TEST(NumberFields, EveryCounterKeepsEveryDigitAndTheFrameAroundIt) {
  TestBbs bbs(1);
  TestConsole tc(bbs);
  const std::vector<std::string> stats = FrameOf(tc, "SYSSTAT");
  const std::vector<std::string> detail = FrameOf(tc, "NODEDETAIL");
  for (const WideCase& c : kWideCases) {
    SCOPED_TRACE(c.value);
    mvfile::SystemRecord sys;
    sys.totalCount = {c.value, c.value, c.value, c.value};
    sys.periodCount = {c.period, c.period, c.period, c.period};
    mvfile::RecordBytes rec{};
    mvfile::EncodeSystemRecord(sys, rec);
    bbs.WriteRecord(1, rec);
    mvfile::NodeRecord r = Caller("ALICE");
    r.totalCalls = c.value;
    r.detailNumber = c.minutes;
    bbs.WriteNode(1, r);

    tc.vm.terminal->Extended(sc::F(2));  // the statistics
    tc.vm.terminal->Keys(" ");           // read again now
    tc.Run();
    ExpectNumber(tc, stats[9], {9, 32, 48}, c.total1);
    for (int row = 10; row <= 12; ++row)
      ExpectNumber(tc, stats[static_cast<std::size_t>(row)], {row, 32, 48}, c.total);
    for (int row = 17; row <= 20; ++row)
      ExpectNumber(tc, stats[static_cast<std::size_t>(row)], {row, 29, 46}, c.periodText);

    tc.vm.terminal->Keys("\r");  // back to the node list, then the node's detail
    tc.vm.terminal->Keys("\r");
    tc.Run();
    ExpectNumber(tc, detail[22], {22, 20, 38}, c.calls);
    ExpectNumber(tc, detail[11], {11, 23, 32}, c.minutesText);
    tc.vm.terminal->Keys("\r");  // the node list again for the next case
  }
}

}  // namespace
