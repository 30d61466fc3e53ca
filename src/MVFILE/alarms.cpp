// Alarm detection for one node of a refresh pass.
#include "MVFILE/alarms.h"

#include <algorithm>
#include <cmath>

#include "MVFILE/node_record.h"
#include "MVMON/node_control.h"
#include "common/dates.h"
#include "common/format.h"
#include "console/console.h"
#include "console/monitor_log.h"

namespace mvfile {
namespace {

constexpr int kMidnightDelayTicks = 18;

// Without trailing blanks, as a view: the checks run for every node of every pass.
char FoldAscii(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

bool SameIgnoringAsciiCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return FoldAscii(x) == FoldAscii(y); });
}

std::string_view TrimmedEnd(std::string_view text) {
  const auto end = text.find_last_not_of(' ');
  return end == std::string_view::npos ? std::string_view{} : text.substr(0, end + 1);
}

// Today's day number, worked out again only when the date changes.
int TodayNumber(const platform::Date& date) {
  thread_local platform::Date last{0, 0, 0};
  thread_local int day = 0;
  if (!(date == last)) {
    day = common::DateToDay(common::DateText(date));
    last = date;
  }
  return day;
}

// The day number of a due-off date text: the callers of a board are mostly due off on the
// same day or two, so the last one is kept.
int DueDay(std::string_view date) {
  thread_local std::string last;
  thread_local int day = 0;
  thread_local bool known = false;
  if (!known || date != last) {
    day = common::DateToDay(date);
    last.assign(date);
    known = true;
  }
  return day;
}

void RaiseAlarm(console::Console& con, std::string_view kind, int n, std::string_view caller, std::string_view text) {
  if (con.upCalls.alarmRaised) con.upCalls.alarmRaised({kind, n, caller, text});
}

bool KnownNode(const console::Console& con, int n) { return n >= 1 && n <= con.nodes.MaxNode(); }

}  // namespace

bool PastDueOff(std::string_view date3, std::string_view time3, const platform::Now& now, int tolerance) {
  const int dueDay = DueDay(date3);
  const int today = TodayNumber(now.date);
  if (today > dueDay) return true;
  if (today < dueDay) return false;
  const double due = static_cast<double>(common::TimeToSecs(TrimmedEnd(time3)));
  if (!(due < now.seconds)) return false;
  const double limit = std::round(due + tolerance);
  if (limit > kSecondsPerDay) return false;  // the date test takes over after midnight
  return now.seconds > limit;
}

std::string HungLogLine(int n) { return "Possible Hung Node # " + std::to_string(n) + " Detected"; }

std::string HungDetailLine(std::string_view callerName, std::string_view time3, std::string_view date3) {
  return "  " + std::string(callerName) + " was due off system at " + std::string(time3) + " On " +
         std::string(date3);
}

std::string HungAlarmText(int n, std::string_view callerName, std::string_view time3, std::string_view date3) {
  return HungLogLine(n) + ";" + HungDetailLine(callerName, time3, date3);
}

std::string PageLogLine(std::string_view callerName) { return "User " + std::string(callerName) + " Paged the sysop!"; }

std::string VipLogLine(std::string_view callerName) {
  return "VIP caller " + std::string(callerName) + " detected on system";
}

std::string BadCallerLogLine(std::string_view callerName) { return common::RTrim(callerName) + " Autologged off"; }

std::string SecTrapLogLine(std::string_view callerName, std::string_view secLevel) {
  return "Security Trap caller " + std::string(callerName) + " At level " + common::RTrim(secLevel) +
         " detected on system";
}

// The lists are held upper-cased as read from MVMON.CFG, while the BBS writes names and
// levels as it pleases ("Sysop"): letter case never decides a match.
int MatchList(std::string_view text, const std::vector<std::string>& list) {
  if (list.empty()) return 0;
  const std::string_view wanted = TrimmedEnd(text);
  if (wanted.empty()) return 0;
  for (const std::string& entry : list)
    if (SameIgnoringAsciiCase(TrimmedEnd(entry), wanted)) return -1;
  return 0;
}

void CheckHung(console::Console& con, int n, std::string_view callerName) {
  if (!KnownNode(con, n)) return;
  NodeEntry& node = con.nodes[n];
  node.hungFlag = PastDueOff(node.date3, node.time3, con.pf.clock().Read(), con.settings.hungTolerance) ? -1 : 0;
  if (!node.hungFlag) {
    node.hungLogged = 0;
    return;
  }
  node.statusCode = kStatusHung;
  node.statusText = StatusText(kStatusHung);
  if (!node.hungLogged) {
    console::WriteLogLine(con, HungLogLine(n));
    const std::string detail = HungDetailLine(callerName, node.time3, node.date3);
    console::WriteLogLine(con, detail);
    RaiseAlarm(con, "hung", n, callerName, HungAlarmText(n, callerName, node.time3, node.date3));
    node.hungLogged = -1;
  }
  if (con.state.HungAlarmState == console::HungAlarm::kQuiet)
    con.state.HungAlarmState = console::HungAlarm::kRaised;
}

void CheckPage(console::Console& con, int n, std::string_view callerName) {
  if (!KnownNode(con, n)) return;
  NodeEntry& node = con.nodes[n];
  if (node.statusCode != kStatusLoggedOn || !node.flag[kFlagPagingSysop]) return;
  node.statusCode = kStatusPagingSysop;
  node.statusText = StatusText(kStatusPagingSysop);
  if (node.pageMark == -1) return;
  con.state.pageAlarmStart = Now(con);
  node.pageMark = -1;
  console::WriteLogLine(con, PageLogLine(callerName));
  RaiseAlarm(con, "page", n, callerName, PageLogLine(callerName));
}

void CheckVip(console::Console& con, int n, std::string_view callerName) {
  if (!KnownNode(con, n)) return;
  NodeEntry& node = con.nodes[n];
  if (!con.settings.callerAlarm.on || node.vipMark != 0) return;
  node.vipFlag = MatchList(callerName, con.settings.vipCallers);
  if (!node.vipFlag) return;
  con.state.vipAlarmStart = Now(con);
  node.vipMark = -1;
  console::WriteLogLine(con, VipLogLine(callerName));
  RaiseAlarm(con, "vip", n, callerName, VipLogLine(callerName));
}

void CheckBadCaller(console::Console& con, int n, std::string_view callerName) {
  if (!KnownNode(con, n)) return;
  NodeEntry& node = con.nodes[n];
  if (!MatchList(callerName, con.settings.badCallers)) {
    if (node.DownRequest == kBadCallerLoggedOff) node.DownRequest = kNoRequest;
    return;
  }
  if (node.DownRequest != kNoRequest) return;
  mvmon::LogOffCaller(con, n);
  console::WriteLogLine(con, BadCallerLogLine(callerName));
  RaiseAlarm(con, "badcaller", n, callerName, BadCallerLogLine(callerName));
  node.DownRequest = kBadCallerLoggedOff;
}

void CheckSecurityTrap(console::Console& con, int n, std::string_view callerName) {
  if (!KnownNode(con, n)) return;
  NodeEntry& node = con.nodes[n];
  if (!con.settings.secAlarm.on || node.secTrapMark != 0) return;
  node.secTrapMark = MatchList(node.secLevel, con.settings.securityAlarms);
  if (!node.secTrapMark) return;
  con.state.secAlarmStart = Now(con);
  if (con.state.secAlarmStart == 0) {  // 0 would read as "not sounding"
    con.state.secAlarmStart = 1;
    common::Delay(con.pf, kMidnightDelayTicks);
  }
  const std::string line = SecTrapLogLine(callerName, node.secLevel);
  console::WriteLogLine(con, line);
  RaiseAlarm(con, "sectrap", n, callerName, line);
}

}  // namespace mvfile
