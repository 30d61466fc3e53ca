// A read of one shared record that waits only briefly for its lock and never writes: what
// a reader of the BBS's files (a status snapshot, a watcher) needs, without the console's
// screen or log.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace platform {
class DosFiles;
}

namespace mvfile {

inline constexpr double kPeekLockWait = 0.05;  // seconds a reader waits for a locked record

struct PeekResult {
  int error = 0;          // 0, 70 when the lock was not granted in time, 73 without locks, or the read's
  std::size_t got = 0;    // bytes read; less than the record past the end of the file
};

// Record recno (1-based) of the open handle into buffer, under a lock of exactly its bytes
// (a read lock on a read-only handle), retried for up to maxWait seconds of real time.
PeekResult PeekRecord(platform::DosFiles& files, int handle, std::int32_t recno, std::span<std::uint8_t> buffer,
                      double maxWait = kPeekLockWait);

}  // namespace mvfile
