#include "MVMON/keys.h"

#include <string>

#include "MVDISP/screens.h"
#include "MVDISP/views.h"
#include "MVINIT/config_loader.h"
#include "MVINIT/startup.h"
#include "MVMON/log_view.h"
#include "MVMON/quit.h"
#include "common/screen.h"
#include "console/console.h"

namespace mvmon {
namespace {

namespace sc = platform::scan;
using console::Console;

// What a function key does in one view.
enum class Action {
  kNone,
  kHelp,
  kGoStats,
  kAlarmMenu,
  kFlagMenuAll,
  kFlagMenuNode,
  kChatList,
  kChatMenu,
  kResetStats,
  kChatJoin,
  kEvents,
  kSystemControl,
  kUserControl,
  kPrograms,
  kNodeLog,
  kQuit,
  kConfigEditor,
  kMonitorLog,
};

struct FunctionKey {
  std::uint8_t scan;
  Action byView[4];  // node list, statistics, node detail, chat
};

using A = Action;
constexpr FunctionKey kFunctionKeys[] = {
    {sc::F(1), {A::kHelp, A::kHelp, A::kHelp, A::kHelp}},
    {sc::F(2), {A::kGoStats, A::kNone, A::kGoStats, A::kChatJoin}},
    {sc::F(3), {A::kAlarmMenu, A::kFlagMenuAll, A::kFlagMenuNode, A::kChatList}},
    {sc::F(4), {A::kChatMenu, A::kResetStats, A::kChatMenu, A::kChatMenu}},
    {sc::F(5), {A::kEvents, A::kNone, A::kNone, A::kNone}},
    {sc::F(6), {A::kSystemControl, A::kNone, A::kSystemControl, A::kNone}},
    {sc::F(7), {A::kUserControl, A::kNone, A::kUserControl, A::kNone}},
    {sc::F(8), {A::kPrograms, A::kPrograms, A::kPrograms, A::kPrograms}},
    {sc::F(9), {A::kNodeLog, A::kNone, A::kNodeLog, A::kNone}},
    {sc::F(10), {A::kQuit, A::kQuit, A::kQuit, A::kQuit}},
    {sc::kAltF4, {A::kConfigEditor, A::kConfigEditor, A::kConfigEditor, A::kConfigEditor}},
    {sc::kAltF9, {A::kMonitorLog, A::kNone, A::kMonitorLog, A::kNone}},
};

void GoToView(Console& con, int view, bool refresh) {
  con.state.viewMode = view;
  mvdisp::ShowScreen(con);
  mvdisp::RefreshAndShow(con, refresh);
}

std::string NodeLogName(int node) { return "ACTIVITY." + std::to_string(node + 1000).substr(1); }

void ReloadAfterEditor(Console& con) {
  mvinit::SetStartupState(con);
  mvinit::LoadConfiguration(con);
  con.nodes.Resize(con.settings.maxNode);  // the nodes' marks and pending requests stay
  GoToView(con, console::kViewNodeList, true);
}

// Runs a hook of a later subsystem when it is wired, and reports whether it ran.
bool Run(const std::function<void()>& hook) {
  if (!hook) return false;
  hook();
  return true;
}

void RunAction(Console& con, Action action) {
  console::ConsoleState& s = con.state;
  console::Actions& act = con.actions;
  switch (action) {
    case A::kNone:
      break;
    case A::kHelp:
      s.helpShown = true;
      mvdisp::ShowScreen(con);
      break;
    case A::kGoStats:
      GoToView(con, console::kViewStats, false);
      break;
    case A::kAlarmMenu:
      Run(act.alarmMenu);
      break;
    case A::kFlagMenuAll:
      Run(act.flagMenuAll);  // the menu ends with its own refresh and redraw
      break;
    case A::kFlagMenuNode:
      if (Run(act.flagMenuNode)) mvdisp::ShowView(con);
      break;
    case A::kChatList:
      Run(act.chatList);
      break;
    case A::kChatMenu:
      Run(act.chatMenu);
      break;
    case A::kResetStats:
      if (Run(act.resetStats)) mvdisp::ShowView(con);
      break;
    case A::kChatJoin:
      Run(act.chatJoin);
      break;
    case A::kEvents:
      if (Run(act.eventsList)) s.LastRefreshTime = s.LastActivityTime = Now(con);
      break;
    case A::kSystemControl:
      Run(act.systemControl);
      break;
    case A::kUserControl:
      Run(act.userControl);
      break;
    case A::kPrograms:
      if (Run(act.programs)) s.LastRefreshTime = s.LastActivityTime = Now(con);
      break;
    case A::kNodeLog:
      ViewLog(con, NodeLogName(s.currentNode), kNodeLogMode);
      mvdisp::RefreshAndShow(con, true);
      break;
    case A::kQuit:
      Quit(con);
      break;
    case A::kConfigEditor:
      if (con.hooks.runConfigEditor) {
        con.hooks.runConfigEditor();
        ReloadAfterEditor(con);
      }
      break;
    case A::kMonitorLog:
      ViewLog(con, "MVMON.LOG", kMonitorLogMode);
      mvdisp::RefreshAndShow(con, true);
      break;
  }
}

bool IsExtended(const std::string& keyText) { return keyText.size() == 2 && keyText[0] == '\0'; }

void NodeBatchKey(Console& con) {
  const console::ConsoleState& s = con.state;
  const std::uint8_t sc = s.keyWaiting.scan;
  if (!IsExtended(s.keyText) || (sc != sc::kEnter && sc != sc::kAltF1)) return;
  if (s.viewMode != console::kViewNodeList && s.viewMode != console::kViewDetail) return;
  if (con.settings.nodeBatPref.empty()) return;
  if (con.actions.nodeBatch && con.actions.nodeBatch(s.currentNode)) {
    common::ClearBox(con.pf, 1, 1, 25, 80, 7);
    mvdisp::ShowScreen(con);
    mvdisp::RefreshAndShow(con, true);
  }
}

void EscapeKey(Console& con) {
  console::ConsoleState& s = con.state;
  if (s.viewMode == console::kViewStats || s.viewMode == console::kViewDetail) {
    GoToView(con, console::kViewNodeList, true);
  } else if (s.viewMode == console::kViewChat) {
    if (s.ChatMode == 2 && con.hooks.chatSendBye) con.hooks.chatSendBye();
    s.ChatMode = 0;
    s.ChatNode = 0;
    if (s.SaverActive) mvdisp::StopSaver(con);
    GoToView(con, console::kViewNodeList, true);
  }
}

void EnterKey(Console& con) {
  console::ConsoleState& s = con.state;
  if (s.viewMode == console::kViewNodeList) {
    GoToView(con, console::kViewDetail, false);
  } else if (s.viewMode == console::kViewStats || s.viewMode == console::kViewDetail) {
    GoToView(con, console::kViewNodeList, false);
  } else if (s.viewMode == console::kViewChat && s.ChatMode == 2) {
    if (con.hooks.chatSendLine) con.hooks.chatSendLine();
    common::FastPrint(con.pf, std::string(75, ' '), 23, 2, 15);
    s.keyText.clear();
    s.keyWaiting.ascii = 0;
  }
}

}  // namespace

void KeyHandler(Console& con) {
  console::ConsoleState& s = con.state;
  NodeBatchKey(con);
  if (s.keyText == " " && s.viewMode != console::kViewChat) {
    mvdisp::RefreshAndShow(con, true);
    return;
  }
  if (s.keyText == "\x1b") EscapeKey(con);
  if (s.keyText == "\r") EnterKey(con);
  if (s.keyWaiting.ascii > 0 && s.ChatMode == 2 && con.hooks.chatTypeKey) con.hooks.chatTypeKey(s.keyWaiting.ascii);
  const int view = std::min(s.viewMode, console::kViewChat);
  for (const FunctionKey& fk : kFunctionKeys) {
    if (fk.scan == s.keyWaiting.scan) {
      RunAction(con, fk.byView[view]);
      return;
    }
  }
  mvdisp::CursorKey(con, s.keyWaiting.scan);
}

}  // namespace mvmon
