/*
 * Starts the alarm command in the background for each occasion and turns what its runs report into
 * log lines. Raise files a new run in runs_ under the job's id. Raise and Poll both go through
 * Collect, which passes the reports on to Output and Ended and then forgets the runs that are
 * over. Output and ends are picked up only in those calls, so Poll has to be called regularly.
 */
#include "MVMON/alarm/alarm_command.h"

#include <chrono>
#include <cmath>
#include <cstring>

#include "common/format.h"
#include "console/console.h"
#include "platform/background.h"
#include "platform/cp437.h"
#include "platform/errno_text.h"

namespace mvmon {
namespace {

std::string Label(std::string_view alarm, int node) {
  std::string label(alarm);
  if (node != 0) label += ", node " + std::to_string(node);
  return label;
}

std::string SecondsText(double seconds) {
  const double whole = std::round(seconds);
  // A whole number of seconds is shown without decimals: 30.0 gives "30 s", 2.5 gives "2.5 s".
  if (std::fabs(seconds - whole) < 1e-9) return std::to_string(static_cast<long>(whole)) + " s";
  char text[32];
  std::snprintf(text, sizeof text, "%.1f s", seconds);
  return text;
}

}  // namespace

AlarmCommand::AlarmCommand(std::string command, double timeoutSeconds, LogSink log)
    : command_(std::move(command)), timeout_(timeoutSeconds), log_(std::move(log)) {}

AlarmCommand::~AlarmCommand() {
  // Drops are otherwise logged only when a later occasion finds a free place, so the last ones
  // would go unmentioned.
  ReportDropped();
  if (Running() > 0)
    log_("Alarm command: " + std::to_string(Running()) + " still running at the end, stopped");
}

void AlarmCommand::ReportDropped() {
  if (dropped_ == 0) return;
  log_("Alarm command: " + std::to_string(dropped_) + (dropped_ == 1 ? " occasion" : " occasions") +
       " dropped while " + std::to_string(kMaxAlarmCommands) + " commands were running");
  dropped_ = 0;
}

void AlarmCommand::Raise(std::string_view alarm, int node, std::string_view caller, std::string_view text) {
  Collect();  // a command that just ended frees its place
  if (Running() >= kMaxAlarmCommands) {
    ++dropped_;
    return;
  }
  // A place is free here, so everything dropped since the last start is summed up in one line
  // ahead of the new run.
  ReportDropped();
  const std::vector<std::string> env = {
      "MVMON_ALARM=" + std::string(alarm), "MVMON_NODE=" + (node != 0 ? std::to_string(node) : std::string()),
      "MVMON_CALLER=" + std::string(caller), "MVMON_TEXT=" + std::string(text)};
  int id = 0;
  if (const int err = jobs_.Start(command_, env, id)) {
    log_("Alarm command could not start (" + Label(alarm, node) + "): " + platform::ErrnoText(err));
    return;
  }
  Run& run = runs_[id] = Run{};
  run.label = Label(alarm, node);
}

void AlarmCommand::Poll() {
  if (Running() == 0) return;
  // A steady clock, so that setting the system time neither stalls nor hurries the polling.
  const double now =
      std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
  if (now - lastPoll_ < kAlarmPollInterval) return;
  lastPoll_ = now;
  Collect();
}

// The first line waits until a second comes or the run ends: when the shell could not start
// the command (exit code 126 or 127 and the shell's own message), that line is its reason,
// and the two make one log line.
void AlarmCommand::Output(Run& run, std::string_view line) {
  ++run.lines;
  // Nothing would flush a line held after the end of its run, so a first line that comes that late
  // is logged at once.
  if (run.lines == 1 && !run.ended) {
    run.held = common::CleanLine(line, kAlarmOutputWidth);
    return;
  }
  FlushHeld(run);
  if (run.lines <= kAlarmOutputLines) log_("Alarm command: " + common::CleanLine(line, kAlarmOutputWidth));
  if (run.lines == kAlarmOutputLines + 1)
    log_("Alarm command (" + run.label + "): further output not logged");
}

void AlarmCommand::FlushHeld(Run& run) {
  if (run.held) log_("Alarm command: " + *run.held);
  run.held.reset();
}

void AlarmCommand::Ended(Run& run, int status) {
  run.ended = true;
  // A prefix test: rfind from position 0 can match only at the start of the line.
  const bool shellSaid = run.held && run.held->rfind(std::string(platform::kBackgroundShell) + ":", 0) == 0;
  if ((status == 126 || status == 127) && run.lines == 1 && shellSaid) {
    log_("Alarm command could not start (" + run.label + "): " + *run.held);
    run.held.reset();
    return;
  }
  FlushHeld(run);
  if (status != 0) log_("Alarm command (" + run.label + ") ended with exit code " + std::to_string(status));
}

void AlarmCommand::Collect() {
  if (Running() == 0) return;
  for (platform::BackgroundCommands::Report& r : jobs_.Poll(timeout_)) {
    Run& run = runs_[r.id];
    switch (r.kind) {
      case platform::BackgroundCommands::Report::kOutput:
        Output(run, r.line);
        break;
      case platform::BackgroundCommands::Report::kKilled:
        run.ended = true;
        FlushHeld(run);
        log_("Alarm command (" + run.label + ") killed after " + SecondsText(timeout_));
        break;
      case platform::BackgroundCommands::Report::kExited:
        Ended(run, r.status);
        break;
    }
  }
  // Forget the runs that are over.
  if (static_cast<int>(runs_.size()) > Running()) {
    // Done after the loop, because a later report of the same batch may still name a finished run,
    // and runs_[r.id] would then create an empty one without its label.
    std::map<int, Run> keep;
    for (auto& [id, run] : runs_)
      if (jobs_.IsRunning(id)) keep.emplace(id, std::move(run));
    runs_ = std::move(keep);
  }
}

void RaiseOccasion(AlarmCommand& command, const console::AlarmOccasion& o) {
  command.Raise(o.alarm, o.node, platform::Cp437TextToUtf8(common::RTrim(o.caller)),
                platform::Cp437TextToUtf8(o.text));
}

}  // namespace mvmon
