// Locked record access to NODEINFO.DAT, the chat files and the BBS definition files.
// Every program on the BBS locks exactly the bytes of one record for one access; a lock is
// retried for a bounded time with a short pause, and a granted lock is always released.
#include "MVFILE/shared_io.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "common/files.h"
#include "common/format.h"
#include "common/input.h"
#include "common/screen.h"
#include "console/console.h"
#include "console/monitor_log.h"

namespace mvfile {
namespace {

constexpr int kActivityRow = 2;
constexpr int kActivityCol = 60;
constexpr int kActivityWidth = 7;
constexpr const char* kProbeFile = "MVMON.T00";
constexpr int kProbeLength = 10;
constexpr double kFailureWait = 1.0;
constexpr double kNoSharingWait = 3.0;

double Elapsed(console::Console& con, double start) {
  return Since(con.pf.clock(), start);
}

// Numbers in log lines: a leading blank when not negative.
std::string NumText(long long value) {
  return (value >= 0 ? " " : "") + std::to_string(value);
}

}  // namespace

[[noreturn]] void FileSharingMissing(console::Console& con) {
  common::ClearBox(con.pf, 1, 1, con.pf.video.rows, con.pf.video.cols, 7);
  con.pf.speaker().Play(con.tunes.systemDown);
  common::FastPrint(con.pf, "DOS SHARE or Novell File Sharing must be loaded", 1, 1, 7);
  common::WaitKey(con.pf, kNoSharingWait);
  throw platform::ProgramExit{kNoFileSharingExitCode};
}

namespace {

// A pause inside a bounded wait: keys wait in the buffer, the clock, tunes and saver go on.
void PauseAlive(console::Console& con, double seconds) {
  con.pf.Sleep(seconds);
  if (con.upCalls.keepAlive) con.upCalls.keepAlive();
}

// The console's own accesses wait up to 5 seconds for a lock.
constexpr LockWait kUpdateWait{kLockRetryLimit, kLockBurstAttempts, kLockRetryPause};

void LogFileFailure(console::Console& con, std::string_view what, std::string_view path, std::int32_t recno,
                    int rc) {
  console::WriteLogLine(con, std::string(what) + ", FILE=" + std::string(path) + " RECORD=" + NumText(recno) +
                                 " ERROR=" + NumText(rc));
}

// The failure stays on show for a second or until a key; the clock goes on meanwhile.
void ShowUpdateFailure(console::Console& con, std::string_view word) {
  ShowActivity(con, word);
  const double start = con.pf.clock().SecondsSinceMidnight();
  constexpr double kStep = 0.25;
  for (double left = kFailureWait; left > 0 && con.pf.keys.Empty();
       left = kFailureWait - Elapsed(con, start)) {
    common::WaitKey(con.pf, std::min(left, kStep));
    if (con.upCalls.keepAlive) con.upCalls.keepAlive();
  }
}

// Closes a handle when the scope ends, however it ends.
struct HandleCloser {
  platform::DosFiles& files;
  int handle;
  ~HandleCloser() { files.Close(handle); }
};

}  // namespace

void ShowActivity(console::Console& con, std::string_view word) {
  common::FastPrint(con.pf, word, kActivityRow, kActivityCol, con.colours.highlight);
}

void ClearActivity(console::Console& con) {
  common::FastPrint(con.pf, std::string(kActivityWidth, ' '), kActivityRow, kActivityCol,
                    mvinit::kListColour);
}

int CommitHandle(console::Console& con, int handle) {
  return con.pf.files().Commit(handle);
}

ConsoleAccess::ConsoleAccess(console::Console& con, int handle, std::string_view path, std::size_t length,
                             bool logLockFailures)
    : con_(con), logLockFailures_(logLockFailures), file_{con.pf.files(), con.pf.clock(), *this,
                                                          handle,         length,         path} {}

bool ConsoleAccess::Pause(double seconds) {
  PauseAlive(con_, seconds);
  return true;
}

void ConsoleAccess::NoFileSharing() {
  FileSharingMissing(con_);
}

void ConsoleAccess::Failed(std::string_view what, std::string_view path, std::int32_t recno, int error) {
  if (logLockFailures_ || what != kLockFailed) LogFileFailure(con_, what, path, recno, error);
}

int SharedRecordIO(console::Console& con, std::string_view path, int handle, std::span<std::uint8_t> buffer,
                   std::int32_t& recno, int mode, bool logLock, bool commit) {
  if (buffer.empty() || recno < 1) return platform::doserr::kInvalidFunction;
  ConsoleAccess access(con, handle, path, buffer.size(), logLock);
  const RecordFile& f = access.file();
  int rc = 0;
  if (mode == kModeRead) {
    rc = ReadRecord(f, recno, buffer, kUpdateWait).error;  // past the end the buffer keeps its blanks
  } else {
    // An append that met a refused lock follows the end of the file.
    const auto toEnd = [&](std::int32_t& at) {
      std::int64_t size = 0;
      if (con.pf.files().Size(path, size) == 0)
        at = static_cast<std::int32_t>(
            std::min<std::int64_t>(size / static_cast<std::int64_t>(buffer.size()) + 1, INT32_MAX));
    };
    rc = WriteRecord(f, recno, buffer, kUpdateWait,
                     mode == kModeAppend ? std::function<void(std::int32_t&)>(toEnd) : nullptr, commit);
  }
  if (platform::doserr::Busy(rc)) access.Failed(kLockFailed, path, recno, rc);
  return rc;
}

namespace {

bool AccessRefused(int rc) {
  return rc == platform::doserr::kPathFileAccess || rc == platform::doserr::kPermissionDenied;
}

// Opens NODEINFO.DAT for an update, retrying for a while: a node may have it open in a
// mode that shuts others out for a moment. A file the refresh could open only for reading
// refuses at once.
int OpenForUpdate(console::Console& con, const std::string& path, int& handle, double limit) {
  platform::DosFiles& files = con.pf.files();
  const double start = con.pf.clock().SecondsSinceMidnight();
  for (;;) {
    const int rc = files.Open(path, platform::Access::kReadWrite, platform::Share::kDenyNone, handle);
    if (rc == 0) return 0;
    handle = -1;
    if (AccessRefused(rc) && con.nodes.file.readOnly) return rc;
    if (Elapsed(con, start) >= limit) return rc;
    PauseAlive(con, kLockRetryPause);
  }
}

bool RecordPastEnd(platform::DosFiles& files, int handle, std::int32_t recno) {
  std::int64_t size = 0;
  return recno >= 1 && files.SizeOf(handle, size) == 0 &&
         size <= (static_cast<std::int64_t>(recno) - 1) * kNodeRecordLength;
}

// Read, change and write of one record under one lock (ChangeRecord), within limit seconds;
// a lock refused to the end is logged when logLock is set.
int ChangeLockedRecord(console::Console& con, int handle, const std::string& path, std::int32_t recno,
                       const RecordChange& change, double limit, bool logLock, bool commit = true,
                       bool* wrote = nullptr, RecordBytes* asRead = nullptr) {
  if (recno < 1) return platform::doserr::kInvalidFunction;
  ConsoleAccess access(con, handle, path, kNodeRecordLength, logLock);
  const ChangeResult r = ChangeRecord(access.file(), recno, change,
                                      {limit, kLockBurstAttempts, kLockRetryPause}, commit, asRead);
  if (r.wrote) ++con.nodes.file.recordWrites;
  if (wrote && r.wrote) *wrote = true;
  return r.error;
}

// A file that can only be read: said once in the log, shown on the indicator each time.
void ReportReadOnly(console::Console& con, const std::string& path, int rc) {
  NodeFileState& file = con.nodes.file;
  ShowActivity(con, kReadOnlyWord);
  if (file.readOnlyNoted) return;
  file.readOnlyNoted = true;
  console::WriteLogLine(
      con, "FILE OPEN FAILED, FILE=" + path + " HANDLE=" + NumText(-1) + " ERROR=" + NumText(rc));
  console::WriteLogLine(con, path + " can only be read (" + common::DosErrorText(rc) +
                                 "): the console cannot change the nodes");
}

double BudgetLeft(console::Console& con, UpdateBudget* budget) {
  if (!budget) return kLockRetryLimit;
  if (budget->start < 0) budget->start = con.pf.clock().SecondsSinceMidnight();
  return std::max(0.0, kLockRetryLimit - Elapsed(con, budget->start));
}

}  // namespace

int UpdateNodeRecord(console::Console& con, std::int32_t recno, const RecordChange& change,
                     UpdateBudget* budget) {
  ShowActivity(con, "Update ");
  const std::string& path = con.settings.nodeInfoPath;
  int handle = -1;
  int rc = OpenForUpdate(con, path, handle, std::min(kOpenRetryLimit, BudgetLeft(con, budget)));
  if (rc != 0 && AccessRefused(rc) && con.nodes.file.readOnly) {
    ReportReadOnly(con, path, rc);
    if (budget) budget->unwritten.push_back(recno), budget->lastError = rc;
    return rc;
  }
  if (rc != 0) {
    if (!budget)
      console::WriteLogLine(
          con, "FILE OPEN FAILED, FILE=" + path + " HANDLE=" + NumText(handle) + " ERROR=" + NumText(rc));
  } else {
    HandleCloser closer{con.pf.files(), handle};
    // A node record the file does not have (MAXNODE above the BBS's nodes) has nothing to
    // change: no report, no pause, or every pass would stall on it.
    if (RecordPastEnd(con.pf.files(), handle, recno)) {
      ClearActivity(con);
      return platform::doserr::kShortRead;
    }
    rc = ChangeLockedRecord(con, handle, path, recno, change, BudgetLeft(con, budget), budget == nullptr);
  }
  if (rc != 0 && budget) {
    budget->unwritten.push_back(recno);
    budget->lastError = rc;
    ShowActivity(con, "UPDFAIL");
    return rc;
  }
  if (rc != 0) {
    ShowUpdateFailure(con, "UPDFAIL");
    return rc;
  }
  ClearActivity(con);
  return 0;
}

int UpdateRecordOfRun(console::Console& con, int handle, std::int32_t recno, const RecordChange& change,
                      UpdateBudget& budget, bool& wrote, RecordBytes* asRead) {
  const int rc = ChangeLockedRecord(con, handle, con.settings.nodeInfoPath, recno, change,
                                    BudgetLeft(con, &budget), false, false, &wrote, asRead);
  if (rc != 0) budget.unwritten.push_back(recno), budget.lastError = rc;
  return rc;
}

void UpdateNodeRecords(console::Console& con, std::int32_t first, std::int32_t last,
                       const NumberedChange& change, UpdateBudget& budget) {
  ShowActivity(con, "Update ");
  const std::string& path = con.settings.nodeInfoPath;
  int handle = -1;
  const int rc = OpenForUpdate(con, path, handle, std::min(kOpenRetryLimit, BudgetLeft(con, &budget)));
  if (rc != 0) {
    if (AccessRefused(rc) && con.nodes.file.readOnly) ReportReadOnly(con, path, rc);
    for (std::int32_t recno = first; recno <= last; ++recno) budget.unwritten.push_back(recno);
    budget.lastError = rc;
    ShowActivity(con, "UPDFAIL");
    return;
  }
  HandleCloser closer{con.pf.files(), handle};
  std::int64_t size = 0;
  if (con.pf.files().SizeOf(handle, size) != 0) size = 0;
  const std::size_t failedBefore = budget.unwritten.size();
  bool wrote = false;
  for (std::int32_t recno = first; recno <= last; ++recno) {
    // Records the file does not have (MAXNODE above the BBS's nodes) have nothing to change.
    if (size < static_cast<std::int64_t>(recno) * kNodeRecordLength) continue;
    UpdateRecordOfRun(
        con, handle, recno, [&](RecordSpan record) { change(recno, record); }, budget, wrote);
  }
  // One sync for the run: a node's read under its lock sees the write without it, on a
  // network drive too (the client writes back before it gives up a lock); the sync is for
  // a crash of this machine, and one at the end is enough for that.
  if (wrote) CommitHandle(con, handle);
  if (budget.unwritten.size() != failedBefore)
    ShowActivity(con, "UPDFAIL");
  else
    ClearActivity(con);
}

void LogUnwritten(console::Console& con, std::string_view what, const UpdateBudget& budget) {
  if (budget.unwritten.empty()) return;
  std::vector<int> nodes;
  for (const std::int32_t recno : budget.unwritten) nodes.push_back(recno - 1);
  console::WriteLogLine(con, std::string(what) + " not written (" + common::DosErrorText(budget.lastError) +
                                 ") for node" + (nodes.size() > 1 ? "s " : " ") +
                                 common::NumberRanges(nodes));
}

namespace {

// Steps of a chat access, as its failure log lines number them.
enum ChatStep { kStepSize = 1, kStepLock = 2, kStepWrite = 3, kStepRead = 4, kStepUnlock = 5 };

struct StepResult {
  int rc = 0;
  int step = 0;
};

std::span<std::uint8_t> Bytes(std::string& s) {
  return {reinterpret_cast<std::uint8_t*>(s.data()), s.size()};
}

// The part of a chat access done under the record's lock.
StepResult TransferChatRecord(console::Console& con, int handle, std::int64_t offset, std::string& text,
                              int mode, std::int32_t* recordCount) {
  platform::DosFiles& files = con.pf.files();
  std::string record(kChatRecordLength, ' ');
  std::size_t done = 0;
  if (mode == kModeRead) {
    const int rc = files.ReadAt(handle, offset, Bytes(record), done);
    if (rc == 0) text = common::Pad(record, text.size());  // the text keeps its own length
    return {rc, kStepRead};
  }
  record = common::Pad(text, kChatRecordLength);
  int rc = files.WriteAt(handle, offset, Bytes(record), done);
  if (rc == 0 && done != record.size()) rc = platform::doserr::kShortWrite;
  CommitHandle(con, handle);
  std::int64_t size = 0;
  if (recordCount && files.SizeOf(handle, size) == 0)
    *recordCount = static_cast<std::int32_t>(std::min<std::int64_t>(size / kChatRecordLength, INT32_MAX));
  return {rc, kStepWrite};
}

constexpr int kMaxEndMoves = 1000;

// Whole records only: a torn last record is written over, as the end counts whole records.
bool EndMovedPast(platform::DosFiles& files, int handle, std::int64_t offset) {
  std::int64_t size = 0;
  return files.SizeOf(handle, size) == 0 && size / kChatRecordLength * kChatRecordLength > offset;
}

}  // namespace

int ChatRecordAccess(console::Console& con, int handle, std::string& text, std::int32_t& recno, int mode,
                     std::int32_t* recordCount) {
  platform::DosFiles& files = con.pf.files();
  ConsoleAccess access(con, handle, "", kChatRecordLength);
  int tries = 0;
  // Each failing step is counted and logged with its number; the access goes on.
  const auto failed = [&](int rc, int step) {
    ++tries;
    console::WriteLogLine(con, "FILE READ/WRITE FAILED,  ERROR=" + NumText(rc) + " ON LINE " + NumText(step));
    return rc;
  };
  int lastError = 0;
  int moves = 0;
  while (tries < kChatAttempts) {
    if (mode == kModeAppend) {
      std::int64_t size = 0;
      if (const int rc = files.SizeOf(handle, size); rc != 0)
        lastError = failed(rc, kStepSize);
      else
        recno = static_cast<std::int32_t>(std::min<std::int64_t>(size / kChatRecordLength + 1, INT32_MAX));
    }
    if (recno < 1) return platform::doserr::kInvalidFunction;
    const std::int64_t offset = (static_cast<std::int64_t>(recno) - 1) * kChatRecordLength;
    // One try an attempt: the attempts themselves are the wait.
    if (const int rc = LockRecord(access.file(), recno, {}); rc != 0) {
      lastError = failed(rc, kStepLock);
      con.pf.Sleep(kLockRetryPause);
      continue;
    }
    // Another writer may have appended between the size and the lock and let go already:
    // its line is where this one would go. Take the new end instead of writing over it.
    if (mode == kModeAppend && EndMovedPast(files, handle, offset) && ++moves <= kMaxEndMoves) {
      UnlockRecord(access.file(), recno);
      continue;
    }
    const StepResult io = TransferChatRecord(con, handle, offset, text, mode, recordCount);
    if (io.rc != 0) failed(io.rc, io.step);
    const int unlocked = UnlockRecord(access.file(), recno);
    if (unlocked != 0) failed(unlocked, kStepUnlock);
    return io.rc != 0 ? io.rc : unlocked;
  }
  ShowUpdateFailure(con, "UpdFAIL");
  return lastError;
}

void ProbeFileSharing(console::Console& con) {
  platform::DosFiles& files = con.pf.files();
  int handle = -1;
  int rc = files.CreateOwn(kProbeFile, platform::DosFiles::Make::kTruncate, handle);
  if (rc == 0) {
    files.Close(handle);
    rc = files.OpenOwn(kProbeFile, platform::Access::kReadWrite, platform::Share::kDenyNone, handle);
  }
  if (rc != 0) {
    // Without the probe file the first locked access of a BBS file proves it instead.
    console::WriteLogLine(con, std::string("FILE OPEN FAILED, FILE=") + kProbeFile +
                                   " HANDLE=" + NumText(-1) + " ERROR=" + NumText(rc));
    if (rc != platform::doserr::kNotPlainFile) files.DeleteOwn(kProbeFile);  // what was planted stays
    return;
  }
  struct ProbeCleanup {
    platform::DosFiles& files;
    int handle;
    ~ProbeCleanup() {
      files.Close(handle);
      files.DeleteOwn(kProbeFile);
    }
  } cleanup{files, handle};
  std::uint8_t blanks[kProbeLength];
  std::fill(std::begin(blanks), std::end(blanks), ' ');
  std::int32_t recno = 1;
  // Only the lock is proved: the file is deleted at once, so its bytes need no sync.
  SharedRecordIO(con, kProbeFile, handle, blanks, recno, kModeAppend, true, false);
}

}  // namespace mvfile
