// Locked record access through the platform's DOS file services.
#include "shared_files.h"

#include <sys/stat.h>

#include <thread>

namespace bbssim {
namespace {

constexpr auto kLockPause = std::chrono::microseconds(500);
constexpr auto kRetryGap = std::chrono::milliseconds(500);
// The name is looked at again at most this often: a look on every access of --stress costs
// a sixth of its writes.
constexpr auto kNameCheckGap = std::chrono::milliseconds(20);
constexpr int kOpenTries = 3;
// A wait broken off by stop must not look like success, so it borrows a DOS error code. Callers
// tell it from a real refusal by the stop flag, as Node::Note does.
constexpr int kStopped = platform::doserr::kPermissionDenied;

bool Refused(int err) {
  return platform::doserr::Busy(err);
}

}  // namespace

SharedFile::~SharedFile() {
  Close();
}

void SharedFile::Close() {
  if (handle_ >= 0) files_.Close(handle_);
  handle_ = -1;
}

// Device and inode together tell a file from another one put under the same name.
SharedFile::FileId SharedFile::IdOf(const std::string& hostPath) {
  struct stat st {};
  if (::stat(hostPath.c_str(), &st) != 0) return {};
  return {st.st_dev, st.st_ino};
}

int SharedFile::Open(bool createIfMissing) {
  const auto now = std::chrono::steady_clock::now();
  // Within 20 ms of the last look the handle is taken as good without a stat; after that the name
  // must still lead to id_.
  if (handle_ >= 0 && now < checkAt_) return 0;
  checkAt_ = now + kNameCheckGap;
  if (handle_ >= 0 && IdOf(host_) == id_) return 0;
  Close();
  // A file that could not be created will not open either; a missing one may be created.
  if (openError_ != 0 && now < retryAt_ && (failedCreating_ || !createIfMissing)) return openError_;
  // If a plain open of a missing file fails at 0 ms, another at 100 ms gets the same error back,
  // but one with createIfMissing comes through to here and may create the file.
  openError_ = OpenByName(createIfMissing);
  failedCreating_ = createIfMissing;
  retryAt_ = now + kRetryGap;
  return openError_;
}

// The open lies between two looks at the name: when both find the same file, the handle
// holds that file and not one that was replaced meanwhile.
int SharedFile::OpenByName(bool createIfMissing) {
  if (createIfMissing && !files_.Exists(path_)) {
    int h = -1;
    if (const int err = files_.Create(path_, h); err != 0) return err;
    files_.Close(h);
  }
  if (const int err = files_.Resolve(path_, host_); err != 0) return err;
  for (int tries = 1;; ++tries) {
    const FileId before = IdOf(host_);
    if (const int err = files_.Open(path_, platform::Access::kReadWrite, platform::Share::kDenyNone, handle_);
        err != 0)
      return err;
    id_ = IdOf(host_);
    // After the third try the handle is kept even if the two looks differ, so a file replaced
    // again and again cannot hold the loop forever.
    if ((id_ == before && id_ != FileId{}) || tries == kOpenTries) return 0;
    Close();
  }
}

int SharedFile::Size(std::int64_t& size) {
  return files_.SizeOf(handle_, size);
}

// There is no time limit: the wait ends with the lock, an error other than busy, or stop. The flag
// is tested only after a refusal, so a free lock is still granted while stopping.
int SharedFile::LockWait(std::int64_t offset, std::int64_t length) {
  for (;;) {
    const int err = files_.Lock(handle_, offset, length);
    if (err == 0 || !Refused(err)) return err;
    ++refusals_;
    if (stop_) return kStopped;
    std::this_thread::sleep_for(kLockPause);
  }
}

int SharedFile::Update(std::int32_t recno, std::span<std::uint8_t> buffer,
                       const std::function<bool(Bytes)>& change) {
  const auto length = static_cast<std::int64_t>(buffer.size());
  // With a 78-byte buffer, record 3 starts at byte 156.
  const std::int64_t offset = (recno - 1) * length;
  if (const int err = LockWait(offset, length); err != 0) return err;
  std::size_t got = 0;
  int err = files_.ReadAt(handle_, offset, buffer, got);
  // A short read skips change() and the write, but still reaches the unlock below.
  if (err == 0 && got != buffer.size()) err = platform::doserr::kShortRead;
  if (err == 0 && change(buffer)) {
    std::size_t put = 0;
    err = files_.WriteAt(handle_, offset, buffer, put);
    if (err == 0 && put != buffer.size()) err = platform::doserr::kShortWrite;
    // The commit comes before the unlock, so that the next holder of the lock finds the new
    // record.
    if (err == 0) err = files_.Commit(handle_);
  }
  files_.Unlock(handle_, offset, length);
  return err;
}

int SharedFile::Append(std::span<const std::uint8_t> record) {
  const auto length = static_cast<std::int64_t>(record.size());
  for (;;) {
    std::int64_t size = 0;
    if (const int err = files_.SizeOf(handle_, size); err != 0) return err;
    // The division drops a broken tail: at 200 bytes and length 78 the offset is 156, and the 44
    // stray bytes are overwritten. The length is the divisor, so record must not be empty.
    const std::int64_t offset = size / length * length;
    if (const int err = LockWait(offset, length); err != 0) return err;
    std::int64_t now = 0;
    int err = files_.SizeOf(handle_, now);
    // If two writers both aim at 156, the second gets the lock when the size is already 234, and
    // goes round again to lock 234.
    if (err == 0 && now / length * length != offset) {  // someone appended meanwhile: go again
      files_.Unlock(handle_, offset, length);
      continue;
    }
    std::size_t put = 0;
    if (err == 0) err = files_.WriteAt(handle_, offset, record, put);
    if (err == 0 && put != record.size()) err = platform::doserr::kShortWrite;
    if (err == 0) err = files_.Commit(handle_);
    files_.Unlock(handle_, offset, length);
    return err;
  }
}

int SharedFile::AppendText(std::string_view text) {
  std::int64_t size = 0;
  if (const int err = files_.SizeOf(handle_, size); err != 0) return err;
  std::size_t put = 0;
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
  const int err = files_.WriteAt(handle_, size, std::span<const std::uint8_t>(bytes, text.size()), put);
  return err != 0 ? err : put == text.size() ? 0 : platform::doserr::kShortWrite;
}

int SharedFile::ReadAt(std::int64_t offset, std::span<std::uint8_t> out, std::size_t& got) {
  return files_.ReadAt(handle_, offset, out, got);
}

}  // namespace bbssim
