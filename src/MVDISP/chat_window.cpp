// The chat window: opening and creating the chat file, turning records into lines,
// scrolling.
#include "MVDISP/chat_window.h"

#include <algorithm>
#include <cstdio>

#include "MVDISP/views.h"
#include "MVFILE/shared_io.h"
#include "common/files.h"
#include "common/format.h"
#include "common/screen.h"
#include "console/console.h"
#include "console/monitor_log.h"
#include "platform/keyboard.h"

namespace mvdisp {
namespace {

namespace sc = platform::scan;
using mvfile::kChatRecordLength;

constexpr int kHeaderRow = 4;
constexpr int kTitleRow = 5;
constexpr int kTitleCol = 4;
constexpr int kHeaderRightCol = 70;
constexpr std::size_t kNameAt = 2, kNameWidth = 15, kTextLengthAt = 17, kTextAt = 18;
constexpr char kCreatedText[] = "File created by Morvane! System Monitor";

std::string Rule(int n) {
  return std::string(static_cast<std::size_t>(n), '\xC4');
}

std::string NodeNumberText(int n) {
  return (n < 0 ? "" : " ") + std::to_string(n);
}

}  // namespace

int ChatWindowLines(const console::Console& con) {
  return kChatWindowLines + std::max(con.state.frame.Extra(), 0);
}

std::int32_t LastPageStart(std::int32_t lineCount, int windowLines) {
  return std::max<std::int32_t>(lineCount - (windowLines - 1), 1);
}

std::string ChatFileName(const console::Console& con, int chatNode) {
  // Adding 1000 and dropping the first digit pads with zeros: node 7 becomes 1007 and then 007.
  // This holds for nodes up to 999.
  const std::string suffix = chatNode == 0 ? "GRP" : std::to_string(chatNode + 1000).substr(1);
  return con.settings.bbsDir + "CHAT." + suffix;
}

std::string ChatCreationRecord(const platform::Now& now) {
  // Whole minutes since midnight: second 3725 is minute 62, written as 01:02.
  const int minutes = static_cast<int>(now.seconds) / 60;
  char stamp[32];
  std::snprintf(stamp, sizeof stamp, "%02d/%02d/%02d %02d:%02d", now.date.month % 100, now.date.day % 100,
                now.date.year % 100, minutes / 60 % 24, minutes % 60);
  std::string record;
  // Node 0 means the record comes from no node, so FormatChatRecord shows it without a number and
  // in the sysop's attribute.
  record += '\0';
  // The name length is 14, the size of the stamp MM/DD/YY HH:MM. The blank added after the stamp
  // fills the 15-character name, which puts the text length at offset 17.
  record += '\x0E';
  record += std::string(stamp) + ' ';
  record += static_cast<char>(sizeof kCreatedText - 1);
  record += kCreatedText;
  return common::Pad(record, kChatRecordLength);
}

bool CreateChatFile(console::Console& con, const std::string& name) {
  platform::DosFiles& files = con.pf.files();
  int handle = -1;
  // New or nothing: what another program made meanwhile is opened, never truncated.
  if (files.CreateOwn(name, platform::DosFiles::Make::kNew, handle) != 0) return false;
  std::string record = ChatCreationRecord(con.pf.clock().Read());
  std::int32_t recno = 1;
  const int rc = mvfile::ChatRecordAccess(con, handle, record, recno, mvfile::kModeWrite);
  files.Close(handle);
  return rc == 0;
}

void CloseChatFile(console::Console& con, ChatWindow& w) {
  if (w.handle >= 0) con.pf.files().Close(w.handle);
  // The -1 marks the window as closed, so a second call closes nothing, and with no lines counted
  // BuildChatLines fills the window with blanks.
  w.handle = -1;
  w.lineCount = 0;
}

bool OpenChatFile(console::Console& con, ChatWindow& w) {
  CloseChatFile(con, w);
  const std::string name = ChatFileName(con, con.state.ChatNode);
  platform::DosFiles& files = con.pf.files();
  const auto open = [&] {
    return files.OpenOwn(name, platform::Access::kReadWrite, platform::Share::kDenyNone, w.handle);
  };
  int rc = open();
  if (rc == platform::doserr::kNotFound) {
    CreateChatFile(con, name);
    rc = open();
  }
  if (rc != 0) {
    w.handle = -1;
    const std::string line = "FILE OPEN FAILED, FILE=" + name + " ERROR= " + std::to_string(rc);
    if (rc == platform::doserr::kNotPlainFile)
      console::ShowAndLog(con, line + " (" + std::string(platform::DosErrorWords(rc)) + ")");
    else
      console::WriteLogLine(con, line);
    return false;
  }
  w.lineCount = ChatFileLines(con, w);
  return true;
}

std::int32_t ChatFileLines(console::Console& con, const ChatWindow& w) {
  std::int64_t size = 0;
  if (w.handle < 0 || con.pf.files().SizeOf(w.handle, size) != 0) return 0;
  // Only whole records count, so a last record that is written in part is left out until it is
  // complete.
  return static_cast<std::int32_t>(std::min<std::int64_t>(size / kChatRecordLength, INT32_MAX));
}

bool ReopenMovedChatFile(console::Console& con, ChatWindow& w) {
  if (w.handle < 0) return false;
  // The same file by name and by handle has the same length; a file the BBS appends to
  // between the two looks moved once, and opening it again does no harm.
  std::int64_t named = 0, open = 0;
  if (con.pf.files().Size(ChatFileName(con, con.state.ChatNode), named) == 0 &&
      con.pf.files().SizeOf(w.handle, open) == 0 && open == named)
    return false;
  OpenChatFile(con, w);
  return true;
}

ChatLine FormatChatRecord(std::span<const std::uint8_t> record) {
  // Offsets past the end of a short record read as 0, so missing length bytes give an empty name
  // or text.
  const auto byteAt = [&](std::size_t i) -> std::size_t { return i < record.size() ? record[i] : 0; };
  const auto textAt = [&](std::size_t at, std::size_t length) {
    std::string text;
    for (std::size_t i = at; i < at + length && i < record.size(); ++i) text += static_cast<char>(record[i]);
    return text;
  };
  const std::size_t node = byteAt(0);
  // The length byte comes from the file and is held to 15; a larger one would pull the text length
  // and the text into the name.
  const std::string name = common::Pad(textAt(kNameAt, std::min(byteAt(1), kNameWidth)), kNameWidth);
  const std::string text =
      textAt(kTextAt, std::min<std::size_t>(byteAt(kTextLengthAt), kChatRecordLength - kTextAt));
  std::string nodeText;
  // Right-aligned in three places: 7 gets two blanks, 42 one and 255 none. Without a number the
  // name moves left to the second column.
  if (node > 0) nodeText = std::string(node < 10 ? 2 : node < 100 ? 1 : 0, ' ') + std::to_string(node);
  return {common::Pad(nodeText + " " + name + " " + text, kChatLineWidth),
          node > 0 ? kChatNodeAttr : kChatSysopAttr};
}

void BuildChatLines(console::Console& con, ChatWindow& w) {
  const int node = con.state.ChatNode;
  w.title = node == 0 ? "Watching Group Chat" + Rule(9)
                      : "Watching Node" + NodeNumberText(node) + " Chat" + Rule(11);
  const int shown = ChatWindowLines(con);
  w.lines.assign(static_cast<std::size_t>(shown), {});
  w.attrs.assign(static_cast<std::size_t>(shown), 0);
  for (int k = 0; k < shown; ++k) {
    const std::int32_t m = w.firstShown + k;
    std::string record(kChatRecordLength, '\0');
    std::int32_t recno = m;
    if (w.handle < 0 || m > w.lineCount ||
        mvfile::ChatRecordAccess(con, w.handle, record, recno, mvfile::kModeRead) != 0)
      record.assign(kChatRecordLength, '\0');
    const ChatLine line =
        FormatChatRecord({reinterpret_cast<const std::uint8_t*>(record.data()), record.size()});
    w.lines[static_cast<std::size_t>(k)] = line.text;
    w.attrs[static_cast<std::size_t>(k)] = line.attr;
  }
}

void FitChatLines(console::Console& con, ChatWindow& w) {
  if (static_cast<int>(w.lines.size()) == ChatWindowLines(con)) return;
  // A taller window shows the last page as far as it followed the end before.
  if (con.state.ChatMode != mvmon::kChatViewLog)
    w.firstShown = LastPageStart(w.lineCount, ChatWindowLines(con));
  BuildChatLines(con, w);
}

void SetChatHeader(ChatWindow& w, const std::string& header, const std::string& right) {
  w.header = header;
  w.headerRight = right;
}

void DrawChatLines(console::Console& con, const ChatWindow& w) {
  if (!w.header.empty()) common::FastPrint(con.pf, w.header, kHeaderRow, kTitleCol, con.colours.window);
  if (!w.headerRight.empty())
    common::FastPrint(con.pf, w.headerRight, kHeaderRow, kHeaderRightCol, con.colours.window);
  if (!w.title.empty()) common::FastPrint(con.pf, w.title, kTitleRow, kTitleCol, con.colours.window);
  for (int k = 0; k < static_cast<int>(w.lines.size()); ++k) {
    const auto i = static_cast<std::size_t>(k);
    const std::string text = w.lines[i].empty() ? std::string(kChatLineWidth, ' ') : w.lines[i];
    common::FastPrint(con.pf, text, kChatFirstRow + k, 2, w.attrs[i] == 0 ? kChatSysopAttr : w.attrs[i]);
  }
}

void DrawChatRow(console::Console& con, int row, std::string_view text) {
  constexpr int kWidth = 75, kAttr = 15;
  common::FastPrint(con.pf, common::Pad(text, kWidth), row + con.state.frame.Extra(), 2, kAttr);
}

void DrawChatView(console::Console& con) {
  const mvmon::ChatState& chat = con.chat;
  DrawChatLines(con, chat.window);
  if (con.state.ChatMode != mvmon::kChatJoined) return;
  DrawChatRow(con, kChatEchoRow, chat.echo);
  DrawChatRow(con, kChatTypingRow, chat.typing);
}

void TakeLastChatLines(console::Console& con, ChatWindow& w) {
  w.lineCount = ChatFileLines(con, w);
  w.firstShown = LastPageStart(w.lineCount, ChatWindowLines(con));
  BuildChatLines(con, w);
}

console::Redraw ChatScroll(console::Console& con, ChatWindow& w, std::uint8_t scan) {
  enum class To { kStep, kPage, kFirst, kLast };
  // Keys that look towards the end of the file read its length anew.
  static constexpr struct {
    std::uint8_t scan;
    To to;
    int step;
    bool recount;
  } kMoves[] = {{sc::kPgUp, To::kPage, -1, false}, {sc::kPgDn, To::kPage, 1, true},
                {sc::kUp, To::kStep, -1, false},   {sc::kDown, To::kStep, 1, true},
                {sc::kHome, To::kFirst, 0, false}, {sc::kEnd, To::kLast, 0, true}};
  const auto* move =
      std::find_if(std::begin(kMoves), std::end(kMoves), [&](const auto& m) { return m.scan == scan; });
  if (move == std::end(kMoves)) return console::Redraw::kNothing;
  if (move->recount) w.lineCount = ChatFileLines(con, w);
  // A page is one line less than the window shows.
  const int page = ChatWindowLines(con) - 1;
  std::int64_t first = move->to == To::kFirst  ? 1
                       : move->to == To::kLast ? std::int64_t{w.lineCount} - page
                       : move->to == To::kPage ? std::int64_t{w.firstShown} + move->step * page
                                               : std::int64_t{w.firstShown} + move->step;
  first = std::min<std::int64_t>(first, std::int64_t{w.lineCount} - page);
  w.firstShown = static_cast<std::int32_t>(std::max<std::int64_t>(first, 1));
  BuildChatLines(con, w);
  return console::Redraw::kView;
}

}  // namespace mvdisp
