// The chat window of view 3: the open chat file, fifteen of its 78-byte records turned
// into screen lines, and the keys that scroll them.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "MVDISP/chat_window_state.h"

namespace console {
struct Console;
enum class Redraw : unsigned;
}  // namespace console
namespace platform {
struct Now;
}

namespace mvdisp {

inline constexpr int kChatFirstRow = 6;
inline constexpr int kChatLineWidth = 77;
inline constexpr int kChatNodeAttr = 14;   // a caller's line
inline constexpr int kChatSysopAttr = 15;  // the console's own line

// The window's lines in the frame on show: fifteen, more in a taller one.
int ChatWindowLines(const console::Console& con);
// The first shown line that puts the last record on the bottom line (at least 1).
std::int32_t LastPageStart(std::int32_t lineCount, int windowLines = kChatWindowLines);

// BBS directory + "CHAT.nnn", or "CHAT.GRP" for node 0.
std::string ChatFileName(const console::Console& con, int chatNode);

// The first record of a chat file the console creates, stamped mm/dd/yy hh:mm.
std::string ChatCreationRecord(const platform::Now& now);

// Creates the file with its creation record. Returns false when it could not be written.
bool CreateChatFile(console::Console& con, const std::string& name);

// Closes the open chat file and opens the one of ChatNode (created when missing). Returns
// false, with the failure logged, when it cannot be opened; the window then shows nothing.
bool OpenChatFile(console::Console& con, ChatWindow& w);
void CloseChatFile(console::Console& con, ChatWindow& w);

// Records in the open file now (0 when none is open).
std::int32_t ChatFileLines(console::Console& con, const ChatWindow& w);

// Opens the chat file again when its name no longer leads to the open file (removed, or
// replaced by another): true when it did. A file that could not be opened is left closed.
bool ReopenMovedChatFile(console::Console& con, ChatWindow& w);

// One record as a screen line: sender's node, name and text; the attribute by sender.
struct ChatLine {
  std::string text;
  int attr = kChatSysopAttr;
};
ChatLine FormatChatRecord(std::span<const std::uint8_t> record);

// The header of row 4, and what covers its right end at column 70, for the view's drawing.
void SetChatHeader(ChatWindow& w, const std::string& header, const std::string& right = {});
// The title of row 5 and the window's lines from firstShown, for the view's drawing.
void BuildChatLines(console::Console& con, ChatWindow& w);
// Builds the lines again when the frame now shows another number of them.
void FitChatLines(console::Console& con, ChatWindow& w);
// Writes the header, the title and the fifteen lines at rows 4-20 (the view's part of
// ShowView), so that the chat screen comes back whole after help or a frame redraw.
void DrawChatLines(console::Console& con, const ChatWindow& w);

inline constexpr int kChatEchoRow = 22;    // the last line the sysop sent
inline constexpr int kChatTypingRow = 23;  // the line the sysop is typing
// Writes text over one of the two rows below the window (its row on the classic screen,
// moved down with a taller frame).
void DrawChatRow(console::Console& con, int row, std::string_view text);
// The chat view's part of ShowView: the window, and the last line sent and the typing line
// while the sysop takes part.
void DrawChatView(console::Console& con);

// The line count anew and the last fifteen lines, rebuilt for the view's drawing.
void TakeLastChatLines(console::Console& con, ChatWindow& w);

// PgUp, PgDn, Up, Down, Home and End on the chat screen: the lines move, and the view is
// left to be drawn again. Other keys do nothing.
console::Redraw ChatScroll(console::Console& con, ChatWindow& w, std::uint8_t scan);

}  // namespace mvdisp
