// The chat menu, the sysop's lines and the typing line.
#include "MVMON/chat.h"

#include <algorithm>
#include <array>

#include "MVDISP/popup.h"
#include "MVDISP/screens.h"
#include "MVDISP/views.h"
#include "MVFILE/refresh.h"
#include "MVFILE/shared_io.h"
#include "MVMON/redraw.h"
#include "common/format.h"
#include "common/screen.h"
#include "console/console.h"

namespace mvmon {
namespace {

constexpr std::size_t kMenuWidth = 44;
constexpr char kNamePlaceholder[] = "%N%";
constexpr std::uint8_t kEscapeCode = 27, kBackspaceCode = 8, kFirstPrintable = 32, kDeleteCode = 127;

// Control codes never go into a chat file: the BBS would show them to the caller.
bool Printable(std::uint8_t ch) {
  return ch >= kFirstPrintable && ch != kDeleteCode;
}

// One chat the menu can open: whose chat it is and the mode it starts in.
struct MenuItem {
  const char* text;
  bool ownNode;  // ChatNode is currentNode, else the group chat (0)
  int mode;
};
// ChatMenuItem picks by position: 1 to 4 open a live chat, 5 and 6 a log. A new or moved row needs
// the same change there. The quit item has no row, as it needs neither node nor mode.
constexpr std::array<MenuItem, kChatMenuItems - 1> kItems{{
    {"Live Chat this node with Sysop Participation", true, kChatJoined},
    {"Live Group Chat with Sysop Participation", false, kChatJoined},
    {"View Live Chat This Node", true, kChatWatch},
    {"View Live Group Chat", false, kChatWatch},
    {"View This Nodes Chat Log", true, kChatViewLog},
    {"View The Group Chat Log", false, kChatViewLog},
}};
constexpr char kQuitItem[] = "Quit Chatting";

ChatState& Chat(console::Console& con) {
  return con.chat;
}

std::string Blanks(int n) {
  return std::string(static_cast<std::size_t>(n), ' ');
}

// Either name may be blank: the blank between them is added only when both are there, and "SYSOP"
// serves when neither is.
std::string SysopDefaultName(const console::Console& con) {
  std::string name = common::RTrim(con.settings.sysopFirstName);
  const std::string last = common::RTrim(con.settings.sysopLastName);
  if (!last.empty()) name += (name.empty() ? "" : " ") + last;
  return name.empty() ? "SYSOP" : name;
}

void ChooseChatName(console::Console& con) {
  const std::vector<std::string>& names = con.settings.sysopNames;
  ChatState& chat = Chat(con);
  if (names.size() == 1) {
    chat.ChatName = names.front();
  } else if (names.size() > 1) {
    int choice = 1;
    mvdisp::ShowScreen(con);  // the question stands over the chat screen it opens
    mvdisp::PopupMenu(con, names, "Chat using Which name?", "Select Name", choice);
    chat.ChatName = choice >= 1 && choice <= static_cast<int>(names.size())
                        ? names[static_cast<std::size_t>(choice - 1)]
                        : SysopDefaultName(con);
  } else {
    chat.ChatName = SysopDefaultName(con);
  }
}

std::string NodeText(int n) {
  return " " + std::to_string(n);
}

void EnterChatScreen(console::Console& con, int chatNode) {
  // What was typed or said in another chat stays there: nothing of it is sent here.
  Chat(con).typing.clear();
  Chat(con).echo.clear();
  con.state.viewMode = console::kViewChat;
  con.state.ChatNode = chatNode;
  mvdisp::OpenChatFile(con, Chat(con).window);
  Chat(con).window.firstShown = 1;
}

// The chat screen, read anew with the node information, shows what an item opened.
constexpr console::Redraw kChatScreen = console::Redraw::kScreen | console::Redraw::kRefresh;

console::Redraw OpenLiveChat(console::Console& con, const MenuItem& item) {
  console::ConsoleState& s = con.state;
  EnterChatScreen(con, item.ownNode ? s.currentNode : 0);
  s.ChatMode = item.mode;
  if (item.mode == kChatJoined) ChooseChatName(con);
  mvdisp::ChatWindow& w = Chat(con).window;
  mvdisp::SetChatHeader(w, item.ownNode ? "Live! Node" + NodeText(s.ChatNode) : "Live! Group       ",
                        Blanks(8));
  w.lineCount = mvdisp::ChatFileLines(con, w);
  w.firstShown = mvdisp::LastPageStart(w.lineCount, mvdisp::ChatWindowLines(con));
  mvdisp::BuildChatLines(con, w);
  if (item.mode == kChatJoined) SendChatLine(con, con.settings.helloChat);
  return kChatScreen;
}

console::Redraw OpenChatLog(console::Console& con, const MenuItem& item) {
  console::ConsoleState& s = con.state;
  EnterChatScreen(con, item.ownNode ? s.currentNode : 0);
  s.ChatMode = kChatViewLog;
  mvdisp::ChatWindow& w = Chat(con).window;
  mvdisp::SetChatHeader(w, item.ownNode ? "Viewing Node" + NodeText(s.ChatNode) : "Viewing Group       ");
  w.firstShown = 1;
  mvdisp::BuildChatLines(con, w);
  w.lineCount = mvdisp::ChatFileLines(con, w);
  return kChatScreen;
}

console::Redraw QuitChatting(console::Console& con) {
  console::ConsoleState& s = con.state;
  if (s.ChatMode == kChatJoined) SendChatLine(con, con.settings.byeChat);
  s.ChatNode = 0;
  s.ChatMode = kChatViewLog;
  s.viewMode = console::kViewNodeList;
  s.LastActivityTime = con.pf.clock().SecondsSinceMidnight();
  if (s.SaverActive) mvdisp::StopSaver(con);
  return kChatScreen;
}

// The HELLOCHAT text greets under the sysop's chat name: its first %N% becomes the name.
std::string WithName(const console::Console& con, std::string text, const std::string& name) {
  // The greeting is known by its text alone, so a typed line equal to it is treated the same way.
  // "Hi, %N% here" with the name ANN becomes "Hi, ANN here"; a second %N% stays as it is.
  if (text != con.settings.helloChat) return text;
  const std::size_t at = text.find(kNamePlaceholder);
  if (at != std::string::npos) text.replace(at, sizeof kNamePlaceholder - 1, name);
  return text;
}

}  // namespace

std::string SysopChatRecord(std::string_view name, std::string_view text) {
  std::string record;
  record += '\0';
  record += static_cast<char>(std::min(name.size(), kChatNameWidth));
  record += common::Pad(name, kChatNameWidth - 1);
  // The length is a single byte, hence the limit of 255.
  record += static_cast<char>(std::min<std::size_t>(text.size(), 255));
  record += text;
  return common::Pad(record, mvfile::kChatRecordLength);
}

void SendChatLine(console::Console& con, const std::string& text) {
  ChatState& chat = Chat(con);
  // A chat joined from a log view has no name chosen yet: the sysop's own name serves.
  if (common::RTrim(chat.ChatName).empty()) chat.ChatName = SysopDefaultName(con);
  chat.ChatName = common::RTrim(chat.ChatName.substr(0, std::min(chat.ChatName.size(), kChatNameWidth)));
  const std::string line = WithName(con, text, chat.ChatName);
  std::string record = SysopChatRecord(chat.ChatName, line);
  chat.echo = line;
  mvdisp::ReopenMovedChatFile(con, chat.window);  // never into a file nobody reads any more
  mvfile::ShowActivity(con, "Update ");
  std::int32_t recno = 0;
  mvfile::ChatRecordAccess(con, chat.window.handle, record, recno, mvfile::kModeAppend);
  mvfile::ClearActivity(con);
  mvdisp::TakeLastChatLines(con, chat.window);
}

console::Redraw ChatTypeKey(console::Console& con, std::uint8_t ascii) {
  std::string& line = Chat(con).typing;
  console::Redraw redraw = console::Redraw::kNothing;
  if (ascii == kEscapeCode) {
    line.clear();
  } else if (ascii == kBackspaceCode) {
    if (line.size() > 1)
      line.pop_back();
    else
      line.clear();
  } else if (Printable(ascii)) {
    // A full line goes out at its last blank; a line without one goes out whole.
    if (line.size() + 1 > kChatTypingWidth) {
      const std::size_t blank = line.rfind(' ');
      if (blank != std::string::npos) {
        SendChatLine(con, line.substr(0, blank + 1));
        line.erase(0, blank + 1);
        redraw = console::Redraw::kView;
      }
    }
    if (line.size() + 1 > kChatTypingWidth) {
      SendChatLine(con, line);
      line.clear();
      redraw = console::Redraw::kView;
    }
    line += static_cast<char>(ascii);
  }
  // The typing line follows each key at once; a line sent changes the window above it too.
  mvdisp::DrawChatRow(con, mvdisp::kChatTypingRow, line);
  return redraw;
}

console::Redraw ChatJoin(console::Console& con) {
  const bool join = con.state.ChatMode != kChatJoined;
  con.state.ChatMode = join ? kChatJoined : kChatViewLog;
  SendChatLine(con, join ? con.settings.helloChat : con.settings.byeChat);
  return console::Redraw::kView;
}

void ChatFollow(console::Console& con) {
  // Under help or the saver new lines wait: the first tick after shows them.
  if (con.state.helpShown || con.state.SaverActive) return;
  mvdisp::ChatWindow& w = Chat(con).window;
  const bool reopened = mvdisp::ReopenMovedChatFile(con, w);
  const std::int32_t count = mvdisp::ChatFileLines(con, w);
  const bool grew = count != w.lineCount;
  w.lineCount = count;
  if (reopened && con.state.ChatMode == kChatViewLog) {
    mvdisp::BuildChatLines(con, w);  // the log view stays where it was, over the new file
    mvdisp::ShowView(con);
    return;
  }
  if (!(grew || reopened) || con.state.ChatMode == kChatViewLog) return;
  w.firstShown = mvdisp::LastPageStart(count, mvdisp::ChatWindowLines(con));
  mvdisp::BuildChatLines(con, w);
  mvdisp::ShowView(con);
}

console::Redraw ChatMenuItem(console::Console& con, int item) {
  if (item >= 1 && item <= 4) return OpenLiveChat(con, kItems[static_cast<std::size_t>(item - 1)]);
  if (item == 5 || item == 6) return OpenChatLog(con, kItems[static_cast<std::size_t>(item - 1)]);
  if (item == kChatMenuItems) return QuitChatting(con);
  return console::Redraw::kNothing;
}

console::Redraw ChatMenu(console::Console& con) {
  std::vector<std::string> items;
  for (const MenuItem& item : kItems) items.push_back(common::Pad(item.text, kMenuWidth));
  items.push_back(common::Pad(kQuitItem, kMenuWidth));
  int choice = 1;
  mvdisp::PopupMenu(con, items, "Chat Menu", "Select Action", choice);
  return ChatMenuItem(con, choice);
}

console::Redraw SendTypedLine(console::Console& con) {
  SendChatLine(con, Chat(con).typing);
  Chat(con).typing.clear();
  return console::Redraw::kView;
}

}  // namespace mvmon
