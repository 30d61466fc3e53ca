/*
 * Builds the host a reader runs on, from given files and clock or from a platform, and reads
 * single records through it with the host's own pause between tries.
 */
#include "MVMON/status/reader_host.h"

#include <chrono>
#include <thread>

#include "platform/platform.h"

namespace mvmon {
namespace {

// A reader's waits pause as its host does.
class ReaderAccess final : public mvfile::AccessObserver {
 public:
  explicit ReaderAccess(const ReaderHost& host) : host_(host) {}
  bool Pause(double seconds) override {
    host_.pause(seconds);
    return true;
  }

 private:
  const ReaderHost& host_;
};

}  // namespace

ReaderHost RealHost(platform::DosFiles& files, const platform::Clock& clock) {
  // Leaves changes null, so a HeadlessLoop on this host reads by its timer alone.
  return {files, clock,
          [](double seconds) { std::this_thread::sleep_for(std::chrono::duration<double>(seconds)); }};
}

ReaderHost PlatformHost(platform::Platform& pf) {
  // The pause keeps a reference to pf, which must outlive the host.
  return {pf.files(), pf.clock(), [&pf](double seconds) { pf.Sleep(seconds); }, &pf.changes()};
}

mvfile::ReadResult ReadShared(const ReaderHost& host, int handle, std::int32_t recno,
                              std::span<std::uint8_t> buffer, double wait) {
  ReaderAccess access(host);
  // The buffer's size is also the record length, so it must match the file's records exactly.
  const mvfile::RecordFile file{host.files, host.clock, access, handle, buffer.size(), {}};
  return mvfile::ReadRecord(file, recno, buffer, {wait, 1, kReaderLockPause});
}

}  // namespace mvmon
