// The callers available for chat: every node with a caller on line and the caller's chat
// state, in a menu (F3 on the chat screen).
#pragma once

#include <string>
#include <vector>

namespace console {
struct Console;
enum class Redraw : unsigned;
}  // namespace console

namespace mvmon {

// The menu's entries: node (3 digits), name (19), chat state (5), 29 characters each.
std::vector<std::string> ChatCallerEntries(const console::Console& con);
console::Redraw ShowChatCallers(console::Console& con);

}  // namespace mvmon
