// The node's side of the shared files, with the console's lock discipline: a write lock on
// exactly one record's bytes, the read, the change and the write under that one lock, then
// the unlock. A lock held by someone else is retried after a short pause.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <csignal>
#include <cstdint>
#include <functional>
#include <string>

#include "platform/files.h"
#include "record.h"

namespace bbssim {

class SharedFile {
 public:
  // stop: set by the signal handler; a lock wait gives up when it is set.
  SharedFile(platform::DosFiles& files, std::string path, const volatile std::sig_atomic_t& stop)
      : files_(files), path_(std::move(path)), stop_(stop) {}
  ~SharedFile();
  SharedFile(const SharedFile&) = delete;
  SharedFile& operator=(const SharedFile&) = delete;

  // Read/write, deny none; 0 or the DOS error. A file already open is opened again by name
  // when the name now leads to another file or to none (replaced, or removed), as a BBS that
  // opens its files for each access would; the name is looked at every few milliseconds at
  // most. After a failed access, Close makes the next Open open the file by name. A failed
  // open is not tried again for a moment: until then the same error comes back, so a missing
  // file is looked for later, not on every access.
  int Open(bool createIfMissing);
  void Close();
  bool IsOpen() const { return handle_ >= 0; }
  int Size(std::int64_t& size);

  // Locks record recno (1-based) of the given length, reads it, lets change() alter it and,
  // when change() returns true, writes it back and commits, all before the unlock. A record
  // that cannot be read whole is an error (kShortRead) and nothing is written.
  int Update(std::int32_t recno, std::span<std::uint8_t> buffer, const std::function<bool(Bytes)>& change);
  // Appends one record after the last whole record, under a lock of exactly its bytes; the end
  // is taken again once the lock is held, so two writers never share a record.
  int Append(std::span<const std::uint8_t> record);
  // Appends text at the end of the file (the node's own log: no one else writes there).
  int AppendText(std::string_view text);
  // Reads bytes at an offset without a lock (the reader checks what it got).
  int ReadAt(std::int64_t offset, std::span<std::uint8_t> out, std::size_t& got);

  // How many lock attempts were refused so far (for --stress reports).
  std::uint64_t refusals() const { return refusals_; }

 private:
  struct FileId {
    dev_t dev = 0;
    ino_t ino = 0;
    bool operator==(const FileId&) const = default;
  };
  static FileId IdOf(const std::string& hostPath);  // zero when the name leads to no file
  int OpenByName(bool createIfMissing);
  int LockWait(std::int64_t offset, std::int64_t length);

  platform::DosFiles& files_;
  std::string path_;
  const volatile std::sig_atomic_t& stop_;
  int handle_ = -1;
  std::string host_;  // the host path the handle was opened by, and the file it named then
  FileId id_;
  int openError_ = 0;  // the last failed open, returned again until retryAt_
  bool failedCreating_ = false;
  std::chrono::steady_clock::time_point retryAt_, checkAt_;
  std::uint64_t refusals_ = 0;
};

}  // namespace bbssim
