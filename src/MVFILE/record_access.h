// The one record access to the files the console shares with the BBS nodes: a record of
// fixed length read, written or changed under a lock of exactly its bytes, with the wait for
// a lock another program holds measured on the platform's clock. The console's refresh, its
// updates, its chat lines, the BBS definition files and every reader of NODEINFO.DAT go
// through it; what a front end does while an access waits (the clock kept going, a key
// ending the wait) or when one fails (the log line) is an observer of it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string_view>

#include "MVFILE/record_types.h"

namespace platform {
class Clock;
class DosFiles;
}  // namespace platform

namespace mvfile {

// How long an access waits for a lock another program holds. A node holds a record's lock
// only for one access, so a refusal is met with a burst of quick tries first (a node that
// locks again at once leaves only a short gap), then a pause, until limit seconds of the
// clock have passed.
struct LockWait {
  double limit = 0;
  int burst = 1;
  double pause = 0;
};

// What a front end does while an access of its waits, and when one fails.
class AccessObserver {
 public:
  virtual ~AccessObserver() = default;
  // Lets the time of a pause pass between two bursts; false ends the wait at once.
  virtual bool Pause(double seconds) = 0;
  // The lock call itself is missing (73): the console ends the program here.
  virtual void NoFileSharing() {}
  // A step of an access failed ("FILE LOCK FAILED", "FILE READ FAILED", "FILE WRITE FAILED").
  virtual void Failed(std::string_view what, std::string_view path, std::int32_t recno, int error) {
    (void)what, (void)path, (void)recno, (void)error;
  }
};

// An open file of fixed-length records, and where its accesses run.
struct RecordFile {
  platform::DosFiles& files;
  const platform::Clock& clock;
  AccessObserver& observer;
  int handle = -1;
  std::size_t length = kNodeRecordLength;  // of one record
  std::string_view path;                   // for the failure reports
};

// Seconds of the clock since start (a time of day); the midnight wrap counts as long past.
double Since(const platform::Clock& clock, double start);

// Takes the lock of record recno (1-based), waiting as `wait` says; retarget, when given,
// runs before each retry and may move recno (an append follows the end of the file). 0, or
// the error of the last try. A missing lock facility is told to the observer first. waited,
// when given, receives the seconds of the clock the wait took.
int LockRecord(const RecordFile& f, std::int32_t& recno, const LockWait& wait,
               const std::function<void(std::int32_t&)>& retarget = {}, double* waited = nullptr);
int UnlockRecord(const RecordFile& f, std::int32_t recno);

struct ReadResult {
  int error = 0;        // of the lock or the read; nothing was read then
  std::size_t got = 0;  // less than the record when the file ends inside it or before it
  double waited = 0;    // seconds of the clock spent waiting for the lock
};
// Record recno into buffer under its lock; bytes past the end of the file keep what buffer
// held.
ReadResult ReadRecord(const RecordFile& f, std::int32_t recno, std::span<std::uint8_t> buffer,
                      const LockWait& wait);

// Buffer as record recno under its lock, made to reach the file system before the lock is
// given back unless commit is false. 0, or the error (61 for a write cut short).
int WriteRecord(const RecordFile& f, std::int32_t& recno, std::span<const std::uint8_t> buffer,
                const LockWait& wait, const std::function<void(std::int32_t&)>& retarget = {},
                bool commit = true);

// A node record read, changed and written under one lock, so that a node's write cannot fall
// between the read and the write. Nothing is written unless the whole record was read, nor
// when the change leaves its bytes as they were; commit syncs the write before the unlock.
// asRead, when given, receives the record as read.
using RecordChange = std::function<void(RecordSpan)>;
struct ChangeResult {
  int error = 0;
  bool wrote = false;
};
ChangeResult ChangeRecord(const RecordFile& f, std::int32_t recno, const RecordChange& change,
                          const LockWait& wait, bool commit, RecordBytes* asRead = nullptr);

}  // namespace mvfile
