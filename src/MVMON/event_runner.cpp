// The event runner. A run is recorded before its command starts, so a command that never
// comes back (a reboot) cannot make the event run again the same day. MVMON.CFG is replaced
// in one step by a complete new file; the previous file stays in MVMON.CF1.
#include "MVMON/event_runner.h"

#include <cmath>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "MVDISP/events_list.h"
#include "MVINIT/config_file.h"
#include "MVINIT/config_keys.h"
#include "MVINIT/config_parse.h"
#include "MVMON/action_log.h"
#include "MVMON/alarm/alarm_command.h"
#include "MVMON/system_control.h"
#include "common/dates.h"
#include "common/files.h"
#include "common/format.h"
#include "console/console.h"
#include "console/monitor_log.h"
#include "platform/files.h"

namespace mvmon {
namespace {

using console::Console;

constexpr const char* kConfigFile = "MVMON.CFG";
// The last-ran date's column, counted from the "=" of an EVENT line.
constexpr std::size_t kLastRanColumn = 1 + mvinit::EventColumnStart(&mvinit::Event::lastRan);
constexpr std::size_t kDateWidth = mvinit::EventColumnWidth(&mvinit::Event::lastRan);

// "Event NAME could not be recorded in MVMON.CFG (DOS error n (words))".
std::string NotRecorded(const mvinit::Event& e, int err) {
  return "Event " + common::RTrim(e.name) + " could not be recorded in " + kConfigFile + " (" +
         common::DosErrorText(err) + ")";
}

// What went wrong when a run is written into MVMON.CFG: the short text for row 1 and the
// log's whole line; both empty when nothing did.
struct RecordProblem {
  std::string shown, logged;
};

RecordProblem RecordRun(Console& con, mvinit::Event& e, const std::string& today) {
  platform::DosFiles& files = con.pf.files();
  std::string old;
  if (const int err = mvinit::ReadWholeFile(files, kConfigFile, old))
    return {NotRecorded(e, err), NotRecorded(e, err)};
  bool found = false;
  const std::string stamped = StampEventLine(old, e, today, found);
  if (!found)
    return {{},
            "Event " + common::RTrim(e.name) + " is no longer in " + kConfigFile +
                "; its run is not recorded there"};
  const mvinit::ReplaceResult r = mvinit::ReplaceConfigFile(files, stamped);
  if (!r.ok()) {
    const std::string text = NotRecorded(e, r.configError);
    return {text, text + "; " + kConfigFile + " and " + kConfigBackupFile + " are unchanged"};
  }
  if (r.backupError) {
    const std::string text = mvinit::BackupFailureText(r.backupError);
    return {text, text + "; " + mvinit::kBackupKeptText};
  }
  return {};
}

// Runs the command, then logs that it ran: what a built-in word could not write, the exit
// code of a command line.
void RunCommand(Console& con, const mvinit::Event& e) {
  // The command keeps the case it was written in; the three built-in words are words in any case.
  const std::string command = common::RTrim(e.command);
  const std::string word = mvinit::UpperCase(command);
  const std::string ran = "Event " + common::RTrim(e.name) + " ran: ";
  if (word == "DOWN") return LogAction(con, ran + command, StartSystemDown(con));
  if (word == "UP") return LogAction(con, ran + command, BringSystemBackUp(con));
  if (word == "REBOOT") return LogAction(con, ran + command, RebootAllNodes(con));
  if (command.empty()) return LogAction(con, ran + "(no command)");
  const int code = con.pf.RunCommand(e.command);
  LogAction(con, ran + command +
                     (code < 0 ? " (could not be started)" : " (exit code " + std::to_string(code) + ")"));
}

void RunEvent(Console& con, mvinit::Event& e, const std::string& today) {
  const RecordProblem problem = RecordRun(con, e, today);
  // Kept in memory whatever the file said, so the event does not run again every minute.
  e.lastRan = today;
  if (!problem.logged.empty()) console::WriteLogLine(con, problem.logged);
  // The log may be on the same full disk: the sysop sees it on row 1 too.
  if (!problem.shown.empty()) con.state.rowOneNotice = problem.shown;
  if (con.alarmCommand)
    RaiseOccasion(
        *con.alarmCommand,
        {"event", 0, "", "Event " + common::RTrim(e.name) + " started: " + common::RTrim(e.command)});
  RunCommand(con, e);
}

int Number(std::string_view text) {
  return mvinit::ConfigNumber(text);
}

}  // namespace

bool DueByDate(const mvinit::Event& e, std::string_view today) {
  // A date without digits ("  -  -", left by older editors) is a date never set: never run.
  if (e.lastRan.find_first_of("0123456789") == std::string::npos) return true;
  if (e.lastRan == today) return false;
  if (e.frequency == "D") {
    const int w = common::DayOfWeek(today);
    return w > 0 && static_cast<std::size_t>(w) <= e.days.size() &&
           e.days[static_cast<std::size_t>(w) - 1] != ' ';
  }
  if (e.frequency == "M") return today.size() >= 5 && Number(e.dayOfMonth) == Number(today.substr(3, 2));
  return false;
}

namespace {

std::vector<std::string> SplitLines(std::string_view text) {
  if (const std::size_t eof = text.find('\x1a'); eof != std::string_view::npos) text = text.substr(0, eof);
  std::vector<std::string> lines;
  std::size_t pos = 0;
  while (pos < text.size()) {
    const std::size_t end = text.find_first_of("\r\n", pos);
    const std::size_t lineEnd = end == std::string_view::npos ? text.size() : end;
    lines.emplace_back(text.substr(pos, lineEnd - pos));
    pos = lineEnd;
    if (pos < text.size() && text[pos] == '\r') ++pos;
    if (pos < text.size() && text[pos] == '\n') ++pos;
  }
  return lines;
}

bool SameEvent(const mvinit::Event& a, const mvinit::Event& b) {
  return a.name == b.name && a.startTime == b.startTime && a.endTime == b.endTime &&
         a.frequency == b.frequency && a.days == b.days && a.dayOfMonth == b.dayOfMonth &&
         common::RTrim(a.command) == common::RTrim(b.command);
}

// Whether the raw line is an EVENT line for this event, read as the loader reads it.
bool IsLineOf(const std::string& line, const mvinit::Event& e) {
  mvinit::Settings read;
  mvinit::ApplyConfigLine(read, line, 1);
  return read.events.size() == 1 && SameEvent(read.events[0], e);
}

long StartOf(const mvinit::Event& e) {
  return common::TimeToSecs(e.startTime + ":00");
}

long EndOf(const mvinit::Event& e) {
  return common::TimeToSecs(e.endTime + ":00");
}

}  // namespace

std::string StampEventLine(std::string_view text, mvinit::Event& e, std::string_view date, bool& found) {
  std::vector<std::string> lines = SplitLines(text);
  const auto at = static_cast<std::size_t>(e.lineNumber - 1);
  std::size_t target = lines.size();
  // The file may have been edited by hand since it was read: then the event's line is
  // looked for, and no other line is ever written over.
  if (e.lineNumber >= 1 && at < lines.size() && IsLineOf(lines[at], e)) target = at;
  for (std::size_t i = 0; target == lines.size() && i < lines.size(); ++i)
    if (IsLineOf(lines[i], e)) target = i;
  found = target < lines.size();
  if (found) {
    std::string& line = lines[target];
    const std::size_t pos = line.find('=') + kLastRanColumn;
    // A line cut short by hand gets blanks up to the date rather than losing it.
    if (line.size() < pos + kDateWidth) line.resize(pos + kDateWidth, ' ');
    line.replace(pos, kDateWidth, date.substr(0, kDateWidth));
    e.lineNumber = static_cast<int>(target) + 1;
  }
  std::string out;
  for (const std::string& line : lines) out += line + "\r\n";
  return out;
}

bool RunDueEvents(Console& con) {
  const std::string today = common::DateText(con.pf.clock().Today());
  bool ran = false;
  for (mvinit::Event& e : con.settings.events) {
    if (!DueByDate(e, today)) continue;
    // Read again for each event: a command before it may have taken a while. Whole seconds,
    // so that the check at the top of the end minute is still inside the window.
    const double seconds = std::floor(con.pf.clock().SecondsSinceMidnight());
    if (seconds < StartOf(e) || seconds > EndOf(e)) continue;
    RunEvent(con, e, today);
    ran = true;
  }
  NoteNextEvent(con);
  return ran;
}

void NoteNextEvent(Console& con) {
  const std::string today = common::DateText(con.pf.clock().Today());
  const double seconds = std::floor(con.pf.clock().SecondsSinceMidnight());
  // A start of 00:00 is a start like any other: "none" is no value at all.
  std::optional<long> next;
  for (const mvinit::Event& e : con.settings.events) {
    if (!DueByDate(e, today) || (seconds >= StartOf(e) && seconds <= EndOf(e))) continue;
    if (!next || *next > StartOf(e)) next = StartOf(e);
  }
  con.state.NextEventText = next ? common::SecsToTime(static_cast<double>(*next)).substr(0, 5) : "";
}

}  // namespace mvmon
