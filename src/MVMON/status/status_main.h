// The reader modes of MVMON: --status (one snapshot) and --watch (change events until
// SIGTERM or SIGINT; SIGHUP reads MVMON.CFG again). Neither takes the terminal or writes a
// file.
#pragma once

#include <cstdio>
#include <string>

#include "MVINIT/settings.h"
#include "MVMON/mqtt/mqtt_options.h"
#include "MVMON/status/reader_host.h"
#include "MVMON/status/status_options.h"

namespace platform {
class Clock;
class DosFiles;
}  // namespace platform

namespace mvmon {

class AlarmCommand;
class MqttPublisher;

// Exit codes: 0 done, 1 the output could not be written, 2 bad usage or a required file
// missing or unreadable (the message on standard error names it).
int RunStatus(const StatusOptions& options, const char* argv0);
// With --mqtt, --watch publishes what it reads too.
int RunWatch(const StatusOptions& options, const char* argv0, const MqttOptions& mqtt = {});

// The drive map and the settings, as the console would see them from here; 0 or the exit
// code, the message already on standard error.
int SetupReader(const StatusOptions& options, const char* argv0, const ReaderHost& host, mvinit::Settings& s);
// After a SIGHUP: the configuration file and the BBS's files it names read again into
// settings. One that cannot be read leaves the settings as they were; a line on err says
// which happened.
void ReadSettingsAgain(const ReaderHost& host, const std::string& config, mvinit::Settings& settings,
                       std::FILE* err);

// The watch loop itself, over given files, clock and streams.
struct WatchIo {
  platform::DosFiles& files;
  const platform::Clock& clock;
  std::FILE* out;
  std::FILE* err;
  const std::string& config;  // read again on SIGHUP
};
// Ends with 0 when a termination signal arrives; a SIGHUP reads the settings again.
int WatchLoop(const WatchIo& io, mvinit::Settings& settings, bool json, AlarmCommand* alarm,
              MqttPublisher* mqtt = nullptr);

}  // namespace mvmon
