// DOS file services on a POSIX host. DOS paths ("C:\BBS\NODEINFO.DAT") become host paths
// through the drive map, and each component that does not exist as written is matched
// without regard to case. Handles are small integers as under DOS. Byte-range locks are
// open-file-description locks, so a lock belongs to its handle as under DOS SHARE.
// Every call returns 0 or one of the error codes the file primitives report.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

class FileChanges;

// The codes every file call reports (the BASIC run-time numbers the callers log).
namespace doserr {
inline constexpr int kOk = 0;
inline constexpr int kBadFileName = 52;  // bad file name or number (also a bad handle)
inline constexpr int kNotFound = 53;
inline constexpr int kBadFileMode = 54;  // access the handle was not opened for, bad argument
inline constexpr int kAlreadyOpen = 55;
inline constexpr int kDeviceIo = 57;
inline constexpr int kAlreadyExists = 58;
inline constexpr int kShortWrite = 61;  // disk full
inline constexpr int kShortRead = 62;   // input past end
inline constexpr int kTooManyFiles = 67;
inline constexpr int kDeviceUnavailable = 68;  // also: a drive letter without a mapping
inline constexpr int kPermissionDenied = 70;   // also: region locked by another holder
inline constexpr int kNoFileSharing = 73;      // the lock call itself is not available
inline constexpr int kPathFileAccess = 75;     // access refused
inline constexpr int kPathMissing = 76;
inline constexpr int kSharing = 86;  // sharing violation
// Not a DOS code: a name of the program's own that is a symbolic link, a folder or a device,
// where only a plain file will be written.
inline constexpr int kNotPlainFile = 88;
// Not a DOS code: a configuration file longer than kConfigFileLimit.
inline constexpr int kTooLarge = 89;

// DOS names for the same conditions, kept so that code may speak either language.
inline constexpr int kInvalidFunction = kBadFileMode;
inline constexpr int kFileNotFound = kNotFound;
inline constexpr int kPathNotFound = kPathMissing;
inline constexpr int kTooManyOpenFiles = kTooManyFiles;
inline constexpr int kAccessDenied = kPathFileAccess;
inline constexpr int kInvalidHandle = kBadFileName;
inline constexpr int kInvalidDrive = kDeviceUnavailable;
inline constexpr int kNoMoreFiles = kNotFound;
inline constexpr int kWriteProtect = kPermissionDenied;
inline constexpr int kGeneralFailure = kDeviceIo;
inline constexpr int kSharingViolation = kSharing;
inline constexpr int kDiskFull = kShortWrite;
inline constexpr int kFileExists = kAlreadyExists;

// Another handle or program holds the bytes (70, a lock refused) or the file (86, an open
// refused): a refusal worth waiting for, unlike every other failure.
constexpr bool Busy(int code) {
  return code == kPermissionDenied || code == kSharing;
}
}  // namespace doserr

// The most a configuration file is read of: far above any real one, so that one linked to
// a device or grown without end is refused instead of filling the memory.
inline constexpr std::size_t kConfigFileLimit = 1 << 20;

// Host errno values to the codes above: for file calls, and for the lock call (where a
// refusal by another holder is 70 and a missing lock facility 73).
int ErrorFromErrno(int err);
int LockErrorFromErrno(int err);

// A few words for a code, for messages a sysop reads ("disk full"); empty for a code
// without a meaning here.
std::string_view DosErrorWords(int code);

enum class Access { kRead, kWrite, kReadWrite };
enum class Share { kCompat, kDenyAll, kDenyWrite, kDenyRead, kDenyNone };

// Drive letters to host directories. Without an entry a drive letter is an error (kInvalidDrive).
struct DriveMap {
  std::map<char, std::string> roots;  // 'C' -> "/srv/bbs"
  // Reads lines "C: /host/dir" or "C:=/host/dir"; ";" or "#" start comments. Returns false
  // with a message for a line it cannot read (and leaves roots as they were); on success the
  // lines replace roots.
  bool Parse(std::string_view text, std::string& error);
};

// What tells one state of a file from another: a file rewritten, replaced or touched since
// has another stamp.
struct FileStamp {
  std::uint64_t device = 0, inode = 0;
  std::int64_t size = 0;
  std::int64_t modifiedNs = 0, changedNs = 0;
  bool operator==(const FileStamp&) const = default;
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
  void SetDriveMap(DriveMap map);

  // DOS path to host path. A missing last component is fine (the file may be created);
  // a missing directory gives kPathNotFound, an unmapped drive kInvalidDrive.
  int Resolve(std::string_view dosPath, std::string& hostPath) const;

  int Open(std::string_view path, Access access, Share share, int& handle);
  int Create(std::string_view path, int& handle);  // create or truncate, read/write

  // The files the program makes itself in folders others may write to (down requests, chat
  // files, its log, work files): a final symbolic link is never followed and only a plain
  // file is opened or truncated; anything else there gives kNotPlainFile. A delete removes
  // the name itself (a link, never what it points to); a folder gives kNotPlainFile. A
  // linked folder on the way is followed.
  enum class Make { kTruncate, kNew };  // kNew: fails with 58 when the name exists
  int OpenOwn(std::string_view path, Access access, Share share, int& handle);
  int CreateOwn(std::string_view path, Make make, int& handle);
  int DeleteOwn(std::string_view path);       // 53 when nothing has that name
  enum class Kind { kNone, kPlain, kOther };  // what the name is, its final link not followed
  Kind KindOf(std::string_view path) const;
  int Close(int handle);
  // A read that meets the end of the file succeeds with got less than asked; whether that
  // is an error (62) is for the caller to say.
  int ReadAt(int handle, std::int64_t offset, std::span<std::uint8_t> out, std::size_t& got);
  int WriteAt(int handle, std::int64_t offset, std::span<const std::uint8_t> in, std::size_t& put);
  // Sequential access from the handle's own position.
  int Read(int handle, std::span<std::uint8_t> out, std::size_t& got);
  int Write(int handle, std::span<const std::uint8_t> in, std::size_t& put);
  int Seek(int handle, std::int64_t offset);
  int SizeOf(int handle, std::int64_t& size);
  // The size when the handle was opened, without asking the file system again.
  int SizeAtOpen(int handle, std::int64_t& size);
  int Truncate(int handle, std::int64_t size);
  // All of a file of at most limit bytes (a device gives what it gives, up to that); 89 for
  // a longer one, with text left empty.
  int ReadWhole(std::string_view path, std::string& text, std::size_t limit = kConfigFileLimit);
  int Lock(int handle, std::int64_t offset, std::int64_t length);
  int Unlock(int handle, std::int64_t offset, std::int64_t length);
  int Commit(int handle);  // data and size reach the file system for other machines

  bool Exists(std::string_view path) const;  // a file (not a directory) of that name
  bool IsDirectory(std::string_view path) const;
  int Size(std::string_view path, std::int64_t& size) const;
  int Stamp(std::string_view path, FileStamp& stamp);  // of a file (not a directory)
  // The stamp of an open file, and the type of its file system (statfs's f_type, 0 unknown).
  int StampOf(int handle, FileStamp& stamp, std::int64_t& fileSystem);
  // The watch told of this program's own writes to the files it watches (may be null).
  void SetChanges(FileChanges* changes) { changes_ = changes; }
  int Delete(std::string_view path);
  int Rename(std::string_view from, std::string_view to);   // fails with 58 when `to` exists
  int Replace(std::string_view from, std::string_view to);  // atomically over an existing `to`
  // A second name for an existing file (fails with 58 when `to` exists). File systems that
  // have no hard links (SMB shares, FAT) refuse it; so does RefuseLinks, which lets tests
  // take the path such a share takes.
  int Link(std::string_view from, std::string_view to);
  void RefuseLinks() { linksRefused_ = true; }
  int MakeDir(std::string_view path);
  // Entries of a directory whose names match a DOS pattern such as "ACTIVITY.*"; 53 and an
  // empty list when none matches.
  int Find(std::string_view pattern, std::vector<FindEntry>& out) const;
  int ChangeDir(std::string_view path);
  int ChangeDrive(char drive);
  std::string CurrentDir() const;
  // The drive of the working directory: the one last changed to, or the one whose folder
  // holds it; 0 for a host directory outside every drive.
  char CurrentDrive() const;  // host path of the working directory

  // Folders listed so far to match a name without regard to case (a measure for tests).
  std::uint64_t DirectoryReads() const;
  // Syncs asked for so far (a measure for tests).
  std::uint64_t Commits() const;

  // The code of the last call (0 when it succeeded). The record primitives above this layer
  // set it too, for the failures only they can see (a short record read).
  int LastError() const;
  void SetLastError(int code) const;

 private:
  struct Impl;
  int OpenHost(const std::string& host, int flags, Access access, Share share, int& handle,
               bool plainOnly = false);
  int MoveFile(std::string_view from, std::string_view to, bool replace);
  DriveMap drives_;
  bool linksRefused_ = false;
  FileChanges* changes_ = nullptr;
  std::unique_ptr<Impl> impl_;
};

// Whether a file name matches a DOS wildcard pattern ("*" and "?", name and extension
// matched apart, case ignored).
bool MatchesDosPattern(std::string_view pattern, std::string_view name);

}  // namespace platform
