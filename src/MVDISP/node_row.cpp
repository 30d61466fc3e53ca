/*
 * Turns one node's state and texts into a row of cells, each with its text at the column's width
 * and a colour. ListRow starts from blank cells, fills in those the node has data for, and last of
 * all greys a stale row.
 */
#include "MVDISP/node_row.h"

#include <string_view>

#include "MVFILE/node_model.h"
#include "common/format.h"

namespace mvdisp {
namespace {

// A code outside the table, negative or too large, gets the list colour, so an odd value in a
// record cannot index past the end.
template <std::size_t N>
int CodeColour(const std::array<int, N>& table, int code) {
  return code >= 0 && static_cast<std::size_t>(code) < N ? table[static_cast<std::size_t>(code)]
                                                         : mvinit::kListColour;
}

using Places = std::array<ColumnPlace, kListColumns>;

RowCell MakeCell(const Places& places, ListColumn c, std::string_view text, int attr) {
  const std::size_t width = static_cast<std::size_t>(places[c].width);
  // Cut first, then padded, so the columns line up whatever the text's length.
  return {common::Pad(text.substr(0, std::min(width, text.size())), width), attr};
}

}  // namespace

NodeRow ListRow(int n, const mvfile::NodeState& node, const mvfile::NodeTexts& t, const mvinit::Colours& cc,
                bool vipAlarmOn, bool stale, const Places& places) {
  const auto Cell = [&places](ListColumn c, std::string_view text, int attr) {
    return MakeCell(places, c, text, attr);
  };
  NodeRow row;
  for (std::size_t c = 0; c < kListColumns; ++c)
    row[c] = Cell(static_cast<ListColumn>(c), "", mvinit::kListColour);
  row[kColNode] = Cell(kColNode, std::to_string(n), mvinit::kListColour);
  if (!mvfile::Absent(node) && node.read) {
    const mvfile::NodeRecord& r = node.record;
    const int v = vipAlarmOn && node.vip ? mvinit::kListBlinkColour : mvinit::kListColour;
    const int chat = CodeColour(cc.chatColours, r.chatCode);
    // Needs both a chatWith number and a chat code above 1; with code 1 the column keeps its
    // blanks.
    const bool withShown = node.chatWith != 0 && r.chatCode > 1;
    row[kColStatus] = Cell(kColStatus, t.statusText, CodeColour(cc.statusColours, node.status));
    row[kColChat] = Cell(kColChat, t.chatText, chat);
    if (withShown) row[kColWith] = Cell(kColWith, t.chatWith, chat);
    row[kColActivity] = Cell(kColActivity, t.activityText, CodeColour(cc.activityColours, r.activityCode));
    row[kColSpeed] = Cell(kColSpeed, t.speedText, v);
    row[kColName] = Cell(kColName, t.callerName, v);
    row[kColFrom] = Cell(kColFrom, t.callerExtra, v);
    row[kColLevel] = Cell(kColLevel, t.secLevel, v);
  }
  // Has to follow the colouring above, since it overrides every cell's colour, the blinking one
  // included.
  if (stale && !mvfile::Absent(node))
    for (RowCell& cell : row) cell.attr = kStaleColour;
  return row;
}

}  // namespace mvdisp
