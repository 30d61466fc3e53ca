// The texts the console shows of a node (NodeTexts), made from its state by one set of
// rules: the code texts, "Waiting For Calls..." and "Local", the caller's texts only while a
// caller is on line, the stamps as mm-dd-yyyy and hh:mm, the numbers never cut. The refresh
// keeps them in the node table; the web page and the --status table make them the same way.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "MVFILE/node_state.h"

namespace mvfile {

// Date texts of one run over the nodes: most stamps of a board fall on a few days.
class DateTexts {
 public:
  const std::string& Of(int storedDay);

 private:
  std::array<int, 8> days_{};
  std::array<std::string, 8> texts_;  // ten characters: no heap
  std::size_t used_ = 0, next_ = 0;
};

// The texts of the node's record (a node whose record is taken): made again only when the
// record changes.
void SetRecordTexts(NodeTexts& texts, const NodeState& node, DateTexts& dates);
// The texts that change with the rules of the moment: the shown status and the chat partner.
void SetShownTexts(NodeTexts& texts, const NodeState& node);
// Both.
void SetTexts(NodeTexts& texts, const NodeState& node, DateTexts& dates);
// Every text blank at its width: a node the file holds no whole record for.
void SetBlankTexts(NodeTexts& texts);

// A number's text blank-padded to its field's width; one wider keeps every digit.
void PadNumber(std::string& text, std::size_t width);

}  // namespace mvfile
