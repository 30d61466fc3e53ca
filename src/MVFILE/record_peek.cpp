/*
 * Reads one record of a shared file under a lock on its byte range, retrying a refused lock until
 * a deadline; the buffer's size serves as the record length.
 */
#include "MVFILE/record_peek.h"

#include <chrono>
#include <thread>

#include "platform/files.h"

namespace mvfile {
namespace {

constexpr auto kRetryPause = std::chrono::milliseconds(2);

bool Refused(int rc) {
  return rc == platform::doserr::kPermissionDenied || rc == platform::doserr::kSharing;
}

}  // namespace

PeekResult PeekRecord(platform::DosFiles& files, int handle, std::int32_t recno, std::span<std::uint8_t> buffer,
                      double maxWait) {
  PeekResult result;
  const auto length = static_cast<std::int64_t>(buffer.size());
  if (length == 0 || recno < 1) return {platform::doserr::kBadFileMode, 0};
  // Widened before multiplying, so large record numbers do not overflow; record 2 of 238 bytes
  // starts at 238.
  const std::int64_t offset = (static_cast<std::int64_t>(recno) - 1) * length;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(maxWait);
  for (;;) {
    result.error = files.Lock(handle, offset, length);
    if (result.error == 0) break;
    // Tested after an attempt, so even a zero maxWait tries once.
    if (!Refused(result.error) || std::chrono::steady_clock::now() >= deadline) return result;
    std::this_thread::sleep_for(kRetryPause);
  }
  result.error = files.ReadAt(handle, offset, buffer, result.got);
  // Unlocks after a failed read too, keeping the read's error.
  files.Unlock(handle, offset, length);
  return result;
}

}  // namespace mvfile
