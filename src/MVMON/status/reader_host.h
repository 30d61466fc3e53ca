// The machine a headless reader runs on: its files, the clock its waits, deadlines and
// passes are measured on, and how the time of a wait passes (a test's virtual clock moves
// on). The readers read the BBS's records through the one record access, as the console does,
// but show nothing and end nothing while they wait.
#pragma once

#include <cstdint>
#include <functional>
#include <span>

#include "MVFILE/record_access.h"

namespace platform {
class Clock;
class DosFiles;
class FileChanges;
class Platform;
}  // namespace platform

namespace mvmon {

struct ReaderHost {
  platform::DosFiles& files;
  const platform::Clock& clock;
  std::function<void(double seconds)> pause;
  // The wake-ups on a change of the file and the proof that it did not change; null: none.
  platform::FileChanges* changes = nullptr;
};
// This machine: the files and clock given, and a pause that sleeps.
ReaderHost RealHost(platform::DosFiles& files, const platform::Clock& clock);
// A platform's files and clock, its pauses the platform's sleeps.
ReaderHost PlatformHost(platform::Platform& pf);

inline constexpr double kReaderLockPause = 0.002;  // seconds between two tries of a locked record

// Record recno of the open handle (records of buffer's length) under its lock, waiting up to
// wait seconds for a lock another program holds.
mvfile::ReadResult ReadShared(const ReaderHost& host, int handle, std::int32_t recno,
                              std::span<std::uint8_t> buffer, double wait);

}  // namespace mvmon
