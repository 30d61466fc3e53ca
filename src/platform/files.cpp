// DOS file services over POSIX: path resolution through the drive map with case-blind
// matching, a table of small-integer handles with their DOS sharing modes, record I/O and
// byte-range locks as open-file-description locks.
#include "platform/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <ctime>

#include "platform/file_changes.h"
#include "platform/files_names.h"

namespace platform {

using namespace files_detail;

namespace {

constexpr int kFirstHandle = 5;  // 0-4 are the standard devices under DOS

struct Range {
  std::int64_t offset = 0, length = 0;
  bool Overlaps(const Range& o) const { return offset < o.offset + o.length && o.offset < offset + length; }
  bool operator==(const Range&) const = default;
};

struct OpenFile {
  int fd = -1;
  Access access = Access::kRead;
  Share share = Share::kDenyNone;
  dev_t dev = 0;
  ino_t ino = 0;
  std::int64_t openedSize = 0;  // as the open's own fstat found it
  std::int64_t position = 0;
  std::vector<Range> locks;

  bool Reads() const { return access != Access::kWrite; }
  bool Writes() const { return access != Access::kRead; }
};

bool Denies(Share share, Access access) {
  switch (share) {
    case Share::kDenyAll:
      return true;
    case Share::kDenyWrite:
      return access != Access::kRead;
    case Share::kDenyRead:
      return access != Access::kWrite;
    case Share::kCompat:  // within one program, compatibility mode shares freely
    case Share::kDenyNone:
      return false;
  }
  return false;
}

// Whether a new open (access, share) may stand beside an existing one.
bool SharingAllows(const OpenFile& old, Access access, Share share) {
  return !Denies(old.share, access) && !Denies(share, old.access);
}

int OpenFlags(Access access) {
  switch (access) {
    case Access::kRead:
      return O_RDONLY;
    case Access::kWrite:
      return O_WRONLY;
    case Access::kReadWrite:
      return O_RDWR;
  }
  return O_RDONLY;
}

std::string ProcessDir() {
  std::string buf(4096, '\0');
  if (!getcwd(buf.data(), buf.size())) return "/";
  buf.resize(std::char_traits<char>::length(buf.c_str()));
  return buf;
}

bool StatPath(const std::string& path, struct stat& st) {
  return ::stat(path.c_str(), &st) == 0;
}

// A path of plain names that exists as written is what the case-blind walk would find,
// in one stat instead of one or more for each name.
bool ExactPath(const std::string& from, const std::vector<std::string_view>& parts, std::string& hostPath) {
  std::string path = from;
  for (const std::string_view part : parts) {
    if (part == "." || part == "..") return false;
    path = JoinPath(path, part);
  }
  struct stat st;
  if (parts.empty() || !StatPath(path, st)) return false;
  hostPath = std::move(path);
  return true;
}

std::int64_t Nanoseconds(const timespec& t) {
  return static_cast<std::int64_t>(t.tv_sec) * 1'000'000'000 + t.tv_nsec;
}

// A listing taken this soon after the folder's last change is not kept: a change in the
// same tick of the file system's clock (two seconds on FAT) would leave its time as it was.
constexpr std::int64_t kSettleNs = 2'000'000'000;

char UpperDrive(char c) {
  return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

}  // namespace

struct DosFiles::Impl {
  std::string processDir = ProcessDir();
  std::string cwd = processDir;
  // The current drive, once one was chosen (0: found from cwd); two letters may map to one
  // folder, so the drive cannot be told from the directory alone.
  char currentDrive = 0;
  std::map<char, std::string> driveCwd;  // each drive's own current directory
  std::map<int, OpenFile> handles;
  int lastError = 0;
  // Case-blind matches found before ("dir\0NAME" -> name on disk), so that opening a
  // file by its upper-cased name does not list a crowded directory every time. An entry
  // is used only while that name still exists.
  std::map<std::string, std::string> matches;
  // Host paths of the files opened by a DOS path, so that opening one again (the refresh
  // opens NODEINFO.DAT every pass) resolves nothing. An entry stands while the file opens and
  // the drive map and working directories are those it was found under.
  struct Opened {
    std::string host;
    std::uint64_t generation = 0;
  };
  std::map<std::string, Opened, std::less<>> opened;
  std::uint64_t generation = 0;  // counts changes of the drive map and working directories

  // The name of the entry of dir that is `name` as written, else the first one equal but
  // for case, with what stat says of it; empty when there is none.
  std::string MatchEntry(const std::string& dir, std::string_view name, struct stat& st) {
    constexpr std::size_t kMaxMatches = 1024;
    if (StatPath(JoinPath(dir, name), st)) return std::string(name);
    std::string key = dir;
    key += '\0';
    for (char c : name) key += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    const auto known = matches.find(key);
    if (known != matches.end() && StatPath(JoinPath(dir, known->second), st)) return known->second;
    for (const std::string& entry : Names(dir)) {
      if (!EqualNoCase(entry, name) || !StatPath(JoinPath(dir, entry), st)) continue;
      if (matches.size() >= kMaxMatches) matches.clear();
      matches[std::move(key)] = entry;
      return entry;
    }
    return {};
  }

  // What a folder held when it was last listed, kept while its times stay those it had then:
  // a name the folder lacks (a screen library not at home) is looked for again without
  // listing a folder that may hold a file for every node.
  struct Listing {
    std::uint64_t device = 0, inode = 0;
    std::int64_t modifiedNs = 0, changedNs = 0;
    bool kept = false;
    std::vector<std::string> names;
    bool Same(const struct stat& st) const {
      return kept && device == st.st_dev && inode == st.st_ino && modifiedNs == Nanoseconds(st.st_mtim) &&
             changedNs == Nanoseconds(st.st_ctim);
    }
  };
  std::map<std::string, Listing> listings;
  std::uint64_t directoryReads = 0;
  std::uint64_t commits = 0;

  const std::vector<std::string>& Names(const std::string& dir) {
    constexpr std::size_t kMaxListings = 16;
    struct stat st;
    const bool stamped = StatPath(dir, st);
    if (const auto known = listings.find(dir); stamped && known != listings.end() && known->second.Same(st))
      return known->second.names;
    if (listings.size() >= kMaxListings) listings.clear();
    Listing& l = listings[dir];
    ++directoryReads;
    l.names = ListDirectory(dir);
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    // Adding, removing or renaming an entry sets the folder's modification time.
    l.kept = stamped && Nanoseconds(now) - Nanoseconds(st.st_mtim) >= kSettleNs;
    if (stamped) {
      l.device = st.st_dev;
      l.inode = st.st_ino;
      l.modifiedNs = Nanoseconds(st.st_mtim);
      l.changedNs = Nanoseconds(st.st_ctim);
    }
    return l.names;
  }

  // The handle last looked up: a refresh makes three calls a record on one handle.
  int lastHandle = -1;
  OpenFile* lastFile = nullptr;
  OpenFile* Find(int handle) {
    if (handle == lastHandle) return lastFile;
    const auto it = handles.find(handle);
    if (it == handles.end()) return nullptr;
    lastHandle = handle;
    return lastFile = &it->second;
  }
  int FreeHandle() const {
    int h = kFirstHandle;
    for (const auto& [number, file] : handles) {
      if (number != h) break;
      ++h;
    }
    return h;
  }
  // Another handle of this program that the new open may not stand beside.
  bool Conflicts(const struct stat& st, Access access, Share share) const {
    return std::any_of(handles.begin(), handles.end(), [&](const auto& entry) {
      const OpenFile& f = entry.second;
      return f.dev == st.st_dev && f.ino == st.st_ino && !SharingAllows(f, access, share);
    });
  }
  bool LockOverlaps(const OpenFile& file, const Range& range) const {
    return std::any_of(handles.begin(), handles.end(), [&](const auto& entry) {
      const OpenFile& f = entry.second;
      return f.dev == file.dev && f.ino == file.ino &&
             std::any_of(f.locks.begin(), f.locks.end(), [&](const Range& r) { return r.Overlaps(range); });
    });
  }
};

namespace {

std::string RootOf(const DriveMap& map, char drive, const std::string& processDir) {
  const auto it = map.roots.find(drive);
  return it == map.roots.end() ? std::string{} : NormalPath(it->second, processDir);
}

// The drive whose root holds path (the deepest root when several do), or 0.
char DriveOf(const DriveMap& map, const std::string& path, const std::string& processDir) {
  char best = 0;
  std::size_t bestLength = 0;
  for (const auto& [drive, root] : map.roots) {
    const std::string r = NormalPath(root, processDir);
    if (IsUnder(path, r) && (best == 0 || r.size() > bestLength)) {
      best = drive;
      bestLength = r.size();
    }
  }
  return best;
}

// One F_OFD_SETLK call. A handle opened read-only can only hold a read lock, which still
// excludes every writer.
int SetLock(const OpenFile& file, const Range& range, bool lock) {
  struct flock fl = {};
  fl.l_type = static_cast<short>(!lock ? F_UNLCK : file.Writes() ? F_WRLCK : F_RDLCK);
  fl.l_whence = SEEK_SET;
  fl.l_start = range.offset;
  fl.l_len = range.length;
  fl.l_pid = 0;
  while (::fcntl(file.fd, F_OFD_SETLK, &fl) != 0) {
    if (errno != EINTR) return LockErrorFromErrno(errno);
  }
  return doserr::kOk;
}

// Repeats a pread or pwrite until every byte has moved, the end of the file, or an error.
template <typename Byte, typename Call>
int Transfer(std::span<Byte> data, std::int64_t offset, std::size_t& done, Call call) {
  while (done < data.size()) {
    const ssize_t n = call(data.data() + done, data.size() - done, offset + static_cast<std::int64_t>(done));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return ErrorFromErrno(errno);
    if (n == 0) break;
    done += static_cast<std::size_t>(n);
  }
  return doserr::kOk;
}

}  // namespace

DosFiles::DosFiles() : impl_(std::make_unique<Impl>()) {}
DosFiles::DosFiles(DriveMap map) : drives_(std::move(map)), impl_(std::make_unique<Impl>()) {}

DosFiles::~DosFiles() {
  for (const auto& [number, file] : impl_->handles) ::close(file.fd);
}

int DosFiles::LastError() const {
  return impl_->lastError;
}
std::uint64_t DosFiles::DirectoryReads() const {
  return impl_->directoryReads;
}

std::uint64_t DosFiles::Commits() const {
  return impl_->commits;
}
void DosFiles::SetLastError(int code) const {
  impl_->lastError = code;
}

int DosFiles::Resolve(std::string_view dosPath, std::string& hostPath) const {
  auto fail = [this](int code) { return impl_->lastError = code; };
  if (dosPath.empty() || dosPath.find('\0') != std::string_view::npos) return fail(doserr::kBadFileName);

  std::string current, floor;
  std::string_view rest = dosPath;
  if (dosPath.size() >= 2 && dosPath[1] == ':') {
    const char drive = UpperDrive(dosPath[0]);
    floor = RootOf(drives_, drive, impl_->processDir);
    if (floor.empty()) return fail(doserr::kDeviceUnavailable);
    rest.remove_prefix(2);
    const auto own = impl_->driveCwd.find(drive);
    current = own != impl_->driveCwd.end() && IsUnder(own->second, floor) ? own->second : floor;
    if (!rest.empty() && IsSeparator(rest.front())) current = floor;
  } else if (IsSeparator(dosPath.front())) {
    current = floor = "/";
  } else {
    current = impl_->cwd;
    const char drive = CurrentDrive();
    floor = drive ? RootOf(drives_, drive, impl_->processDir) : "/";
  }

  std::vector<std::string_view> parts;
  for (std::size_t i = 0; i < rest.size();) {
    std::size_t j = i;
    while (j < rest.size() && !IsSeparator(rest[j])) ++j;
    if (j > i) parts.push_back(rest.substr(i, j - i));
    i = j + 1;
  }
  if (ExactPath(current, parts, hostPath)) return fail(doserr::kOk);
  for (std::size_t k = 0; k < parts.size(); ++k) {
    const std::string_view part = parts[k];
    if (part == ".") continue;
    if (part == "..") {
      if (current != floor) current = ParentPath(current);
      continue;
    }
    const bool last = k + 1 == parts.size();
    struct stat st;
    const std::string entry = impl_->MatchEntry(current, part, st);
    if (entry.empty()) {
      if (!last) return fail(doserr::kPathMissing);
      current = JoinPath(current, part);  // to be created
      break;
    }
    current = JoinPath(current, entry);
    if (!last && !S_ISDIR(st.st_mode)) return fail(doserr::kPathMissing);
  }
  hostPath = std::move(current);
  return fail(doserr::kOk);
}

int DosFiles::Open(std::string_view path, Access access, Share share, int& handle) {
  constexpr std::size_t kMaxOpened = 64;
  handle = -1;
  auto& opened = impl_->opened;
  if (const auto known = opened.find(path); known != opened.end()) {
    if (known->second.generation == impl_->generation) {
      const int rc = OpenHost(known->second.host, OpenFlags(access), access, share, handle);
      if (rc != doserr::kFileNotFound && rc != doserr::kPathNotFound) return impl_->lastError = rc;
    }
    opened.erase(known);  // gone, or found under other folders: looked for again
  }
  std::string host;
  if (const int rc = Resolve(path, host)) return rc;
  const int rc = OpenHost(host, OpenFlags(access), access, share, handle);
  if (rc == doserr::kOk) {
    if (opened.size() >= kMaxOpened) opened.clear();
    opened.emplace(std::string(path), Impl::Opened{std::move(host), impl_->generation});
  }
  return impl_->lastError = rc;
}

int DosFiles::Create(std::string_view path, int& handle) {
  handle = -1;
  std::string host;
  if (const int rc = Resolve(path, host)) return rc;
  return impl_->lastError = OpenHost(host, O_RDWR | O_CREAT, Access::kReadWrite, Share::kCompat, handle);
}

// Opens first and checks the sharing modes on the file itself, so a refused Create never
// truncates a file that another handle holds.
int DosFiles::OpenHost(const std::string& host, int flags, Access access, Share share, int& handle,
                       bool plainOnly) {
  // O_NONBLOCK only for the open itself, so that a FIFO in the way cannot hang the program.
  // F_SETFL sets only the status flags, of which just O_NONBLOCK is on: nothing to read back.
  const int fd =
      ::open(host.c_str(), flags | O_CLOEXEC | O_NOCTTY | O_NONBLOCK | (plainOnly ? O_NOFOLLOW : 0), 0666);
  if (fd < 0)
    return plainOnly && (errno == ELOOP || errno == EISDIR) ? doserr::kNotPlainFile : ErrorFromErrno(errno);
  ::fcntl(fd, F_SETFL, flags);
  struct stat st;
  int rc = doserr::kOk;
  if (::fstat(fd, &st) != 0)
    rc = ErrorFromErrno(errno);
  else if (plainOnly && !S_ISREG(st.st_mode))
    rc = doserr::kNotPlainFile;
  else if (S_ISDIR(st.st_mode))
    rc = doserr::kPathFileAccess;
  else if (impl_->Conflicts(st, access, share))
    rc = doserr::kSharing;
  else if ((flags & O_CREAT) && !(flags & O_EXCL) && ::ftruncate(fd, 0) != 0)
    rc = ErrorFromErrno(errno);
  if (rc != doserr::kOk) {
    ::close(fd);
    return rc;
  }
  OpenFile file;
  file.fd = fd;
  file.access = access;
  file.share = share;
  file.dev = st.st_dev;
  file.ino = st.st_ino;
  file.openedSize = st.st_size;
  handle = impl_->FreeHandle();
  impl_->handles[handle] = std::move(file);
  return doserr::kOk;
}

int DosFiles::Close(int handle) {
  const auto it = impl_->handles.find(handle);
  if (it == impl_->handles.end()) return impl_->lastError = doserr::kBadFileName;
  const int rc = ::close(it->second.fd) == 0 || errno == EINTR ? doserr::kOk : ErrorFromErrno(errno);
  if (impl_->lastHandle == handle) impl_->lastHandle = -1;
  impl_->handles.erase(it);
  return impl_->lastError = rc;
}

int DosFiles::ReadAt(int handle, std::int64_t offset, std::span<std::uint8_t> out, std::size_t& got) {
  got = 0;
  const OpenFile* f = impl_->Find(handle);
  if (!f) return impl_->lastError = doserr::kBadFileName;
  if (!f->Reads() || offset < 0) return impl_->lastError = doserr::kBadFileMode;
  return impl_->lastError = Transfer(out, offset, got, [f](std::uint8_t* p, std::size_t n, off_t at) {
           return ::pread(f->fd, p, n, at);
         });
}

int DosFiles::WriteAt(int handle, std::int64_t offset, std::span<const std::uint8_t> in, std::size_t& put) {
  put = 0;
  const OpenFile* f = impl_->Find(handle);
  if (!f) return impl_->lastError = doserr::kBadFileName;
  if (!f->Writes() || offset < 0) return impl_->lastError = doserr::kBadFileMode;
  const bool watched = changes_ && changes_->Watches(f->dev, f->ino);
  if (watched) changes_->BeforeOwnWrite();
  const int rc = Transfer(in, offset, put, [f](const std::uint8_t* p, std::size_t n, off_t at) {
    return ::pwrite(f->fd, p, n, at);
  });
  if (watched) changes_->AfterOwnWrite(f->fd);
  return impl_->lastError = rc == doserr::kOk && put < in.size() ? doserr::kShortWrite : rc;
}

int DosFiles::Read(int handle, std::span<std::uint8_t> out, std::size_t& got) {
  OpenFile* f = impl_->Find(handle);
  const int rc = ReadAt(handle, f ? f->position : 0, out, got);
  if (f) f->position += static_cast<std::int64_t>(got);
  return rc;
}

int DosFiles::Write(int handle, std::span<const std::uint8_t> in, std::size_t& put) {
  OpenFile* f = impl_->Find(handle);
  const int rc = WriteAt(handle, f ? f->position : 0, in, put);
  if (f) f->position += static_cast<std::int64_t>(put);
  return rc;
}

int DosFiles::Seek(int handle, std::int64_t offset) {
  OpenFile* f = impl_->Find(handle);
  if (!f) return impl_->lastError = doserr::kBadFileName;
  if (offset < 0) return impl_->lastError = doserr::kBadFileMode;
  f->position = offset;
  return impl_->lastError = doserr::kOk;
}

int DosFiles::SizeOf(int handle, std::int64_t& size) {
  size = 0;
  OpenFile* f = impl_->Find(handle);
  if (!f) return impl_->lastError = doserr::kBadFileName;
  struct stat st;
  if (::fstat(f->fd, &st) != 0) return impl_->lastError = ErrorFromErrno(errno);
  size = st.st_size;
  return impl_->lastError = doserr::kOk;
}

int DosFiles::SizeAtOpen(int handle, std::int64_t& size) {
  OpenFile* f = impl_->Find(handle);
  if (!f) return impl_->lastError = doserr::kBadFileName;
  size = f->openedSize;
  return impl_->lastError = doserr::kOk;
}

int DosFiles::Truncate(int handle, std::int64_t size) {
  OpenFile* f = impl_->Find(handle);
  if (!f) return impl_->lastError = doserr::kBadFileName;
  if (!f->Writes() || size < 0) return impl_->lastError = doserr::kBadFileMode;
  const bool watched = changes_ && changes_->Watches(f->dev, f->ino);
  if (watched) changes_->BeforeOwnWrite();
  const int rc = ::ftruncate(f->fd, size) == 0 ? 0 : ErrorFromErrno(errno);
  if (watched) changes_->AfterOwnWrite(f->fd);
  return impl_->lastError = rc;
}

int DosFiles::StampOf(int handle, FileStamp& stamp, std::int64_t& fileSystem) {
  stamp = {};
  fileSystem = 0;
  const OpenFile* f = impl_->Find(handle);
  if (!f) return impl_->lastError = doserr::kBadFileName;
  struct stat st;
  if (::fstat(f->fd, &st) != 0) return impl_->lastError = ErrorFromErrno(errno);
  stamp = {st.st_dev, st.st_ino, st.st_size, Nanoseconds(st.st_mtim), Nanoseconds(st.st_ctim)};
  struct statfs fs;
  if (::fstatfs(f->fd, &fs) == 0) fileSystem = static_cast<std::int64_t>(fs.f_type);
  return impl_->lastError = doserr::kOk;
}

int DosFiles::ReadWhole(std::string_view path, std::string& text, std::size_t limit) {
  text.clear();
  int handle = -1;
  if (const int rc = Open(path, Access::kRead, Share::kDenyNone, handle)) return rc;
  std::array<std::uint8_t, 16384> chunk{};
  std::size_t got = 0;
  int rc = doserr::kOk;
  while ((rc = Read(handle, chunk, got)) == doserr::kOk && got > 0) {
    if (text.size() + got > limit) {
      rc = doserr::kTooLarge;
      break;
    }
    text.append(chunk.begin(), chunk.begin() + static_cast<std::ptrdiff_t>(got));
  }
  Close(handle);
  if (rc != doserr::kOk) text.clear();
  return impl_->lastError = rc;
}

int DosFiles::Commit(int handle) {
  ++impl_->commits;
  OpenFile* f = impl_->Find(handle);
  if (!f) return impl_->lastError = doserr::kBadFileName;
  // fdatasync also writes the size; EINVAL means a file (a device) that keeps no buffers.
  if (::fdatasync(f->fd) != 0 && errno != EINVAL) return impl_->lastError = ErrorFromErrno(errno);
  return impl_->lastError = doserr::kOk;
}

int DosFiles::Lock(int handle, std::int64_t offset, std::int64_t length) {
  OpenFile* f = impl_->Find(handle);
  if (!f) return impl_->lastError = doserr::kBadFileName;
  if (offset < 0 || length <= 0) return impl_->lastError = doserr::kBadFileMode;
  const Range range{offset, length};
  // As under SHARE a region is locked once, even by this program's own handles (the host
  // would merge a handle's own locks and let two read locks share).
  if (impl_->LockOverlaps(*f, range)) return impl_->lastError = doserr::kPermissionDenied;
  if (const int rc = SetLock(*f, range, true)) return impl_->lastError = rc;
  f->locks.push_back(range);
  return impl_->lastError = doserr::kOk;
}

int DosFiles::Unlock(int handle, std::int64_t offset, std::int64_t length) {
  OpenFile* f = impl_->Find(handle);
  if (!f) return impl_->lastError = doserr::kBadFileName;
  const Range range{offset, length};
  const auto it = std::find(f->locks.begin(), f->locks.end(), range);
  if (it == f->locks.end()) return impl_->lastError = doserr::kPermissionDenied;  // not locked so
  if (const int rc = SetLock(*f, range, false)) return impl_->lastError = rc;
  f->locks.erase(it);
  return impl_->lastError = doserr::kOk;
}

int DosFiles::OpenOwn(std::string_view path, Access access, Share share, int& handle) {
  handle = -1;
  std::string host;
  if (const int rc = Resolve(path, host)) return rc;
  return impl_->lastError = OpenHost(host, OpenFlags(access), access, share, handle, true);
}

int DosFiles::CreateOwn(std::string_view path, Make make, int& handle) {
  handle = -1;
  std::string host;
  if (const int rc = Resolve(path, host)) return rc;
  const int flags = O_RDWR | O_CREAT | (make == Make::kNew ? O_EXCL : 0);
  int rc = OpenHost(host, flags, Access::kReadWrite, Share::kCompat, handle, true);
  struct stat st;
  // O_EXCL answers a link, even a dangling one, as an existing name.
  if (rc == doserr::kAlreadyExists && ::lstat(host.c_str(), &st) == 0 && !S_ISREG(st.st_mode))
    rc = doserr::kNotPlainFile;
  return impl_->lastError = rc;
}

int DosFiles::DeleteOwn(std::string_view path) {
  std::string host;
  if (const int rc = Resolve(path, host)) return rc;
  struct stat st;
  if (::lstat(host.c_str(), &st) != 0) return impl_->lastError = ErrorFromErrno(errno);
  if (S_ISDIR(st.st_mode)) return impl_->lastError = doserr::kNotPlainFile;
  if (::unlink(host.c_str()) != 0) return impl_->lastError = ErrorFromErrno(errno);
  return impl_->lastError = doserr::kOk;
}

DosFiles::Kind DosFiles::KindOf(std::string_view path) const {
  std::string host;
  struct stat st;
  if (Resolve(path, host) || ::lstat(host.c_str(), &st) != 0) return Kind::kNone;
  return S_ISREG(st.st_mode) ? Kind::kPlain : Kind::kOther;
}

bool DosFiles::Exists(std::string_view path) const {
  std::string host;
  if (Resolve(path, host)) return false;
  struct stat st;
  if (!StatPath(host, st)) return impl_->lastError = doserr::kNotFound, false;
  if (S_ISDIR(st.st_mode)) return impl_->lastError = doserr::kNotFound, false;
  return true;
}

bool DosFiles::IsDirectory(std::string_view path) const {
  std::string host;
  if (Resolve(path, host)) return false;
  struct stat st;
  if (!StatPath(host, st) || !S_ISDIR(st.st_mode)) return impl_->lastError = doserr::kPathMissing, false;
  return true;
}

int DosFiles::Size(std::string_view path, std::int64_t& size) const {
  size = 0;
  std::string host;
  if (const int rc = Resolve(path, host)) return rc;
  struct stat st;
  if (!StatPath(host, st) || S_ISDIR(st.st_mode)) return impl_->lastError = doserr::kNotFound;
  size = st.st_size;
  return impl_->lastError = doserr::kOk;
}

// A file opened by this path before is looked at where it was found: one stat.
int DosFiles::Stamp(std::string_view path, FileStamp& stamp) {
  stamp = {};
  struct stat st;
  const auto known = impl_->opened.find(path);
  if (known == impl_->opened.end() || known->second.generation != impl_->generation ||
      !StatPath(known->second.host, st)) {
    std::string host;
    if (const int rc = Resolve(path, host)) return rc;
    if (!StatPath(host, st)) return impl_->lastError = doserr::kNotFound;
  }
  if (S_ISDIR(st.st_mode)) return impl_->lastError = doserr::kNotFound;
  stamp = {st.st_dev, st.st_ino, st.st_size, Nanoseconds(st.st_mtim), Nanoseconds(st.st_ctim)};
  return impl_->lastError = doserr::kOk;
}

int DosFiles::Delete(std::string_view path) {
  std::string host;
  if (const int rc = Resolve(path, host)) return rc;
  struct stat st;
  if (StatPath(host, st) && S_ISDIR(st.st_mode)) return impl_->lastError = doserr::kPathFileAccess;
  if (::unlink(host.c_str()) != 0) return impl_->lastError = ErrorFromErrno(errno);
  return impl_->lastError = doserr::kOk;
}

int DosFiles::MoveFile(std::string_view from, std::string_view to, bool replace) {
  std::string src, dst;
  if (const int rc = Resolve(from, src)) return rc;
  if (const int rc = Resolve(to, dst)) return rc;
  struct stat st;
  if (!StatPath(src, st)) return impl_->lastError = doserr::kNotFound;
  if (replace || src == dst) {
    if (::rename(src.c_str(), dst.c_str()) != 0) return impl_->lastError = ErrorFromErrno(errno);
    return impl_->lastError = doserr::kOk;
  }
  // DOS never renames over a file; the host checks that and renames in one step where the
  // file system can.
  if (::renameat2(AT_FDCWD, src.c_str(), AT_FDCWD, dst.c_str(), RENAME_NOREPLACE) == 0)
    return impl_->lastError = doserr::kOk;
  if (errno != EINVAL && errno != ENOSYS) return impl_->lastError = ErrorFromErrno(errno);
  if (::access(dst.c_str(), F_OK) == 0) return impl_->lastError = doserr::kAlreadyExists;
  if (::rename(src.c_str(), dst.c_str()) != 0) return impl_->lastError = ErrorFromErrno(errno);
  return impl_->lastError = doserr::kOk;
}

int DosFiles::Rename(std::string_view from, std::string_view to) {
  return MoveFile(from, to, false);
}
int DosFiles::Replace(std::string_view from, std::string_view to) {
  return MoveFile(from, to, true);
}

int DosFiles::Link(std::string_view from, std::string_view to) {
  std::string src, dst;
  if (const int rc = Resolve(from, src)) return rc;
  if (const int rc = Resolve(to, dst)) return rc;
  if (linksRefused_) return impl_->lastError = doserr::kPathFileAccess;
  if (::link(src.c_str(), dst.c_str()) != 0) return impl_->lastError = ErrorFromErrno(errno);
  return impl_->lastError = doserr::kOk;
}

int DosFiles::MakeDir(std::string_view path) {
  std::string host;
  if (const int rc = Resolve(path, host)) return rc;
  if (::mkdir(host.c_str(), 0777) != 0) {
    // DOS answers an existing name with an access error.
    return impl_->lastError = errno == EEXIST ? doserr::kPathFileAccess : ErrorFromErrno(errno);
  }
  return impl_->lastError = doserr::kOk;
}

int DosFiles::Find(std::string_view pattern, std::vector<FindEntry>& out) const {
  out.clear();
  // The directory part is everything up to the last separator (or the drive's colon).
  std::size_t cut = 0;
  for (std::size_t i = 0; i < pattern.size(); ++i)
    if (IsSeparator(pattern[i]) || (i == 1 && pattern[i] == ':')) cut = i + 1;
  std::string_view dirPart = pattern.substr(0, cut);
  std::string_view namePart = pattern.substr(cut);
  if (namePart.empty()) namePart = "*";
  std::string dir;
  if (dirPart.empty() || (dirPart.size() == 2 && dirPart[1] == ':')) {
    if (const int rc = Resolve(std::string(dirPart) + ".", dir)) return rc;
  } else if (const int rc = Resolve(dirPart, dir)) {
    return rc;
  }
  struct stat st;
  if (!StatPath(dir, st) || !S_ISDIR(st.st_mode)) return impl_->lastError = doserr::kPathMissing;
  for (const std::string& name : ListDirectory(dir)) {
    if (!MatchesDosPattern(namePart, name)) continue;
    FindEntry e;
    e.name = name;
    if (StatPath(JoinPath(dir, name), st)) {
      e.size = st.st_size;
      e.directory = S_ISDIR(st.st_mode);
    }
    out.push_back(std::move(e));
  }
  return impl_->lastError = out.empty() ? doserr::kNotFound : doserr::kOk;
}

void DosFiles::SetDriveMap(DriveMap map) {
  drives_ = std::move(map);
  ++impl_->generation;
}

int DosFiles::ChangeDir(std::string_view path) {
  std::string host;
  if (const int rc = Resolve(path, host)) return rc;
  struct stat st;
  if (!StatPath(host, st) || !S_ISDIR(st.st_mode)) return impl_->lastError = doserr::kPathMissing;
  if (path.size() >= 2 && path[1] == ':') {
    // "D:\X" sets drive D's directory; it becomes the working one only on the current drive.
    const char drive = UpperDrive(path[0]);
    impl_->driveCwd[drive] = host;
    if (CurrentDrive() == drive) impl_->cwd = host;
  } else {
    impl_->cwd = host;
    if (const char drive = CurrentDrive()) impl_->driveCwd[drive] = host;
  }
  ++impl_->generation;
  return impl_->lastError = doserr::kOk;
}

int DosFiles::ChangeDrive(char drive) {
  drive = UpperDrive(drive);
  const std::string root = RootOf(drives_, drive, impl_->processDir);
  if (root.empty()) return impl_->lastError = doserr::kDeviceUnavailable;
  const auto own = impl_->driveCwd.find(drive);
  std::string dir = own != impl_->driveCwd.end() && IsUnder(own->second, root) ? own->second : root;
  struct stat st;
  if (!StatPath(dir, st) || !S_ISDIR(st.st_mode)) dir = root;
  if (!StatPath(dir, st) || !S_ISDIR(st.st_mode)) return impl_->lastError = doserr::kDeviceUnavailable;
  impl_->cwd = dir;
  impl_->currentDrive = drive;
  ++impl_->generation;
  return impl_->lastError = doserr::kOk;
}

char DosFiles::CurrentDrive() const {
  if (impl_->currentDrive && !RootOf(drives_, impl_->currentDrive, impl_->processDir).empty() &&
      IsUnder(impl_->cwd, RootOf(drives_, impl_->currentDrive, impl_->processDir)))
    return impl_->currentDrive;
  return DriveOf(drives_, impl_->cwd, impl_->processDir);
}

std::string DosFiles::CurrentDir() const {
  return impl_->cwd;
}

}  // namespace platform
