/*
 * Runs the two reader modes. Both first fill a LocalReader, which holds the files, the clock, the
 * change notices and the settings. RunStatus then takes one snapshot and prints it, while RunWatch
 * gathers the sinks and hands them to HeadlessLoop, which works until it ends with an exit code.
 * EventPrinter and AlarmSink receive the events of a reading through Take.
 */
#include "MVMON/status/status_main.h"

#include <memory>
#include <stdexcept>

#include "MVMON/alarm/alarm_command.h"
#include "MVMON/status/status_events.h"
#include "MVMON/status/status_json.h"
#include "MVMON/status/status_setup.h"
#include "MVMON/status/status_snapshot.h"
#include "MVMON/status/status_table.h"
#include "common/files.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "platform/signals.h"
#include "platform/stop_signals.h"
#include "platform/terminal_platform.h"

namespace mvmon {
namespace {

bool WriteLine(std::FILE* out, const std::string& line) {
  const bool ok = std::fputs(line.c_str(), out) >= 0 && std::fputc('\n', out) != EOF;
  // The flush makes a line reach a pipe at once instead of waiting in the buffer. It runs even
  // after a failed write, and success needs both.
  return std::fflush(out) == 0 && ok;
}

}  // namespace

int LocalReader::Setup(const StatusOptions& options, const char* argv0) {
  std::string message;
  try {
    // The drive map has to be in place before LoadReaderSettings looks for any file by its DOS
    // path.
    files.SetDriveMap(platform::LoadDriveMap("", platform::ProgramDir(argv0)));
  } catch (const std::runtime_error& e) {
    std::fprintf(stderr, "MVMON: %s\n", e.what());
    return kUsageExitCode;
  }
  // With --poll host.changes stays null, and TakeSnapshot then reads the records every time.
  // Otherwise the host borrows the pointer, and changes in this object owns it.
  if (!options.poll) {
    changes = platform::MakeHostFileChanges();
    host.changes = changes.get();
  }
  if (const int rc = LoadReaderSettings(host, options.config, settings, message)) {
    // The message already starts with "MVMON: ", put there by status_setup.cpp, so no prefix is
    // added.
    std::fprintf(stderr, "%s\n", message.c_str());
    return rc;
  }
  return 0;
}

void ReadSettingsAgain(const ReaderHost& host, const std::string& config, mvinit::Settings& settings,
                       std::FILE* err) {
  // Loading goes into a fresh object because a load that fails half-way has already changed some
  // values. It also brings a setting that was taken out of the file back to its default.
  mvinit::Settings fresh;
  std::string message;
  if (LoadReaderSettings(host, config, fresh, message) == 0) {
    // Assigned into the same object, so code that holds a reference to the settings sees the new
    // values.
    settings = std::move(fresh);
    std::fprintf(err, "MVMON: %s read again (SIGHUP)\n", config.c_str());
  } else {
    std::fprintf(err, "%s; the settings read before stay (SIGHUP)\n", message.c_str());
  }
  std::fflush(err);
}

int RunStatus(const StatusOptions& options, const char* argv0) {
  LocalReader r;
  if (const int rc = r.Setup(options, argv0)) return rc;
  Snapshot snapshot;
  if (const int err = TakeSnapshot(r.host, r.settings, snapshot)) {
    std::fprintf(stderr, "MVMON: %s could not be opened (%s)\n", r.settings.nodeInfoPath.c_str(),
                 common::DosErrorText(err).c_str());
    return kUsageExitCode;
  }
  const std::string text =
      options.json ? SnapshotJson(snapshot).dump(2) : SnapshotTable(snapshot, options.wide);
  // The table is written as it stands, while the JSON text has no line end of its own and gets one
  // from WriteLine.
  const bool ok = options.json ? WriteLine(stdout, text)
                               : std::fputs(text.c_str(), stdout) >= 0 && std::fflush(stdout) == 0;
  return ok ? 0 : 1;
}

bool EventPrinter::Take(const Snapshot&, const std::vector<ChangeEvent>& events) {
  for (const ChangeEvent& e : events)
    if (!WriteLine(out_, json_ ? EventJson(e).dump() : e.time + " " + e.kind + " " + e.text)) return false;
  return true;
}

bool AlarmSink::Take(const Snapshot&, const std::vector<ChangeEvent>& events) {
  for (const ChangeEvent& e : events)
    if (IsAlarm(e)) command_.Raise(e.kind, e.node, e.caller, e.text);
  // True in all cases: what becomes of the alarm commands is not reported through Take.
  return true;
}

void AlarmSink::Poll() {
  command_.Poll();
}

bool AlarmSink::Busy() const {
  return command_.Running() > 0;
}

platform::Wakeup WaitForSignalOrTime(double seconds, int descriptor) {
  return platform::WaitForSignal(seconds, descriptor);
}

void StderrLine(std::string_view line) {
  // A string_view need not end in a null byte, so the length is passed as the precision.
  std::fprintf(stderr, "MVMON: %.*s\n", static_cast<int>(line.size()), line.data());
  std::fflush(stderr);
}

int RunWatch(const StatusOptions& options, const char* argv0, const SinkFactory& more) {
  // Comes before Setup because the default action of SIGHUP ends the process, and one could arrive
  // while the settings are being read.
  platform::CatchReloadSignal();  // catches the signals from here on
  LocalReader r;
  if (const int rc = r.Setup(options, argv0)) return rc;
  EventPrinter printer(stdout, options.json);
  // The list holds plain pointers. Their owners are locals of this function and so outlive the
  // loop; alarm is declared before alarmSink because the sink keeps a reference to it.
  std::vector<ReadingSink*> sinks{&printer};
  std::unique_ptr<AlarmCommand> alarm;
  std::unique_ptr<AlarmSink> alarmSink;
  if (!options.alarmCommand.empty()) {
    alarm = std::make_unique<AlarmCommand>(options.alarmCommand, options.alarmTimeout, StderrLine);
    sinks.push_back((alarmSink = std::make_unique<AlarmSink>(*alarm)).get());
  }
  std::unique_ptr<ReadingSink> extra = more ? more() : nullptr;
  if (extra) sinks.push_back(extra.get());
  const HeadlessIo io{r.host, WaitForSignalOrTime, stderr, options.config};
  return HeadlessLoop(io, r.settings, std::move(sinks)).Run();
}

}  // namespace mvmon
