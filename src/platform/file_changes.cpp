// File changes on this machine (inotify, statfs) and the stand-ins: none, and a test's.
#include "platform/file_changes.h"

#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>
#include <string_view>
#include <vector>

#include "platform/clock.h"

namespace platform {
namespace {

constexpr std::int64_t kNsPerSecond = 1'000'000'000;

class NoFileChanges final : public FileChanges {
 public:
  int Watch(const std::string&) override { return -1; }
  void Forget(int) override {}
  int Descriptor() const override { return -1; }
  ChangeSet Take() override { return 0; }
  bool Watches(std::uint64_t, std::uint64_t) const override { return false; }
  void BeforeOwnWrite() override {}
  void AfterOwnWrite(int) override {}
  int StampOf(DosFiles& files, int handle, FileStamp& stamp, FileTimes& times) override {
    std::int64_t type = 0;
    times = {};
    return files.StampOf(handle, stamp, type);
  }
  std::int64_t NowNs() const override { return 0; }
};

std::int64_t RealTimeNs(clockid_t id) {
  timespec t{};
  clock_gettime(id, &t);
  return static_cast<std::int64_t>(t.tv_sec) * kNsPerSecond + t.tv_nsec;
}

// File times come from the coarse clock (one kernel tick), however fine the file system
// stores them.
std::int64_t CoarseClockNs() {
  timespec t{};
  if (clock_getres(CLOCK_REALTIME_COARSE, &t) != 0) return kNsPerSecond;
  return static_cast<std::int64_t>(t.tv_sec) * kNsPerSecond + t.tv_nsec;
}

bool SameState(const struct stat& a, const struct stat& b) {
  return a.st_size == b.st_size && a.st_mtim.tv_sec == b.st_mtim.tv_sec &&
         a.st_mtim.tv_nsec == b.st_mtim.tv_nsec && a.st_ctim.tv_sec == b.st_ctim.tv_sec &&
         a.st_ctim.tv_nsec == b.st_ctim.tv_nsec;
}

class InotifyChanges final : public FileChanges {
 public:
  InotifyChanges() : fd_(inotify_init1(IN_NONBLOCK | IN_CLOEXEC)), tick_(CoarseClockNs()) {}
  ~InotifyChanges() override {
    if (fd_ >= 0) close(fd_);
  }
  InotifyChanges(const InotifyChanges&) = delete;
  InotifyChanges& operator=(const InotifyChanges&) = delete;

  int Watch(const std::string& hostPath) override {
    if (fd_ < 0 || hostPath.empty()) return -1;
    int free = -1;
    for (int id = 0; id < kMaxWatchedFiles; ++id) {
      if (slots_[id].used && slots_[id].path == hostPath) return id;
      if (!slots_[id].used && free < 0) free = id;
    }
    if (free < 0) return -1;
    Slot& s = slots_[free];
    const auto slash = hostPath.rfind('/');
    s.dir = slash == std::string::npos ? "." : slash == 0 ? "/" : hostPath.substr(0, slash);
    s.name = slash == std::string::npos ? hostPath : hostPath.substr(slash + 1);
    s.dirWd = inotify_add_watch(fd_, s.dir.c_str(), kDirEvents);
    if (s.dirWd < 0) return -1;
    s.used = true;
    s.path = hostPath;
    Arm(s);
    return free;
  }

  void Forget(int id) override {
    if (id < 0 || id >= kMaxWatchedFiles || !slots_[id].used) return;
    Slot& s = slots_[id];
    s.used = false;
    Drop(s.fileWd);
    Drop(s.dirWd);
    s = Slot{};
  }

  int Descriptor() const override { return fd_; }

  ChangeSet Take() override {
    ChangeSet changed = pending_;
    pending_ = 0;
    changed |= ReadEvents(nullptr);
    return changed;
  }

  bool Watches(std::uint64_t device, std::uint64_t inode) const override {
    for (const Slot& s : slots_)
      if (s.used && s.fileWd >= 0 && s.device == device && s.inode == inode) return true;
    return false;
  }

  void BeforeOwnWrite() override { pending_ |= ReadEvents(nullptr); }

  // The write's own events are those of its file; another writer's write in the same moment
  // shows as times or a size other than the write left.
  void AfterOwnWrite(int hostFd) override {
    struct stat written {};
    const bool stamped = fstat(hostFd, &written) == 0;
    ChangeSet own = 0;
    pending_ |= ReadEvents(&own);
    struct stat now {};
    if (!stamped || fstat(hostFd, &now) != 0 || !SameState(written, now)) pending_ |= own;
  }

  int StampOf(DosFiles& files, int handle, FileStamp& stamp, FileTimes& times) override {
    std::int64_t type = 0;
    const int rc = files.StampOf(handle, stamp, type);
    times = TimesOfFileSystem(type);
    if (times.granularityNs < tick_) times.granularityNs = tick_;
    return rc;
  }

  std::int64_t NowNs() const override { return RealTimeNs(CLOCK_REALTIME); }

 private:
  static constexpr std::uint32_t kFileEvents = IN_MODIFY | IN_ATTRIB | IN_DELETE_SELF | IN_MOVE_SELF;
  static constexpr std::uint32_t kDirEvents =
      IN_CREATE | IN_MOVED_TO | IN_DELETE | IN_MOVED_FROM | IN_ONLYDIR;

  struct Slot {
    bool used = false;
    std::string path, dir, name;
    int dirWd = -1, fileWd = -1;
    std::uint64_t device = 0, inode = 0;
  };

  // The file as its name finds it now (none while it is missing).
  void Arm(Slot& s) {
    const int old = s.fileWd;
    s.fileWd = inotify_add_watch(fd_, s.path.c_str(), kFileEvents);
    struct stat st {};
    if (s.fileWd >= 0 && stat(s.path.c_str(), &st) == 0) {
      s.device = st.st_dev;
      s.inode = st.st_ino;
    } else {
      s.device = s.inode = 0;
    }
    if (old >= 0 && old != s.fileWd) Drop(old);
  }

  // A descriptor no slot uses any more leaves the set (a directory may hold several files).
  void Drop(int wd) {
    if (wd < 0) return;
    for (const Slot& s : slots_)
      if (s.used && (s.fileWd == wd || s.dirWd == wd)) return;
    inotify_rm_watch(fd_, wd);
  }

  // What the queue holds, as bits; the events of the files' own descriptors also go to own.
  // A replaced, moved or deleted file is watched again by its name.
  ChangeSet ReadEvents(ChangeSet* own) {
    if (fd_ < 0) return 0;
    ChangeSet changed = 0, rearm = 0;
    alignas(inotify_event) char buf[4096];
    for (;;) {
      const ssize_t n = read(fd_, buf, sizeof buf);
      if (n <= 0) break;
      for (ssize_t at = 0; at + static_cast<ssize_t>(sizeof(inotify_event)) <= n;) {
        const auto* e = reinterpret_cast<const inotify_event*>(buf + at);
        at += static_cast<ssize_t>(sizeof(inotify_event) + e->len);
        if (e->mask & IN_Q_OVERFLOW) {
          for (int id = 0; id < kMaxWatchedFiles; ++id)
            if (slots_[id].used) changed |= 1u << id, rearm |= 1u << id;
          continue;
        }
        const std::string_view name = e->len ? std::string_view(e->name) : std::string_view();
        for (int id = 0; id < kMaxWatchedFiles; ++id) {
          const Slot& s = slots_[id];
          if (!s.used) continue;
          const ChangeSet bit = 1u << id;
          if (e->wd == s.fileWd) {
            if (e->mask & (IN_DELETE_SELF | IN_MOVE_SELF | IN_IGNORED | IN_ATTRIB)) rearm |= bit;
            if (e->mask & IN_IGNORED) continue;
            if (own && (e->mask & IN_MODIFY)) {
              *own |= bit;
              continue;
            }
            changed |= bit;
          } else if (e->wd == s.dirWd && name == s.name) {
            changed |= bit;
            rearm |= bit;
          }
        }
      }
    }
    for (int id = 0; id < kMaxWatchedFiles; ++id)
      if (rearm & (1u << id)) Arm(slots_[id]);
    return changed;
  }

  int fd_ = -1;
  std::int64_t tick_;
  Slot slots_[kMaxWatchedFiles];
  ChangeSet pending_ = 0;
};

}  // namespace

std::unique_ptr<FileChanges> MakeNoFileChanges() {
  return std::make_unique<NoFileChanges>();
}

std::unique_ptr<FileChanges> MakeHostFileChanges() {
  auto changes = std::make_unique<InotifyChanges>();
  if (changes->Descriptor() < 0) return MakeNoFileChanges();
  return changes;
}

FileTimes TimesOfFileSystem(std::int64_t type) {
  // statfs's f_type of the local file systems that set a file's times on every write. Ext2-4
  // share one number, and an ext file system made with small inodes keeps whole seconds.
  struct Known {
    std::int64_t type;
    std::int64_t granularityNs;
  };
  static constexpr Known kExact[] = {
      {0xEF53, kNsPerSecond},  // ext2, ext3, ext4
      {0x58465342, 1},         // xfs
      {0x9123683E, 1},         // btrfs
      {0x01021994, 1},         // tmpfs
      {0xF2F52010, 1},         // f2fs
      {0x2FC12FC1, 1},         // zfs
      {0xCA451A4E, 1},         // bcachefs
  };
  for (const Known& k : kExact)
    if (k.type == type) return {true, k.granularityNs};
  return {};
}

void VirtualFileChanges::Wrote(const std::string& hostPath) {
  struct stat st {};
  if (stat(hostPath.c_str(), &st) == 0) {
    const std::int64_t g = times.granularityNs > 0 ? times.granularityNs : 1;
    written_[st.st_ino] = NowNs() / g * g;
  }
  for (int id = 0; id < kMaxWatchedFiles; ++id)
    if (paths_[id] == hostPath) pending_ |= 1u << id;
}

int VirtualFileChanges::Watch(const std::string& hostPath) {
  int free = -1;
  for (int id = 0; id < kMaxWatchedFiles; ++id) {
    if (paths_[id] == hostPath) return id;
    if (paths_[id].empty() && free < 0) free = id;
  }
  if (free >= 0) paths_[free] = hostPath;
  return free;
}

void VirtualFileChanges::Forget(int id) {
  if (id >= 0 && id < kMaxWatchedFiles) paths_[id].clear();
}

ChangeSet VirtualFileChanges::Take() {
  const ChangeSet taken = pending_;
  pending_ = 0;
  return taken;
}

int VirtualFileChanges::StampOf(DosFiles& files, int handle, FileStamp& stamp, FileTimes& out) {
  ++stampsAsked;
  std::int64_t type = 0;
  const int rc = files.StampOf(handle, stamp, type);
  out = times;
  const auto w = written_.find(stamp.inode);
  stamp.modifiedNs = stamp.changedNs = w == written_.end() ? 0 : w->second;
  return rc;
}

// Not the epoch's count, but one that grows with the virtual date and time, which is all the
// comparison of file times needs.
std::int64_t VirtualFileChanges::NowNs() const {
  const Now now = clock_.Read();
  const std::int64_t days = (now.date.year - 1970) * 366 + now.date.month * 31 + now.date.day;
  return days * 86400 * kNsPerSecond + static_cast<std::int64_t>(now.seconds * 1e9);
}

}  // namespace platform
