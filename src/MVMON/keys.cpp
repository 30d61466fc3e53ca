// The key tables. A key goes from its table entry straight to the function that does it in
// the view on show; the function returns what must be drawn again, and the main loop draws
// it (mvmon::DrawAgain).
#include "MVMON/keys.h"

#include <algorithm>
#include <cstdint>
#include <string>

#include "MVCONFIG/config_editor.h"
#include "MVDISP/alarm_menu.h"
#include "MVDISP/chat_window.h"
#include "MVDISP/events_list.h"
#include "MVDISP/views.h"
#include "MVINIT/config_loader.h"
#include "MVINIT/startup.h"
#include "MVMON/caller_control.h"
#include "MVMON/chat.h"
#include "MVMON/chat_callers.h"
#include "MVMON/event_runner.h"
#include "MVMON/log_view.h"
#include "MVMON/programs.h"
#include "MVMON/quit.h"
#include "MVMON/system_menu.h"
#include "console/console.h"

namespace mvmon {
namespace {

namespace sc = platform::scan;
using console::Console;
using console::Redraw;

// What a key does in one view; it returns what must be drawn again.
using Action = Redraw (*)(Console&);

// A key and its action in each view: node list, statistics, node detail, chat.
struct KeyActions {
  std::uint8_t code;
  Action byView[4];
};

// The chat ends as Escape ends it, with the farewell when the sysop takes part, so that no
// later key types into the caller's chat file.
void EndChat(Console& con) {
  console::ConsoleState& s = con.state;
  if (s.ChatMode == kChatJoined) SendChatLine(con, con.settings.byeChat);
  s.ChatMode = kChatViewLog;
  s.ChatNode = 0;
}

// Leaving the chat view for another ends the chat.
Redraw ToView(Console& con, int view, Redraw more) {
  if (con.state.viewMode == console::kViewChat && view != console::kViewChat) EndChat(con);
  con.state.viewMode = view;
  return Redraw::kScreen | more;
}

Redraw Help(Console& con) {
  con.state.helpShown = true;
  return Redraw::kScreen;
}
Redraw GoStats(Console& con) {
  return ToView(con, console::kViewStats, Redraw::kNothing);
}
Redraw GoDetail(Console& con) {
  return ToView(con, console::kViewDetail, Redraw::kNothing);
}
Redraw BackToList(Console& con) {
  return ToView(con, console::kViewNodeList, Redraw::kNothing);
}
Redraw BackToListRefreshed(Console& con) {
  return ToView(con, console::kViewNodeList, Redraw::kRefresh);
}
Redraw RefreshView(Console&) {
  return Redraw::kRefresh;
}

Redraw LeaveChat(Console& con) {
  if (con.state.SaverActive) mvdisp::StopSaver(con);
  return BackToListRefreshed(con);
}

Redraw SendLine(Console& con) {
  console::ConsoleState& s = con.state;
  if (s.ChatMode != kChatJoined) return Redraw::kNothing;
  s.keyText.clear();
  s.keyWaiting.ascii = 0;  // sent, not typed
  return SendTypedLine(con);
}

Redraw FlagMenuAll(Console& con) {
  return NodeFlagMenu(con, true);
}
Redraw FlagMenuNode(Console& con) {
  return NodeFlagMenu(con, false);
}

// After a list the refresh is due a whole REFRESH later, whatever was chosen.
Redraw RestartTimers(Console& con, Redraw r) {
  con.state.LastRefreshTime = con.state.LastActivityTime = Now(con);
  return r;
}
Redraw Events(Console& con) {
  return RestartTimers(con, mvdisp::EventsList(con));
}
Redraw Programs(Console& con) {
  return RestartTimers(con, ProgramsList(con));
}

std::string NodeLogName(int node) {
  return "ACTIVITY." + std::to_string(node + 1000).substr(1);
}
Redraw NodeLog(Console& con) {
  return ViewLog(con, NodeLogName(con.state.currentNode), kNodeLogMode);
}
Redraw MonitorLog(Console& con) {
  return ViewLog(con, "MVMON.LOG", kMonitorLogMode);
}

Redraw QuitKey(Console& con) {
  Quit(con);
  return Redraw::kNothing;
}

// The editor may have changed anything: the configuration is read again; the nodes' marks,
// pending requests and the alarm menu's switches stay. A chat ends before the editor opens:
// the caller is not left waiting while the sysop edits.
Redraw ConfigEditor(Console& con) {
  if (con.state.viewMode == console::kViewChat) EndChat(con);
  mvconfig::RunConfigEditor(con);
  mvinit::SetStartupState(con);
  mvinit::LoadConfiguration(con);
  mvdisp::KeepAlarmSwitches(con);
  NoteNextEvent(con);
  con.nodes.Resize(con.settings.maxNode);
  return BackToListRefreshed(con);
}

Redraw NodeBatch(Console& con) {
  if (con.settings.nodeBatPref.empty()) return Redraw::kNothing;
  return RunNodeBatch(con, con.state.currentNode);
}

// Keys by scan code, typed or clicked.
constexpr KeyActions kFunctionKeys[] = {
    {sc::F(1), {Help, Help, Help, Help}},
    {sc::F(2), {GoStats, nullptr, GoStats, ChatJoin}},
    {sc::F(3), {mvdisp::AlarmMenu, FlagMenuAll, FlagMenuNode, ShowChatCallers}},
    {sc::F(4), {ChatMenu, ResetStatsKey, ChatMenu, ChatMenu}},
    {sc::F(5), {Events, nullptr, nullptr, nullptr}},
    {sc::F(6), {SystemControlMenu, nullptr, SystemControlMenu, nullptr}},
    {sc::F(7), {UserControlMenu, nullptr, UserControlMenu, nullptr}},
    {sc::F(8), {Programs, Programs, Programs, Programs}},
    {sc::F(9), {NodeLog, nullptr, NodeLog, nullptr}},
    {sc::F(10), {QuitKey, QuitKey, QuitKey, QuitKey}},
    {sc::kAltF4, {ConfigEditor, ConfigEditor, ConfigEditor, ConfigEditor}},
    {sc::kAltF9, {MonitorLog, nullptr, MonitorLog, nullptr}},
};

// Keys by their character. On the chat screen a blank is typed (below).
constexpr KeyActions kTextKeys[] = {
    {' ', {RefreshView, RefreshView, RefreshView, nullptr}},
    {'\x1b', {nullptr, BackToListRefreshed, BackToListRefreshed, LeaveChat}},
    {'\r', {GoDetail, BackToList, BackToList, SendLine}},
};

// Extended keys only (Alt-Enter, Alt-F1): the node's batch file.
constexpr KeyActions kBatchKeys[] = {
    {sc::kEnter, {NodeBatch, nullptr, NodeBatch, nullptr}},
    {sc::kAltF1, {NodeBatch, nullptr, NodeBatch, nullptr}},
};

template <std::size_t N>
Action Find(const KeyActions (&keys)[N], std::uint8_t code, int view) {
  for (const KeyActions& k : keys)
    if (k.code == code) return k.byView[view];
  return nullptr;
}

Redraw Do(Console& con, Action action) {
  return action ? action(con) : Redraw::kNothing;
}

bool IsExtended(const std::string& keyText) {
  return keyText.size() == 2 && keyText[0] == '\0';
}

}  // namespace

Redraw KeyHandler(Console& con) {
  console::ConsoleState& s = con.state;
  const int view = std::min(s.viewMode, console::kViewChat);
  Redraw r = Redraw::kNothing;
  if (IsExtended(s.keyText)) r = r | Do(con, Find(kBatchKeys, s.keyWaiting.scan, view));
  if (s.keyText.size() == 1) r = r | Do(con, Find(kTextKeys, static_cast<std::uint8_t>(s.keyText[0]), view));
  if (s.keyWaiting.ascii > 0 && view == console::kViewChat && s.ChatMode == kChatJoined)
    r = r | ChatTypeKey(con, s.keyWaiting.ascii);
  if (const Action action = Find(kFunctionKeys, s.keyWaiting.scan, view)) return r | action(con);
  return r | mvdisp::CursorKey(con, s.keyWaiting.scan);
}

}  // namespace mvmon
