// The one loop of the headless readers (--watch, --serve, and --watch with --mqtt): a reading
// of NODEINFO.DAT every REFRESH seconds on the host's clock, its change events made once and
// handed with it to each sink (the printed lines, the alarm command, the broker, the web
// page); SIGHUP reads the settings again, a termination signal ends it. Its waits are the one
// place a wake-up source plugs in.
#pragma once

#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "MVINIT/settings.h"
#include "MVMON/status/reader_host.h"
#include "MVMON/status/status_events.h"
#include "MVMON/status/status_snapshot.h"
#include "platform/stop_signals.h"

namespace mvmon {

// What a reader does with each reading.
class ReadingSink {
 public:
  virtual ~ReadingSink() = default;
  // The reading and its change events; false when the sink's output could not be written,
  // which ends the loop with 1.
  virtual bool Take(const Snapshot& snapshot, const std::vector<ChangeEvent>& events) = 0;
  // Between two readings, as often as Busy asks.
  virtual void Poll() {}
  virtual bool Busy() const { return false; }
};
using SinkFactory = std::function<std::unique_ptr<ReadingSink>()>;

// How the loop's waits pass: the real one waits for a signal or the file changes' descriptor
// given (-1 none) to be readable (platform::WaitForSignal), a test's moves a virtual clock on.
using LoopWait = std::function<platform::Wakeup(double seconds, int descriptor)>;

struct HeadlessIo {
  const ReaderHost& host;
  LoopWait wait;
  std::FILE* err;
  const std::string& config;  // read again on SIGHUP
};

class HeadlessLoop {
 public:
  HeadlessLoop(const HeadlessIo& io, mvinit::Settings& settings, std::vector<ReadingSink*> sinks);

  // One reading now, handed to the sinks: 0, the DOS error of the open (said once on err,
  // and when the file can be read again), or -1 when a sink could not write. retried: the
  // loop tries again (so the line says); a first reading that must succeed says only why not.
  int Read(bool retried = true);
  // Readings every REFRESH seconds (at least one), the first at once, and after each change
  // of the file (a short settle after it, a few a second at most), until a termination signal
  // (0) or a sink that could not write (1).
  int Run();

  const ReadingMemory& memory() const { return memory_; }

 private:
  platform::Wakeup WaitUntil(double until);
  double Seconds() const;  // of the host's clock, days included
  // Keeps the watch on the file the settings name; true when it changed since the last look.
  bool FileChanged();

  const HeadlessIo& io_;
  mvinit::Settings& settings_;
  std::vector<ReadingSink*> sinks_;
  ChangeDetector detector_;
  bool openFailed_ = false;
  ReadingMemory memory_;
  std::string watched_;  // the DOS path of the watch
  int watchId_ = -1;
  double changeDue_ = -1;  // when the reading a change asks for is due; -1 none
  double lastRead_ = -1;
};

}  // namespace mvmon
