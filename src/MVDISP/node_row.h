// A node's row of the node list: the texts and DOS colours of its ten cells, as the console
// draws it and the web page shows it. One formatter for both, so a code, a colour or a fixed
// text cannot differ between them.
#pragma once

#include <array>
#include <cstddef>
#include <string>

#include "MVFILE/node_state.h"
#include "MVINIT/settings.h"

namespace mvdisp {

enum ListColumn : std::size_t {
  kColNode,
  kColStatus,
  kColChat,
  kColWith,
  kColActivity,
  kColSpeed,
  kColName,
  kColFrom,
  kColLevel,
  kListColumns
};

// Where each column stands on the node list's rows, and how wide it is.
struct ColumnPlace {
  int col, width;
};
inline constexpr std::array<ColumnPlace, kListColumns> kListPlaces{
    {{2, 3}, {6, 4}, {11, 4}, {16, 3}, {20, 5}, {26, 5}, {32, 19}, {52, 17}, {70, 10}}};

// A row that shows an earlier reading (its record locked, the file gone) is grey.
inline constexpr int kStaleColour = 23;

struct RowCell {
  std::string text;  // CP437, exactly the column's width
  int attr = mvinit::kListColour;
};
using NodeRow = std::array<RowCell, kListColumns>;

// The row of node n from its state and texts: a node the file holds no whole record for shows
// only its number; one whose record could not be read now shows what was last read (nothing
// when it never was) in grey. The VIP colour blinks while the VIP alarm is on.
// The cells are as wide as the places say (a larger screen shows more of the texts).
NodeRow ListRow(int n, const mvfile::NodeState& node, const mvfile::NodeTexts& texts,
                const mvinit::Colours& colours, bool vipAlarmOn, bool stale,
                const std::array<ColumnPlace, kListColumns>& places = kListPlaces);

}  // namespace mvdisp
