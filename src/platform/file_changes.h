// Changes to a few files, told as they happen: a wait ends when a watched file is written,
// replaced, moved or deleted, and what proves that a file did not change since a reading (its
// stamp, whether its file system's times are exact and how fine they are) is asked here. The
// host's watch is inotify with statfs; a test's is driven by the test on the virtual clock.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "platform/files.h"

namespace platform {

class VirtualClock;

// The times a file system gives a file, as the proof of an unchanged file needs them.
struct FileTimes {
  bool exact = false;              // a local file system that sets them on every write
  std::int64_t granularityNs = 0;  // two writes closer than this may get the same times
};

// One bit a watched file.
using ChangeSet = std::uint32_t;
inline constexpr int kMaxWatchedFiles = 32;

class FileChanges {
 public:
  virtual ~FileChanges() = default;
  // Watches a host file by its name, so a file replaced, moved away or deleted and made
  // again is watched again. The id of its bit, the same for the same path; -1 when it
  // cannot be watched (its wake-ups then come from the timers alone).
  virtual int Watch(const std::string& hostPath) = 0;
  virtual void Forget(int id) = 0;
  // Readable while changes wait to be taken; -1 when there is no such descriptor.
  virtual int Descriptor() const = 0;
  // The files that changed since the last call, taken.
  virtual ChangeSet Take() = 0;

  // Around this program's own write to an open file: what came before it stays a change,
  // what the write itself made is not one (the program knows what it wrote).
  virtual bool Watches(std::uint64_t device, std::uint64_t inode) const = 0;
  virtual void BeforeOwnWrite() = 0;
  virtual void AfterOwnWrite(int hostFd) = 0;

  // The stamp of an open file and the times of its file system.
  virtual int StampOf(DosFiles& files, int handle, FileStamp& stamp, FileTimes& times) = 0;
  // Now, on the clock a file system sets file times from (ns since the epoch).
  virtual std::int64_t NowNs() const = 0;
};

// Nothing watched, nothing proven: every wait runs to its time, every reading is whole.
std::unique_ptr<FileChanges> MakeNoFileChanges();
// This machine: inotify, statfs and the real-time clock.
std::unique_ptr<FileChanges> MakeHostFileChanges();

// The times statfs's file-system type gives; inexact for a network share, FUSE and any type
// not known to set exact times.
FileTimes TimesOfFileSystem(std::int64_t type);

// A test's file changes: the test says when a watched file was written, and the file's times
// are those of the virtual clock at that write, in ticks of granularityNs.
class VirtualFileChanges final : public FileChanges {
 public:
  explicit VirtualFileChanges(const VirtualClock& clock) : clock_(clock) {}

  // A writer (a node) wrote the file: its times move to the virtual now, and a wait sees the
  // change. Files not watched get their times all the same.
  void Wrote(const std::string& hostPath);
  // Inexact until a test that tells of every write makes them exact.
  FileTimes times{false, 10'000'000};

  int Watch(const std::string& hostPath) override;
  void Forget(int id) override;
  int Descriptor() const override { return -1; }
  ChangeSet Take() override;
  bool Pending() const { return pending_ != 0; }  // a wait on the descriptor would end
  bool Watches(std::uint64_t, std::uint64_t) const override { return false; }
  void BeforeOwnWrite() override {}
  void AfterOwnWrite(int) override {}
  int StampOf(DosFiles& files, int handle, FileStamp& stamp, FileTimes& out) override;
  std::int64_t NowNs() const override;

  int stampsAsked = 0;

 private:
  const VirtualClock& clock_;
  std::string paths_[kMaxWatchedFiles];
  ChangeSet pending_ = 0;
  std::map<std::uint64_t, std::int64_t> written_;  // inode: the times of its last write told of
};

}  // namespace platform
