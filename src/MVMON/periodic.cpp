#include "MVMON/periodic.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "MVDISP/saver.h"
#include "MVDISP/screens.h"
#include "MVDISP/views.h"
#include "MVFILE/refresh.h"
#include "MVFILE/shared_io.h"
#include "MVMON/alarm/alarm_command.h"
#include "MVMON/bbs_claim.h"
#include "MVMON/chat.h"
#include "MVMON/event_runner.h"
#include "MVMON/file_wake.h"
#include "MVMON/mqtt/mqtt_link.h"
#include "MVMON/node_control.h"
#include "MVMON/redraw.h"
#include "MVMON/remote_commands.h"
#include "common/dates.h"
#include "common/screen.h"
#include "console/console.h"

namespace mvmon {
namespace {

double Since(double now, double then) {
  return std::fabs(now - then);
}

void WakeSaver(console::Console& con, double now) {
  console::ConsoleState& s = con.state;
  if (!s.SaverActive) return;
  s.LastActivityTime = now;
  mvdisp::StopSaver(con);
}

void TopOfMinute(console::Console& con, int seconds) {
  console::ConsoleState& s = con.state;
  if (RunDueEvents(con)) {
    if (!s.SaverActive) mvdisp::ShowScreen(con);  // else the saver's stop redraws
    RefreshNodes(con);
  }
  if (!s.SaverActive && s.rowOneNotice.empty()) {
    if (!s.NextEventText.empty())
      common::FastPrint(con.pf, "Next Event at " + s.NextEventText, 1, 3, con.colours.alert);
    else
      common::FastPrint(con.pf, std::string(19, '\xC4'), 1, 3, mvinit::kListColour);
  }
  // The hung marks are cleared each minute so a still-hung node sounds again.
  if (seconds <= con.settings.hungAlarm.seconds) {
    for (int n = 1; n <= con.nodes.MaxNode(); ++n) con.nodes[n].hungFlag = 0;
    s.HungAlarmState = console::HungAlarm::kQuiet;
  }
}

void SoundAlarms(console::Console& con, double now, int seconds) {
  console::ConsoleState& s = con.state;
  const mvinit::Settings& cfg = con.settings;
  platform::Speaker& speaker = con.pf.speaker();
  if (s.secAlarmStart != 0) {
    if (Since(now, s.secAlarmStart) < cfg.secAlarm.seconds)
      speaker.Play(con.tunes.security);
    else
      s.secAlarmStart = 0;
  }
  if (s.HungAlarmState != console::HungAlarm::kQuiet && cfg.hungAlarm.on &&
      (seconds <= cfg.hungAlarm.seconds || s.HungAlarmState == console::HungAlarm::kRaised)) {
    WakeSaver(con, now);
    s.HungAlarmState = console::HungAlarm::kSounding;
    speaker.Play(mvinit::kHungTune);
  }
  if (s.SystemDownState == console::SystemDown::kAllDown && Since(now, s.lastDownTuneTime) > 5) {
    s.lastDownTuneTime = now;
    speaker.Play(con.tunes.systemDown);
  }
  if (s.vipAlarmStart != 0 && Since(now, s.vipAlarmStart) < cfg.callerAlarm.seconds) {
    WakeSaver(con, now);
    s.LastActivityTime = now;
    if (cfg.callerAlarm.on) speaker.Play(con.tunes.vip);
  }
  if (s.pageAlarmStart != 0 && Since(now, s.pageAlarmStart) < cfg.pageAlarm.seconds) {
    WakeSaver(con, now);
    s.LastActivityTime = now;
    if (cfg.pageAlarm.on) speaker.Play(con.tunes.page);
  }
}

// A key waits to be answered: what the terminal holds is taken first.
bool KeyWaiting(console::Console& con) {
  if (!con.pf.keys.HasAny()) con.pf.TakeWaitingInput();
  return con.pf.keys.HasAny();
}

// Keys and clicks count as activity wherever they were read, in a window too.
void NoteInput(console::Console& con, double now) {
  console::ConsoleState& s = con.state;
  if (con.pf.inputCount == s.seenInputCount) return;
  s.seenInputCount = con.pf.inputCount;
  s.LastActivityTime = now;
}

void SaverTiming(console::Console& con, double now, TasksCaller caller) {
  console::ConsoleState& s = con.state;
  if (s.LastActivityTime == 0) s.LastActivityTime = now;
  if (Since(now, s.LastActivityTime) <= con.settings.saver) return;
  if (s.SaverActive || caller == TasksCaller::kMainLoop) mvdisp::Saver(con, true);
}

// The tunes, the clock and the saver: the part of a second's work that may run at any moment.
void TickWork(console::Console& con, const platform::Now& now, const std::string& clockText,
              TasksCaller caller) {
  console::ConsoleState& s = con.state;
  SoundAlarms(con, now.seconds, static_cast<int>(now.seconds) % 60);
  if (!s.SaverActive) {
    common::FastPrint(con.pf, clockText, 2, 70, mvinit::kListColour);
    common::FastPrint(con.pf, common::DateText(now.date), 2, 3, mvinit::kListColour);
  }
  SaverTiming(con, now.seconds, caller);
}

void EverySecond(console::Console& con, const platform::Now& now, const std::string& clockText,
                 TasksCaller caller) {
  console::ConsoleState& s = con.state;
  const int seconds = static_cast<int>(now.seconds) % 60;
  if (seconds == 0) TopOfMinute(con, seconds);
  if (s.viewMode == console::kViewChat) ChatFollow(con);
  s.lastClockText = clockText;
  TickWork(con, now, clockText, caller);
}

// The first pass writes the on-load settings (and clears every Paging Sysop flag) into each
// record as it reads it, one bounded wait in all, like the on-exit settings. A file it could
// not write gets them the slow way, retried, and is read again.
void FirstRefresh(console::Console& con) {
  con.state.firstRefreshDone = true;
  mvfile::PassWrites writes{{{mvfile::kFlagPagingSysop, 0}}, {}};
  for (const FlagChange& c : ToggleChanges(con.settings.onLoad)) writes.changes.push_back(c);
  if (!RefreshNodes(con, &writes).written) {
    SetFlagsOnEveryNode(con, writes.changes, writes.budget);
    RefreshNodes(con);
  }
  mvfile::LogUnwritten(con, "On-load settings", writes.budget);
}

}  // namespace

void PeriodicTasks(console::Console& con, TasksCaller caller) {
  console::ConsoleState& s = con.state;
  const platform::Now now = con.pf.clock().Read();
  NoteInput(con, now.seconds);
  const std::string clockText = common::SecsToTime(now.seconds);
  if (clockText != s.lastClockText) EverySecond(con, now, clockText, caller);
  if (con.alarmCommand) con.alarmCommand->Poll();
  if (con.mqtt && caller == TasksCaller::kMainLoop) RunRemoteCommands(con, *con.mqtt);
  if (con.web && caller == TasksCaller::kMainLoop) RunWebCommands(con, *con.web);
  // Called again inside a pass (before every node): the pass under way is the refresh. A key
  // that came in meanwhile is answered first (but for the first pass, which it would show):
  // the main loop comes back at once for the pass.
  if (!s.refreshInProgress && Since(now.seconds, s.LastRefreshTime) > con.settings.refresh &&
      !(caller == TasksCaller::kMainLoop && s.firstRefreshDone && KeyWaiting(con))) {
    // The second the pass falls in, so that the passes stay on the clock's tick however late
    // a wake-up or a pass is (REFRESH is whole seconds).
    s.LastRefreshTime = con.settings.refresh > 0 ? std::floor(now.seconds) : now.seconds;
    KeepBbsClaim(con);
    if (s.firstRefreshDone)
      RefreshNodes(con);
    else
      FirstRefresh(con);
    if (!s.SaverActive) mvdisp::ShowView(con);
  }
  if (caller == TasksCaller::kMainLoop && !KeyWaiting(con)) FollowFileChanges(con);
}

void KeepAlive(console::Console& con) {
  console::ConsoleState& s = con.state;
  const platform::Now now = con.pf.clock().Read();
  const std::string clockText = common::SecsToTime(now.seconds);
  // Once a second, and not in a second the loop has done already; the loop's own second
  // (the event check at :00 among it) is left for the loop. A wait may stand inside a window,
  // so a saver already on goes on but none starts here.
  if (clockText == s.keepAliveClockText || clockText == s.lastClockText) return;
  s.keepAliveClockText = clockText;
  TickWork(con, now, clockText, TasksCaller::kRefresh);
}

double SecondsToNextWork(console::Console& con) {
  const double now = con.pf.clock().SecondsSinceMidnight();
  const double toNextSecond = 1.0 - (now - std::floor(now));
  const double toRefresh = con.settings.refresh - Since(now, con.state.LastRefreshTime);
  // REFRESH 0 refreshes on every pass; the floor keeps that from spinning a core.
  if (con.settings.refresh <= 0) return std::max(0.02, std::min(toNextSecond, toRefresh) + 0.002);
  // One wake-up a second does the clock and the refresh, which stays on the tick; a little
  // past the boundary, so the clock text has changed when the wait ends.
  if (toRefresh < 0) return 0;  // left for a key
  const double change = SecondsToChangePass(con);
  if (change >= 0 && change < toNextSecond) return change;
  return toNextSecond + 0.002;
}

}  // namespace mvmon
