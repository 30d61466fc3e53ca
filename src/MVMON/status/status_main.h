// The reader modes of MVMON: --status (one snapshot) and --watch (change events until
// SIGTERM or SIGINT; SIGHUP reads MVMON.CFG again). Neither takes the terminal or writes a
// file.
#pragma once

#include <cstdio>
#include <memory>
#include <string>
#include <string_view>

#include "MVINIT/settings.h"
#include "MVMON/status/headless_loop.h"
#include "MVMON/status/reader_host.h"
#include "MVMON/status/status_options.h"
#include "platform/clock.h"
#include "platform/file_changes.h"
#include "platform/files.h"

namespace mvmon {

// Exit codes: 0 done, 1 the output could not be written, 2 bad usage or a required file
// missing or unreadable (the message on standard error names it).
int RunStatus(const StatusOptions& options, const char* argv0);
// more, when given, makes one more sink once the settings are read (the MQTT link of
// --watch --mqtt).
int RunWatch(const StatusOptions& options, const char* argv0, const SinkFactory& more = {});

// A reader on this machine: its files and clock, and the settings as the console would see
// them from here.
struct LocalReader {
  // The drive map, then the settings: 0 or the exit code, the message already on standard
  // error.
  int Setup(const StatusOptions& options, const char* argv0);

  platform::DosFiles files;
  const platform::SystemClock clock{};
  std::unique_ptr<platform::FileChanges> changes;  // none with --poll
  ReaderHost host = RealHost(files, clock);
  mvinit::Settings settings;
};
// After a SIGHUP: the configuration file and the BBS's files it names read again into
// settings. One that cannot be read leaves the settings as they were; a line on err says
// which happened.
void ReadSettingsAgain(const ReaderHost& host, const std::string& config, mvinit::Settings& settings,
                       std::FILE* err);

// --watch's own sinks: each event one line on out (JSON or text), and the alarm command.
class EventPrinter final : public ReadingSink {
 public:
  EventPrinter(std::FILE* out, bool json) : out_(out), json_(json) {}
  bool Take(const Snapshot& snapshot, const std::vector<ChangeEvent>& events) override;

 private:
  std::FILE* out_;
  bool json_;
};

class AlarmCommand;
class AlarmSink final : public ReadingSink {
 public:
  explicit AlarmSink(AlarmCommand& command) : command_(command) {}
  bool Take(const Snapshot& snapshot, const std::vector<ChangeEvent>& events) override;
  void Poll() override;
  bool Busy() const override;

 private:
  AlarmCommand& command_;
};

// The real loop's wait: until a signal, or seconds.
platform::Wakeup WaitForSignalOrTime(double seconds, int descriptor);

// A reader's log line ("MVMON: " and the line) on standard error.
void StderrLine(std::string_view line);

}  // namespace mvmon
