// The screens of the built libraries: every screen the programs ask for is there, fits the
// display, leaves the key-bar row free, keeps every place where a live value is written
// blank, has a label beside each value and its hints where a click acts as their key.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "common/slb.h"
#include "platform/virtual.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// Reads a built library whole, and Render draws one of its screens into a video memory that the
// tests compare with tables of places, labels and hints. Screens lists what is checked, and the
// place tables serve both the blank check and the label check, so a moved value is changed in one
// spot. Only the last test goes through the platform's file services. A library that cannot be
// opened gives no bytes, which shows up as a failed Render.
Bytes ReadLibrary(const std::string& name) {
  std::ifstream in(std::string(MV_BUILD_DIR) + "/" + name, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), {});
}

// Rows and columns count from 1, as RowText takes them.
struct Place {
  int row, col, width;
};

// Where the periodic work writes on every console view: the date, the indicator, the clock.
const std::vector<Place> kClockRow = {{2, 3, 10}, {2, 60, 7}, {2, 70, 8}};

// Both ends are included: Rows(17, 20, 29, 7) gives four places.
std::vector<Place> Rows(int first, int last, int col, int width) {
  std::vector<Place> p;
  for (int r = first; r <= last; ++r) p.push_back({r, col, width});
  return p;
}

std::vector<Place> Join(std::initializer_list<std::vector<Place>> parts) {
  std::vector<Place> all;
  for (const auto& p : parts) all.insert(all.end(), p.begin(), p.end());
  return all;
}

// Node list columns on each of rows 6-21.
std::vector<Place> NodeListPlaces() {
  // The nine columns fill 2 to 79 with one cell between neighbours: 2 to 4, then 6 to 9, and the
  // last from 70 to 79. Widening one means moving those to its right.
  std::vector<Place> p;
  for (int r = 6; r <= 21; ++r) {
    for (auto [c, w] : std::vector<std::pair<int, int>>{
             {2, 3}, {6, 4}, {11, 4}, {16, 3}, {20, 5}, {26, 5}, {32, 19}, {52, 17}, {70, 10}}) {
      p.push_back({r, c, w});
    }
  }
  return p;
}

const std::vector<Place> kStatsPlaces =
    Join({{{9, 32, 11}, {16, 27, 10}, {16, 41, 5}}, Rows(10, 12, 34, 9), Rows(17, 20, 29, 7)});

const std::vector<Place> kDetailPlaces = Join({{{6, 9, 3},
                                                {6, 34, 4},
                                                {6, 57, 4},
                                                {7, 34, 5},
                                                {7, 57, 5},
                                                {9, 14, 25},
                                                {9, 49, 25},
                                                {10, 19, 10},
                                                {10, 43, 5},
                                                {10, 52, 10},
                                                {10, 67, 5},
                                                {11, 23, 4},
                                                {11, 43, 5},
                                                {11, 52, 10},
                                                {13, 16, 50},
                                                {14, 17, 5},
                                                {14, 28, 10},
                                                {22, 20, 11}},
                                               Rows(16, 21, 20, 5),
                                               Rows(16, 21, 48, 5),
                                               Rows(16, 21, 72, 5)});  // the 18 flags shown

// Kept apart from kDetailPlaces because these must be blank in the stored screen but are not asked
// to have a label on their left.
const std::vector<Place> kDetailButtons = {{5, 4, 6}, {5, 11, 10}, {5, 22, 6}};

const std::vector<Place> kConfigPlaces =
    Join({{{5, 32, 43}, {6, 32, 43}, {11, 71, 5}, {18, 30, 10}, {19, 30, 10}, {21, 30, 45}, {22, 30, 45}},
          Rows(8, 11, 30, 9),
          Rows(8, 10, 71, 6),
          Rows(13, 16, 30, 10),
          Rows(16, 19, 59, 3),
          Rows(16, 19, 68, 3)});

struct ScreenCheck {
  const char* library;
  const char* name;
  int keyBarRow;  // 0: none
  std::vector<Place> blank;
};

// Tests below take entries by position, [0] as MVMON and [10] as CONFIG, so new screens belong at
// the end.
const std::vector<ScreenCheck>& Screens() {
  static const std::vector<ScreenCheck> screens = {
      {"MVMON.SLB", "MVMON", 24, Join({kClockRow, NodeListPlaces()})},
      {"MVMON.SLB", "MVMONHELP", 24, kClockRow},
      {"MVMON.SLB", "SYSSTAT", 24, Join({kClockRow, kStatsPlaces})},
      {"MVMON.SLB", "SYSHELP", 24, kClockRow},
      {"MVMON.SLB", "NODEDETAIL", 25, Join({kClockRow, kDetailPlaces, kDetailButtons})},
      {"MVMON.SLB", "NODETAILHELP", 25, kClockRow},
      {"MVMON.SLB", "CHAT", 25,
       Join({kClockRow, Rows(6, 20, 2, 77), Rows(22, 23, 2, 75), {{4, 4, 18}, {4, 70, 8}}})},
      {"MVMON.SLB", "CHATHELP", 25, kClockRow},
      {"MVMON.SLB", "COPYRIGHT", 0, {{11, 43, 4}}},
      {"MVMON.SLB", "ACTIVITY", 0, Rows(6, 23, 2, 77)},
      {"MVMON.SLB", "CONFIG", 25, kConfigPlaces},
      {"MVFRONT.SLB", "MVFRONT", 0, {}},
      {"MVMON.SLB", "CONFIGHELP", 25, {}},
      {"MVMON.SLB", "MVMONCODES", 24, kClockRow},
      {"MVMON.SLB", "NODETAILCODES", 25, kClockRow},
  };
  return screens;
}

// Draws a screen at its stored place over a screen of marks, so a cell it does not cover shows.
bool Render(const ScreenCheck& s, platform::VideoMemory& video) {
  // The mark is not a space, so a value place or key-bar row the screen fails to cover is caught
  // by the blank check too.
  for (auto& c : video.cells) c = {0xFE, 0};
  common::SlbScreen screen;
  const Bytes lib = ReadLibrary(s.library);
  return common::SlbLoadFromBytes(lib, s.name, screen) == common::kSlbOk &&
         common::SlbDraw(video, screen, 0, 0) == common::kSlbOk;
}

TEST(Screens, EveryScreenFitsAndLeavesItsKeyBarRowAndValuePlacesBlank) {
  for (const auto& s : Screens()) {
    SCOPED_TRACE(s.name);
    platform::VideoMemory video;
    ASSERT_TRUE(Render(s, video)) << "missing or does not fit";
    if (s.keyBarRow != 0) {
      EXPECT_EQ(platform::RowText(video, s.keyBarRow), std::string(80, ' '));
    }
    for (const auto& p : s.blank) {
      EXPECT_EQ(platform::RowText(video, p.row, p.col, p.width), std::string(p.width, ' '))
          << "row " << p.row << ", column " << p.col;
    }
  }
}

// Every console view and its help screen is a whole screen whose row 1 carries the frame
// line where the event text and the down state are written, so overwriting it blends.
TEST(Screens, ViewsCoverTheDisplayWithTheFrameLineUnderTheRowOneTexts) {
  for (const auto& s : Screens()) {
    // CONFIG has a key bar but is left out of this rule; its help screen is not.
    if (s.keyBarRow == 0 || std::string(s.name) == "CONFIG") continue;
    SCOPED_TRACE(s.name);
    platform::VideoMemory video;
    ASSERT_TRUE(Render(s, video));
    for (const auto& c : video.cells) ASSERT_NE(c.ch, 0xFE) << "a cell the screen does not cover";
    // \xC4 is the horizontal line of code page 437, expected in columns 3 to 36.
    EXPECT_EQ(platform::RowText(video, 1, 3, 34), std::string(34, '\xC4'));
  }
}

// Looks for any ASCII letter in the reach cells before the place, never left of column 2. For
// column 49 and a reach of 26 that is columns 23 to 48. A place in column 2 has nothing to search
// and gives false.
bool HasLabelBefore(const platform::VideoMemory& video, const Place& p, int reach) {
  for (int c = std::max(2, p.col - reach); c < p.col; ++c) {
    const auto ch = video.at(p.row, c).ch;
    if ((ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z')) return true;
  }
  return false;
}

TEST(Screens, EveryValueHasALabelBesideIt) {
  for (const auto& s : Screens()) {
    const std::string name = s.name;
    if (name != "SYSSTAT" && name != "NODEDETAIL" && name != "CONFIG") continue;
    SCOPED_TRACE(name);
    platform::VideoMemory video;
    ASSERT_TRUE(Render(s, video));
    // The tables are used instead of s.blank, which also holds the clock row and the buttons.
    const auto& places = name == "SYSSTAT"      ? kStatsPlaces
                         : name == "NODEDETAIL" ? kDetailPlaces
                                                : kConfigPlaces;
    for (const auto& p : places) {
      EXPECT_TRUE(HasLabelBefore(video, p, 26)) << "no label left of row " << p.row << ", column " << p.col;
    }
  }
  platform::VideoMemory video;
  // Node list values have their labels above them, so the head on row 5 is checked at the first
  // cell of each column.
  ASSERT_TRUE(Render(Screens()[0], video));
  for (int c : {2, 6, 11, 16, 20, 26, 32, 52, 70})
    EXPECT_NE(video.at(5, c).ch, ' ') << "column head at " << c;
}

// Each configuration value has its item letter on its row, "X)" left of the value.
TEST(Screens, ConfigurationLabelsCarryTheItemLetters) {
  const std::map<char, Place> items = {
      {'A', {5, 32, 0}},  {'B', {6, 32, 0}},  {'C', {8, 30, 0}},  {'D', {9, 30, 0}},  {'E', {10, 30, 0}},
      {'F', {11, 30, 0}}, {'G', {8, 71, 0}},  {'H', {9, 71, 0}},  {'I', {10, 71, 0}}, {'J', {11, 71, 0}},
      {'K', {13, 30, 0}}, {'L', {14, 30, 0}}, {'M', {15, 30, 0}}, {'N', {16, 30, 0}}, {'O', {18, 30, 0}},
      {'P', {19, 30, 0}}, {'Q', {21, 30, 0}}, {'R', {22, 30, 0}}, {'S', {16, 59, 0}}};
  platform::VideoMemory video;
  ASSERT_TRUE(Render(Screens()[10], video));
  for (const auto& [letter, p] : items) {
    std::string before;
    // Searches up to 40 cells left of the value: columns 1 to 31 for A at column 32, 31 to 70 for
    // G at column 71. S starts on row 16 and may climb to row 13; the other letters must be on
    // their own row.
    for (int r = p.row; r >= std::max(1, p.row - 3) && before.empty(); --r) {
      const std::string text = platform::RowText(video, r, std::max(1, p.col - 40), std::min(40, p.col - 1));
      if (text.find(std::string(1, letter) + ")") != std::string::npos) before = text;
      if (letter != 'S') break;  // only the toggle block has its letter in a heading above
    }
    EXPECT_FALSE(before.empty()) << "item " << letter;
  }
}

struct Hint {
  const char* screen;
  int row, col;
  std::string text;
};

TEST(Screens, NavigationHintsStandWhereAClickActsAsTheirKey) {
  // Code page 437 has its up and down arrows at these bytes, one cell each, so a hint's length is
  // also its width on screen.
  const std::string up = "\x18", down = "\x19";
  const std::vector<Hint> hints = {
      {"MVMON", 23, 3, "[Enter]"},      {"MVMON", 23, 33, up},
      {"MVMON", 23, 35, down},          {"MVMON", 23, 37, "PgUp"},
      {"MVMON", 23, 42, "PgDn"},        {"MVMON", 23, 47, "Home"},
      {"MVMON", 23, 52, "End"},         {"NODEDETAIL", 24, 3, "[Enter]"},
      {"NODEDETAIL", 24, 41, up},       {"NODEDETAIL", 24, 43, down},
      {"NODEDETAIL", 24, 45, "PgUp"},   {"NODEDETAIL", 24, 50, "PgDn"},
      {"NODEDETAIL", 24, 55, "Home"},   {"NODEDETAIL", 24, 60, "End"},
      {"CHAT", 24, 21, "[PgUp]"},       {"CHAT", 24, 28, "[PgDn]"},
      {"CHAT", 24, 35, "[" + up + "]"}, {"CHAT", 24, 39, "[" + down + "]"},
      {"CHAT", 24, 43, "[Home]"},       {"CHAT", 24, 50, "[End]"},
  };
  std::map<std::string, platform::VideoMemory> shown;
  // Screens are kept by name alone, without the library, so names must stay unique across both
  // libraries.
  for (const auto& s : Screens()) ASSERT_TRUE(Render(s, shown[s.name])) << s.name;
  for (const auto& h : hints) {
    EXPECT_EQ(platform::RowText(shown[h.screen], h.row, h.col, static_cast<int>(h.text.size())), h.text)
        << h.screen << " row " << h.row << ", column " << h.col;
  }
}

TEST(Screens, ShownThroughTheFileServices) {
  platform::VirtualMachine vm = platform::MakeVirtualMachine(MV_BUILD_DIR);
  platform::Platform& pf = *vm.platform;
  common::ScreenLibrary lib;
  // The added '\0' becomes part of the name, since a std::string does not count its own
  // terminator.
  ASSERT_EQ(common::SlbOpen(pf, lib, std::string("MVFRONT.SLB") + '\0'), 0);
  // The name is in lower case on purpose for the lookup: the table above has the same screen as
  // MVFRONT, and both spellings must find it.
  EXPECT_EQ(common::SlbShow(pf, lib, 0, 0, "mvfront"), 0);
  EXPECT_EQ(common::SlbClose(pf, lib), 0);
  // A return of 0 alone would not prove that anything was drawn, so a middle row must hold some
  // text.
  EXPECT_NE(platform::RowText(pf.video, 12), std::string(80, ' '));
}

}  // namespace
