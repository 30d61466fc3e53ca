// A node's row of the console's node list, for the readers that show it (the --status table,
// the web page): the nine columns' texts as the console's list has them, so every front end
// shows a node with the same words.
#pragma once

#include <array>
#include <cstddef>
#include <string>

#include "MVMON/status/status_snapshot.h"

namespace mvmon {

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

inline constexpr std::array<std::size_t, kListColumns> kListWidths{3, 4, 4, 3, 5, 5, 19, 17, 10};

// A row that has no values to show: "(no record)" or "(unreadable)" stands in the name column.
bool NoValuesToShow(const NodeState& node);

// The texts in CP437, each cut to its column's width (not padded).
std::array<std::string, kListColumns> NodeListTexts(const NodeState& node);

}  // namespace mvmon
