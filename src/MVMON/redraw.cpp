#include "MVMON/redraw.h"

#include "MVDISP/keybar.h"
#include "MVDISP/screens.h"
#include "MVDISP/views.h"
#include "MVFILE/node_model.h"
#include "MVMON/alarm/alarm_command.h"
#include "MVMON/file_wake.h"
#include "MVMON/mqtt/mqtt_link.h"
#include "MVMON/node_control.h"
#include "MVMON/web_link.h"
#include "common/screen.h"
#include "console/console.h"

namespace mvmon {
namespace {

void RaiseForCommand(console::Console& con, const mvfile::PassReport& report) {
  if (!con.alarmCommand) return;
  for (const mvfile::RaisedAlarm& a : report.alarms) {
    const mvfile::NodeState& node = con.nodes[a.node].model;
    const std::string text = mvfile::AlarmText(a.kind, node);
    RaiseOccasion(*con.alarmCommand, {mvfile::AlarmName(a.kind), a.node, node.callerName, text});
  }
  if (report.systemDown) RaiseOccasion(*con.alarmCommand, {"systemdown", 0, "", "Every node is down"});
}

// Row 1 says what the bring-down is at: the pass that finds every node down says so at once.
// Under help or the saver the frame comes back whole later, and the editor has no such row.
void ShowSystemDown(console::Console& con, const mvfile::PassReport& report) {
  const console::ConsoleState& s = con.state;
  if (report.systemDown && !s.helpShown && !s.SaverActive && s.viewMode != console::kViewConfig)
    mvdisp::ShowFrameTexts(con);
}

}  // namespace

mvfile::PassReport RefreshNodes(console::Console& con, mvfile::PassWrites* writes) {
  ChangesReadByPass(con);
  mvfile::PassReport report = mvfile::RefreshNodeInfo(con, writes);
  CarryOutPass(con, report);
  ShowSystemDown(con, report);
  RaiseForCommand(con, report);
  if (con.mqtt) con.mqtt->Publish(con, report);
  if (con.web) con.web->Publish(con, report);
  return report;
}

void RefreshAndShow(console::Console& con, bool refresh) {
  con.state.LastActivityTime = Now(con);
  if (refresh) {
    RefreshNodes(con);
    con.state.LastRefreshTime = Now(con);
  }
  mvdisp::ShowView(con);
  con.state.LastActivityTime = Now(con);
}

void DrawAgain(console::Console& con, console::Redraw what) {
  using console::Redraw;
  if (Has(what, Redraw::kCleared)) common::ClearScreen(con.pf);
  if (Has(what, Redraw::kCleared | Redraw::kScreen)) mvdisp::ShowScreen(con);
  if (Has(what, Redraw::kCleared | Redraw::kScreen | Redraw::kView | Redraw::kRefresh))
    RefreshAndShow(con, Has(what, Redraw::kRefresh));
  else if (Has(what, Redraw::kKeyBar))
    mvdisp::DrawKeyBar(con);
}

}  // namespace mvmon
