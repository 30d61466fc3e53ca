#include "MVCURSOR/regions.h"

#include "console/console.h"
#include "platform/keyboard.h"

namespace mvcursor {
namespace {

namespace sc = platform::scan;

// Ten slots of eight columns fill columns 1 to 80; slot 3, for example, covers 17 to 24.
void AddKeyBar(std::vector<Region>& r, int row) {
  for (int k = 1; k <= 10; ++k) r.push_back({row, 8 * k - 7, row, 8 * k});
}

void AddCells(std::vector<Region>& r, int row, std::initializer_list<std::pair<int, int>> spans) {
  for (const auto& [from, to] : spans) r.push_back({row, from, row, to});
}

// Keys of the regions after the key-bar slots (or after the list rows in the node list).
constexpr std::uint8_t kEnter = 13;
struct KeyOf {
  std::uint8_t scan, ascii;
};
constexpr KeyOf kNodeListHints[] = {{0, kEnter},    {sc::kUp, 0},   {sc::kDown, 0}, {sc::kPgUp, 0},
                                    {sc::kPgDn, 0}, {sc::kHome, 0}, {sc::kEnd, 0}};
constexpr KeyOf kDetailButtons[] = {{sc::kDown, 0}, {sc::kUp, 0},   {0, kEnter},    {0, kEnter},
                                    {sc::kUp, 0},   {sc::kDown, 0}, {sc::kPgUp, 0}, {sc::kPgDn, 0},
                                    {sc::kHome, 0}, {sc::kEnd, 0}};
constexpr KeyOf kChatHints[] = {{sc::kPgUp, 0}, {sc::kPgDn, 0}, {sc::kUp, 0},
                                {sc::kDown, 0}, {sc::kHome, 0}, {sc::kEnd, 0}};

RegionResult FunctionKey(int slot) {
  return {sc::F(slot), 0, 0};
}

template <std::size_t N>
RegionResult FromTable(const KeyOf (&table)[N], int index) {
  // A click that hit nothing is region 0, which arrives here as a negative index and gives the
  // empty result.
  if (index < 0 || index >= static_cast<int>(N)) return {};
  return {table[index].scan, table[index].ascii, 0};
}

}  // namespace

// The rows below the list or the chat lines move down with a taller frame; the list's rows
// reach its right border.
std::vector<Region> RegionsFor(int viewMode, const console::Frame& f) {
  std::vector<Region> r;
  const int down = f.Extra(), right = f.width - 1;
  switch (viewMode) {
    case console::kViewNodeList:
      for (int k = 1; k <= f.listRows; ++k) r.push_back({k + 5, 2, k + 5, right});
      r.push_back({5, 2, 5, right});
      r.push_back({22 + down, 2, 22 + down, right});
      AddKeyBar(r, 24 + down);
      AddCells(r, 23 + down, {{3, 9}, {33, 33}, {35, 35}, {37, 40}, {42, 45}, {47, 50}, {52, 54}});
      break;
    case console::kViewStats:
      AddKeyBar(r, 24 + down);
      break;
    case console::kViewDetail:
      AddKeyBar(r, 25 + down);
      AddCells(r, 5, {{4, 9}, {11, 20}, {22, 27}});
      AddCells(r, 24 + down, {{3, 9}, {41, 41}, {43, 43}, {45, 48}, {50, 53}, {55, 58}, {60, 62}, {60, 62}});
      break;
    case console::kViewChat:
      AddKeyBar(r, 25 + down);
      AddCells(r, 24 + down, {{21, 26}, {28, 33}, {35, 37}, {39, 41}, {43, 48}, {50, 54}});
      break;
    default:
      break;
  }
  return r;
}

void BuildRegions(console::Console& con) {
  con.state.regions.clear();
  if (con.state.mousePresent) con.state.regions = RegionsFor(con.state.viewMode, con.state.frame);
}

int HitRegion(const std::vector<Region>& regions, int row, int col) {
  for (std::size_t i = 0; i < regions.size(); ++i) {
    const Region& g = regions[i];
    if (row >= g.row1 && row <= g.row2 && col >= g.col1 && col <= g.col2) return static_cast<int>(i) + 1;
  }
  return 0;
}

int HitRegion(const console::Console& con, int row, int col) {
  return HitRegion(con.state.regions, row, col);
}

RegionResult RegionKey(int viewMode, int region, int listRows) {
  switch (viewMode) {
    case console::kViewNodeList:
      // The list's rows, then up and down, the key bar and the hints.
      if (region >= 1 && region <= listRows) return {0, 0, region};
      if (region == listRows + 1) return {sc::kUp, 0, 0};
      if (region == listRows + 2) return {sc::kDown, 0, 0};
      if (region >= listRows + 3 && region <= listRows + 12) return FunctionKey(region - listRows - 2);
      return FromTable(kNodeListHints, region - listRows - 13);
    case console::kViewStats:
      return region >= 1 && region <= 10 ? FunctionKey(region) : RegionResult{};
    case console::kViewDetail:
      return region >= 1 && region <= 10 ? FunctionKey(region) : FromTable(kDetailButtons, region - 11);
    case console::kViewChat:
      return region >= 1 && region <= 10 ? FunctionKey(region) : FromTable(kChatHints, region - 11);
    default:
      return {};
  }
}

void MousePointer(console::Console& con, bool show) {
  platform::MouseState& m = con.pf.mouse;
  if (show)
    m.hideCount = 0;
  else
    ++m.hideCount;
}

}  // namespace mvcursor
