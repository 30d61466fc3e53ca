// The least an idle console can do: once a second, open NODEINFO.DAT, lock, read and unlock
// each record, close. bench/idle_cost.sh runs it beside the console to compare their idle
// cost. Usage: bench_floor_idle NODEINFO.DAT-path records (runs until killed); without
// arguments it does nothing.
#include <fcntl.h>
#include <time.h>
#include <unistd.h>

#include <cstdlib>

namespace {

constexpr int kRecord = 238;

void Pass(const char* path, int records) {
  const int fd = open(path, O_RDWR);
  if (fd < 0) return;
  char buf[kRecord];
  for (int r = 0; r < records; ++r) {
    struct flock lock {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    lock.l_start = static_cast<off_t>(r) * kRecord;
    lock.l_len = kRecord;
    fcntl(fd, F_OFD_SETLK, &lock);
    if (pread(fd, buf, kRecord, lock.l_start) < 0) break;
    lock.l_type = F_UNLCK;
    fcntl(fd, F_OFD_SETLK, &lock);
  }
  close(fd);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) return 0;
  const int records = std::atoi(argv[2]);
  for (;;) {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    const timespec wait{0, 1'000'000'000 - now.tv_nsec};
    nanosleep(&wait, nullptr);
    Pass(argv[1], records);
  }
}
