// The console's side of the record access (record_access.h): its waits keep the clock, tunes
// and saver going, its failures are logged and shown at the activity indicator, and a
// missing lock facility ends the program.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "MVFILE/node_record.h"
#include "MVFILE/record_access.h"

namespace console {
struct Console;
}

namespace mvfile {

// Access modes.
inline constexpr int kModeRead = 0;
inline constexpr int kModeWrite = -1;
inline constexpr int kModeAppend = 1;

inline constexpr int kChatRecordLength = 78;
inline constexpr int kChatAttempts = 11;
inline constexpr double kLockRetryLimit = 5.0;   // seconds of the clock
inline constexpr int kLockBurstAttempts = 200;   // quick tries before each pause
inline constexpr double kLockRetryPause = 0.01;  // seconds between bursts
inline constexpr double kOpenRetryLimit = 5.0;
// A refresh pass waits this long in all for records locked by the nodes, and a record
// that was locked at the last pass too this long at most; a record still locked keeps its
// last values until a later pass.
inline constexpr double kRefreshLockWait = 0.05;
inline constexpr double kStaleRecordWait = 0.005;
// A record refused in this many passes in a row is held for good: one round of tries a pass.
inline constexpr int kStuckPasses = 3;
inline constexpr int kRefreshLockTries = 64;  // quick tries before each pause
inline constexpr double kRefreshLockPause = 0.001;
inline constexpr int kNoFileSharingExitCode = 1;  // a failure at run time

// Reads (mode 0) or writes (other modes) record recno (1-based) of the open handle, under a
// lock of exactly its bytes; mode 1 moves recno to the end of the file after a refused lock.
// Returns 0, or the error code when the lock was never granted (nothing was read or
// written; logged unless logLock is false). A missing lock facility (73) ends the program
// with the file-sharing message. A write is synced before its unlock unless commit is false.
int SharedRecordIO(console::Console& con, std::string_view path, int handle, std::span<std::uint8_t> buffer,
                   std::int32_t& recno, int mode, bool logLock = true, bool commit = true);

// Proves that record locking works (MVMON.T00), or ends the program.
void ProbeFileSharing(console::Console& con);

// Makes what was written through handle reach the file system for the other programs.
int CommitHandle(console::Console& con, int handle);

// A run of updates that waits no longer than one bounded wait in all (the on-load and
// on-exit settings of every node): once the time is spent, each further update gets one
// round of tries. Its failures are neither shown with a pause nor logged one by one; the
// records it could not write are kept for one log line.
struct UpdateBudget {
  double start = -1;                    // time of day of the first update
  std::vector<std::int32_t> unwritten;  // record numbers
  int lastError = 0;
};

// Changes record recno of NODEINFO.DAT in place: the record is read, changed and written
// under one lock, so a node's write cannot fall between the read and the write. Nothing is
// written when the open, the lock or the read fails; the failure is logged and shown as
// "UPDFAIL". Returns 0 or the error. While an update waits (for a lock, for the open) the
// console's clock, tunes and saver go on; keys wait in the buffer.
int UpdateNodeRecord(console::Console& con, std::int32_t recno, const RecordChange& change,
                     UpdateBudget* budget = nullptr);
// Records first..last changed each as UpdateNodeRecord does, through one open handle with
// one sync at the end; a record the change leaves as it was is not written. The records
// that could not be written are kept in the budget.
using NumberedChange = std::function<void(std::int32_t recno, RecordSpan)>;
void UpdateNodeRecords(console::Console& con, std::int32_t first, std::int32_t last,
                       const NumberedChange& change, UpdateBudget& budget);
// One record of such a run through its open handle: read, changed and written under one lock
// within the budget's wait, not synced (wrote is set when a write was made; the run syncs
// once at its end). asRead, when given, receives the record as read. A record that could not
// be written is kept in the budget; returns 0 or the error.
int UpdateRecordOfRun(console::Console& con, int handle, std::int32_t recno, const RecordChange& change,
                      UpdateBudget& budget, bool& wrote, RecordBytes* asRead = nullptr);
// One log line for the node records a budgeted run could not write: what + " not written
// (DOS error 70 (...)) for nodes 3, 5-9". Nothing when every write was made.
void LogUnwritten(console::Console& con, std::string_view what, const UpdateBudget& budget);

// The record locks of the BBS cannot be had here (no DOS SHARE): says so and ends the
// program.
[[noreturn]] void FileSharingMissing(console::Console& con);

// The record access of the console: the open file of records through handle, with the
// observer of its waits (the clock, tunes and saver kept going; a missing lock facility ends
// the program) and of its failures (logged; a lock refused to the end unless
// logLockFailures is false).
inline constexpr std::string_view kLockFailed = "FILE LOCK FAILED";
class ConsoleAccess final : public AccessObserver {
 public:
  ConsoleAccess(console::Console& con, int handle, std::string_view path,
                std::size_t length = kNodeRecordLength, bool logLockFailures = true);
  const RecordFile& file() const { return file_; }
  bool Pause(double seconds) override;
  void NoFileSharing() override;
  void Failed(std::string_view what, std::string_view path, std::int32_t recno, int error) override;

 private:
  console::Console& con_;
  bool logLockFailures_;
  RecordFile file_;
};

// One 78-character record of an open chat file: mode 0 reads record recno into text (which
// keeps its own length), mode -1 writes text as record recno, mode 1 appends it after the
// last record and sets recno to where it went. recordCount, when given, receives the number
// of records after a write. Gives up after 11 attempts with "UpdFAIL"; returns 0 or the
// last error.
int ChatRecordAccess(console::Console& con, int handle, std::string& text, std::int32_t& recno, int mode,
                     std::int32_t* recordCount = nullptr);

// The one-word activity indicator at row 2, column 60. Between passes it says what keeps
// the picture from being live: the file could not be opened, or it can only be read.
inline constexpr const char* kNoFileWord = "NO FILE";
inline constexpr const char* kReadOnlyWord = "RDONLY ";
void ShowActivity(console::Console& con, std::string_view word);
void ClearActivity(console::Console& con);

}  // namespace mvfile
