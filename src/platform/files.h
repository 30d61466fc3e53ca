// DOS file services on a POSIX host. DOS paths ("C:\BBS\NODEINFO.DAT") become host paths
// through the drive map, and each component that does not exist as written is matched
// without regard to case. Handles are small integers as under DOS. Byte-range locks are
// open-file-description locks, so a lock belongs to its handle as under DOS SHARE.
// Every call returns 0 or a DOS error code.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

namespace doserr {
inline constexpr int kOk = 0;
inline constexpr int kInvalidFunction = 1;
inline constexpr int kFileNotFound = 2;
inline constexpr int kPathNotFound = 3;
inline constexpr int kTooManyOpenFiles = 4;
inline constexpr int kAccessDenied = 5;
inline constexpr int kInvalidHandle = 6;
inline constexpr int kInvalidDrive = 15;
inline constexpr int kNoMoreFiles = 18;
inline constexpr int kWriteProtect = 19;
inline constexpr int kGeneralFailure = 31;
inline constexpr int kSharingViolation = 32;
inline constexpr int kLockViolation = 33;
inline constexpr int kDiskFull = 39;
inline constexpr int kFileExists = 80;
// The codes the BASIC-level file primitives report (FileErrorCode).
inline constexpr int kBadFileName = 52;
inline constexpr int kNotFound = 53;
inline constexpr int kBadFileMode = 54;
inline constexpr int kAlreadyOpen = 55;
inline constexpr int kDeviceIo = 57;
inline constexpr int kAlreadyExists = 58;
inline constexpr int kShortWrite = 61;  // disk full
inline constexpr int kShortRead = 62;   // input past end
inline constexpr int kTooManyFiles = 67;
inline constexpr int kPermissionDenied = 70;  // also: region locked by another holder
inline constexpr int kNoFileSharing = 73;     // the lock call itself is not available
inline constexpr int kPathFileAccess = 75;    // access refused
inline constexpr int kPathMissing = 76;
inline constexpr int kSharing = 86;           // sharing violation
}  // namespace doserr

enum class Access { kRead, kWrite, kReadWrite };
enum class Share { kCompat, kDenyAll, kDenyWrite, kDenyRead, kDenyNone };

// Drive letters to host directories. Without an entry a drive letter is an error (kInvalidDrive).
struct DriveMap {
  std::map<char, std::string> roots;  // 'C' -> "/srv/bbs"
  // Reads lines "C: /host/dir" or "C:=/host/dir"; ";" or "#" start comments. Returns false
  // with a message for a line it cannot read.
  bool Parse(std::string_view text, std::string& error);
};

struct FindEntry {
  std::string name;  // as on disk
  std::int64_t size = 0;
  bool directory = false;
};

class DosFiles {
 public:
  DosFiles();
  explicit DosFiles(DriveMap map);
  ~DosFiles();
  DosFiles(const DosFiles&) = delete;
  DosFiles& operator=(const DosFiles&) = delete;

  const DriveMap& drives() const { return drives_; }
  void SetDriveMap(DriveMap map) { drives_ = std::move(map); }

  // DOS path to host path. A missing last component is fine (the file may be created);
  // a missing directory gives kPathNotFound, an unmapped drive kInvalidDrive.
  int Resolve(std::string_view dosPath, std::string& hostPath) const;

  int Open(std::string_view path, Access access, Share share, int& handle);
  int Create(std::string_view path, int& handle);  // create or truncate, read/write
  int Close(int handle);
  int ReadAt(int handle, std::int64_t offset, std::span<std::uint8_t> out, std::size_t& got);
  int WriteAt(int handle, std::int64_t offset, std::span<const std::uint8_t> in, std::size_t& put);
  // Sequential access from the handle's own position.
  int Read(int handle, std::span<std::uint8_t> out, std::size_t& got);
  int Write(int handle, std::span<const std::uint8_t> in, std::size_t& put);
  int Seek(int handle, std::int64_t offset);
  int SizeOf(int handle, std::int64_t& size);
  int Truncate(int handle, std::int64_t size);
  int Lock(int handle, std::int64_t offset, std::int64_t length);
  int Unlock(int handle, std::int64_t offset, std::int64_t length);
  int Commit(int handle);  // data and size reach the file system for other machines

  bool Exists(std::string_view path) const;
  int Size(std::string_view path, std::int64_t& size) const;
  int Delete(std::string_view path);
  int Rename(std::string_view from, std::string_view to);
  int MakeDir(std::string_view path);
  // Entries of a directory whose names match a DOS pattern such as "ACTIVITY.*".
  int Find(std::string_view pattern, std::vector<FindEntry>& out) const;
  int ChangeDir(std::string_view path);
  int ChangeDrive(char drive);
  std::string CurrentDir() const;  // host path of the working directory

 private:
  struct Impl;
  DriveMap drives_;
  std::unique_ptr<Impl> impl_;
};

}  // namespace platform
