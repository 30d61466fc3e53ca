// The console's side of the alarms of a refresh pass.
#include "MVFILE/alarms.h"

#include "common/dates.h"
#include "console/console.h"
#include "console/monitor_log.h"

namespace mvfile {
namespace {

// Used only when a security alarm would start at clock value 0 and is stored as 1 instead.
constexpr int kMidnightDelayTicks = 18;

// n indexes con.nodes directly, so it must be a valid index there. The hung lines print time3 and
// date3 as they stand in the entry, so both must be filled in before this runs.
void LogAlarm(console::Console& con, int n, AlarmKind kind) {
  const NodeEntry& entry = con.nodes[n];
  const NodeState& node = entry.model;
  switch (kind) {
    case AlarmKind::kHung:
      console::WriteLogLine(con, HungLogLine(n));
      console::WriteLogLine(con, HungDetailLine(node.callerName, entry.time3, entry.date3));
      break;
    case AlarmKind::kPage:
      con.state.pageAlarmStart = console::Now(con);
      console::WriteLogLine(con, PageLogLine(node.callerName));
      break;
    case AlarmKind::kVip:
      con.state.vipAlarmStart = console::Now(con);
      console::WriteLogLine(con, VipLogLine(node.callerName));
      break;
    // Nothing is logged or timed here, yet ReportAlarms still adds the alarm to raised.
    case AlarmKind::kBadCaller:
      break;
    case AlarmKind::kSecTrap:
      con.state.secAlarmStart = console::Now(con);
      if (con.state.secAlarmStart == 0) {  // 0 would read as "not sounding"
        con.state.secAlarmStart = 1;
        common::Delay(con.pf, kMidnightDelayTicks);
      }
      console::WriteLogLine(con, SecTrapLogLine(node.callerName, node.secLevel));
      break;
  }
}

}  // namespace

void ReportAlarms(console::Console& con, int n, AlarmSet alarms, std::vector<RaisedAlarm>& raised) {
  // Alarms go out in the order of kAlarmKinds, whatever order they were added to the set. raised
  // is only appended to, so one vector can collect several nodes.
  for (const AlarmKind kind : kAlarmKinds) {
    if (!alarms.Has(kind)) continue;
    LogAlarm(con, n, kind);
    raised.push_back({n, kind});
  }
}

}  // namespace mvfile
