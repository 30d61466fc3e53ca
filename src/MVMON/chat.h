// The chat: the chat menu, watching and joining a node's chat or the group chat, sending
// the sysop's lines as records of the shared chat files, the typing line, following a
// growing file.
#pragma once

#include <string>
#include <string_view>

#include "MVDISP/chat_window.h"
#include "MVMON/chat_state.h"

namespace console {
struct Console;
enum class Redraw : unsigned;
}  // namespace console

namespace mvmon {

inline constexpr std::size_t kChatTypingWidth = 55;
inline constexpr std::size_t kChatNameWidth = 16;
inline constexpr int kChatMenuItems = 7;

// The chat menu (F4), and its item 1..7 as if chosen (0 for nothing): what the item opened
// is left to be drawn, with the node information read anew.
console::Redraw ChatMenu(console::Console& con);
console::Redraw ChatMenuItem(console::Console& con, int item);

// Appends text as the sysop's line to the open chat file; it is the line echoed below the
// window, and the window takes the last lines (drawn with the view).
void SendChatLine(console::Console& con, const std::string& text);

// Sends the typing line and empties it.
console::Redraw SendTypedLine(console::Console& con);

// One key with an ASCII code while the sysop takes part; control codes other than Escape
// and Backspace are not typed. The typing line is drawn at once; a full line sent leaves
// the view to be drawn.
console::Redraw ChatTypeKey(console::Console& con, std::uint8_t ascii);

// F2 on the chat screen: take part, or stop taking part.
console::Redraw ChatJoin(console::Console& con);

// Once a second in view 3: show new lines when the chat is followed.
void ChatFollow(console::Console& con);

// The record of a sysop's line: sender 0, the name (length byte up to 16, 15 kept), the text.
std::string SysopChatRecord(std::string_view name, std::string_view text);

}  // namespace mvmon
