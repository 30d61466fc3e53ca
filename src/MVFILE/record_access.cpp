// Locked record access: every program on the BBS locks exactly the bytes of one record for
// one access; a refused lock is tried again for a bounded time, and a granted lock is always
// given back.
#include "MVFILE/record_access.h"

#include <algorithm>
#include <cmath>

#include "MVFILE/node_record.h"
#include "platform/clock.h"
#include "platform/files.h"

namespace mvfile {
namespace {

std::int64_t Offset(const RecordFile& f, std::int32_t recno) {
  return (static_cast<std::int64_t>(recno) - 1) * static_cast<std::int64_t>(f.length);
}

std::int64_t Length(const RecordFile& f) {
  return static_cast<std::int64_t>(f.length);
}

constexpr double kShortestPause = 1e-6;  // seconds

}  // namespace

double Since(const platform::Clock& clock, double start) {
  return std::fabs(clock.SecondsSinceMidnight() - start);
}

int LockRecord(const RecordFile& f, std::int32_t& recno, const LockWait& wait,
               const std::function<void(std::int32_t&)>& retarget, double* waited) {
  if (waited) *waited = 0;
  if (recno < 1 || f.length == 0) return platform::doserr::kInvalidFunction;
  double start = -1;  // read only once a lock was refused: most accesses never wait
  bool retry = false;
  for (;;) {
    int rc = 0;
    for (int attempt = 0; attempt < std::max(wait.burst, 1); ++attempt) {
      if (retry && retarget) retarget(recno);
      retry = true;
      rc = f.files.Lock(f.handle, Offset(f, recno), Length(f));
      if (rc == 0) break;
      if (rc == platform::doserr::kNoFileSharing) f.observer.NoFileSharing();
      if (!platform::doserr::Busy(rc)) break;
    }
    if (start >= 0 && waited) *waited = Since(f.clock, start);
    if (rc == 0 || !platform::doserr::Busy(rc)) return rc;
    if (start < 0) start = f.clock.SecondsSinceMidnight();
    // What is left below a microsecond is nothing: a pause that short may not move a clock
    // that reads tens of thousands of seconds.
    const double left = wait.limit - Since(f.clock, start);
    if (left < kShortestPause || !f.observer.Pause(std::min(wait.pause, left))) return rc;
  }
}

int UnlockRecord(const RecordFile& f, std::int32_t recno) {
  return f.files.Unlock(f.handle, Offset(f, recno), Length(f));
}

ReadResult ReadRecord(const RecordFile& f, std::int32_t recno, std::span<std::uint8_t> buffer,
                      const LockWait& wait) {
  ReadResult r;
  if ((r.error = LockRecord(f, recno, wait, {}, &r.waited)) != 0) return r;
  r.error =
      f.files.ReadAt(f.handle, Offset(f, recno), buffer.first(std::min(buffer.size(), f.length)), r.got);
  if (r.error != 0) r.got = 0;
  UnlockRecord(f, recno);
  return r;
}

int WriteRecord(const RecordFile& f, std::int32_t& recno, std::span<const std::uint8_t> buffer,
                const LockWait& wait, const std::function<void(std::int32_t&)>& retarget, bool commit) {
  if (const int rc = LockRecord(f, recno, wait, retarget)) return rc;
  std::size_t put = 0;
  int rc = f.files.WriteAt(f.handle, Offset(f, recno), buffer.first(std::min(buffer.size(), f.length)), put);
  if (rc == 0 && put != std::min(buffer.size(), f.length)) rc = platform::doserr::kShortWrite;
  // The write reaches the file system before another program can take the lock and read it.
  if (commit) f.files.Commit(f.handle);
  UnlockRecord(f, recno);
  return rc;
}

ChangeResult ChangeRecord(const RecordFile& f, std::int32_t recno, const RecordChange& change,
                          const LockWait& wait, bool commit, RecordBytes* asRead) {
  ChangeResult r;
  if ((r.error = LockRecord(f, recno, wait)) != 0) {
    f.observer.Failed("FILE LOCK FAILED", f.path, recno, r.error);
    return r;
  }
  RecordBytes record = BlankRecord();
  std::size_t done = 0;
  r.error = f.files.ReadAt(f.handle, Offset(f, recno), record, done);
  if (r.error == 0 && done != record.size()) r.error = platform::doserr::kShortRead;
  if (r.error != 0) {
    f.observer.Failed("FILE READ FAILED", f.path, recno, r.error);
  } else {
    const RecordBytes read = record;
    if (asRead) *asRead = read;
    change(record);
    if (record != read) {
      r.error = f.files.WriteAt(f.handle, Offset(f, recno), record, done);
      if (r.error == 0 && done != record.size()) r.error = platform::doserr::kShortWrite;
      if (r.error != 0) f.observer.Failed("FILE WRITE FAILED", f.path, recno, r.error);
      if (commit) f.files.Commit(f.handle);
      r.wrote = true;
    }
  }
  UnlockRecord(f, recno);
  return r;
}

}  // namespace mvfile
