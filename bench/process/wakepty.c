/* A node's write against what shows it. Runs PROGRAM on an 80x25 pseudo-terminal in the BBS
 * folder DIR (answering the device-attributes query as xterm does) and, once TEXT has shown,
 * writes node records of NODEINFO.DAT as a node does (the record's OFD lock, pwrite, unlock):
 *   latency: SAMPLES writes of a new caller name to nodes 1-16, 100-300 ms apart; each is
 *     timed from the write to the terminal output holding the name, and to a bare inotify
 *     watcher (a child process) reading the file's event: the floor.
 *   idle: nothing written for SAMPLES seconds; the processor time PROGRAM used.
 *   storm: every node of NODES written RATE times a second for SAMPLES seconds; the processor
 *     time PROGRAM used.
 * Prints one line: latency: p50_ms= p99_ms= floor_p50_ms= floor_p99_ms= missed=;
 * idle and storm: cpu_ms= seconds= writes=.
 * Usage: wakepty latency|idle|storm DIR NODES SAMPLES RATE TEXT -- PROGRAM ARGS... */
#define _GNU_SOURCE
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/inotify.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

enum { kRecord = 238, kNameAt = 15, kNameWidth = 25, kStatusAt = 11, kMaxSamples = 4096 };
static const char kDeviceQuery[] = "\x1b[c";
static const char kDeviceAnswer[] = "\x1b[?62;22c";

static int pty = -1;
static int closed; /* the program's side of the terminal is gone */
static char screen[1 << 20];
static size_t screenLength;

static double Now(void) {
  struct timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return (double)ts.tv_sec + ts.tv_nsec / 1e9;
}

/* What the program sent, kept from the last mark on; answers the start-up query. */
static void Drain(double seconds) {
  const double until = Now() + seconds;
  for (;;) {
    const double left = until - Now();
    struct pollfd p = {pty, POLLIN, 0};
    if (poll(&p, 1, left > 0 ? (int)(left * 1000) + 1 : 0) <= 0) return;
    char buf[65536];
    const ssize_t n = read(pty, buf, sizeof buf);
    if (n <= 0) {
      closed = 1;
      return;
    }
    if (memmem(buf, (size_t)n, kDeviceQuery, sizeof kDeviceQuery - 1) &&
        write(pty, kDeviceAnswer, sizeof kDeviceAnswer - 1) < 0)
      return;
    if (screenLength + (size_t)n > sizeof screen) screenLength = 0;
    memcpy(screen + screenLength, buf, (size_t)n);
    screenLength += (size_t)n;
    if (left <= 0) return;
  }
}

/* Waits up to seconds for text in the output since the last mark; the time it showed, or -1. */
static double WaitFor(const char* text, double seconds) {
  const double until = Now() + seconds;
  while (Now() < until && !closed) {
    if (memmem(screen, screenLength, text, strlen(text))) return Now();
    Drain(0.0005);
  }
  return memmem(screen, screenLength, text, strlen(text)) ? Now() : -1;
}

static void WriteNode(int fd, int node, const char* name) {
  char rec[kRecord];
  struct flock lock = {
      .l_type = F_WRLCK, .l_whence = SEEK_SET, .l_start = (off_t)(node + 1) * kRecord, .l_len = kRecord};
  fcntl(fd, F_OFD_SETLKW, &lock);
  if (pread(fd, rec, kRecord, lock.l_start) == kRecord) {
    rec[kStatusAt] = 3; /* a caller on line */
    memset(rec + kNameAt, ' ', kNameWidth + 1);
    const size_t n = strlen(name);
    rec[kNameAt] = (char)n;
    memcpy(rec + kNameAt + 1, name, n);
    if (pwrite(fd, rec, kRecord, lock.l_start) != kRecord) perror("pwrite");
  }
  lock.l_type = F_UNLCK;
  fcntl(fd, F_OFD_SETLK, &lock);
}

/* The floor: a process that does nothing but wait for the file's inotify event, each one a
 * byte on its pipe. */
static pid_t Watcher(const char* path, int* events) {
  int p[2];
  if (pipe(p) != 0) exit(1);
  const pid_t pid = fork();
  if (pid == 0) {
    const int in = inotify_init1(IN_CLOEXEC);
    if (in < 0 || inotify_add_watch(in, path, IN_MODIFY) < 0) _exit(1);
    char buf[4096];
    while (read(in, buf, sizeof buf) > 0)
      if (write(p[1], "w", 1) != 1) _exit(0);
    _exit(0);
  }
  close(p[1]);
  *events = p[0];
  return pid;
}

/* Processor time the process has used, in ms (the scheduler's count, in ns). */
static double CpuMs(pid_t pid) {
  char path[64];
  snprintf(path, sizeof path, "/proc/%d/schedstat", (int)pid);
  FILE* f = fopen(path, "r");
  if (!f) return -1;
  unsigned long long ns = 0;
  const int got = fscanf(f, "%llu", &ns);
  fclose(f);
  return got == 1 ? (double)ns / 1e6 : -1;
}

static int Compare(const void* a, const void* b) {
  const double x = *(const double*)a, y = *(const double*)b;
  return x < y ? -1 : x > y;
}

static double Percentile(double* v, int n, double p) {
  if (n == 0) return 0;
  qsort(v, (size_t)n, sizeof *v, Compare);
  int i = (int)(p * n);
  return v[i < n ? i : n - 1];
}

int main(int argc, char** argv) {
  if (argc < 9 || strcmp(argv[7], "--") != 0) {
    fprintf(stderr, "usage: wakepty latency|idle|storm DIR NODES SAMPLES RATE TEXT -- PROGRAM ARGS...\n");
    return 2;
  }
  const char* mode = argv[1];
  const char* dir = argv[2];
  const int nodes = atoi(argv[3]);
  int samples = atoi(argv[4]);
  const double rate = atof(argv[5]);
  if (samples > kMaxSamples) samples = kMaxSamples;
  char path[4096];
  snprintf(path, sizeof path, "%s/NODEINFO.DAT", dir);
  struct winsize ws = {25, 80, 0, 0};
  const pid_t child = forkpty(&pty, NULL, NULL, &ws);
  if (child == 0) {
    if (chdir(dir) != 0) _exit(127);
    setenv("TERM", "xterm-256color", 1);
    execvp(argv[8], argv + 8);
    _exit(127);
  }
  if (WaitFor(argv[6], 20) < 0) {
    fprintf(stderr, "wakepty: %s never showed\n", argv[6]);
    kill(child, SIGKILL);
    return 1;
  }
  Drain(2.5); /* the start-up's passes and writes are over */
  const int fd = open(path, O_RDWR);
  if (fd < 0) return 1;
  srand(7);
  if (strcmp(mode, "latency") == 0) {
    int events = -1;
    const pid_t watcher = Watcher(path, &events);
    for (int node = 1; node <= 16; ++node) WriteNode(fd, node, "ZZZZZZZZZ"); /* names of known letters */
    Drain(0.5);
    static double shown[kMaxSamples], floor[kMaxSamples];
    int got = 0, missed = 0;
    for (int i = 0; i < samples; ++i) {
      /* Every letter other than the node's last name: the terminal gets the whole name, not
       * only the cells that changed. */
      char name[10];
      memset(name, 'A' + (i / 16) % 26, 9);
      name[9] = 0;
      screenLength = 0;
      const double start = Now();
      WriteNode(fd, 1 + i % 16, name);
      char c;
      struct pollfd p = {events, POLLIN, 0};
      if (poll(&p, 1, 1000) > 0 && read(events, &c, 1) == 1) floor[got] = (Now() - start) * 1000;
      const double at = WaitFor(name, 12);
      if (at < 0) {
        ++missed;
        continue;
      }
      shown[got++] = (at - start) * 1000;
      Drain(0.1 + (rand() % 200) / 1000.0);
    }
    kill(watcher, SIGKILL);
    waitpid(watcher, NULL, 0);
    printf("p50_ms=%.3f p99_ms=%.3f floor_p50_ms=%.3f floor_p99_ms=%.3f missed=%d\n",
           Percentile(shown, got, 0.5), Percentile(shown, got, 0.99), Percentile(floor, got, 0.5),
           Percentile(floor, got, 0.99), missed);
  } else {
    const double before = CpuMs(child), start = Now();
    long writes = 0;
    const int storm = strcmp(mode, "storm") == 0;
    const double step = storm && rate > 0 ? 1.0 / (rate * nodes) : 0.05;
    for (double next = start; Now() - start < samples; next += step) {
      if (storm) WriteNode(fd, 1 + (int)(writes % nodes), writes % 2 ? "STORM ODD" : "STORM EVEN"), ++writes;
      const double wait = next + step - Now();
      if (wait > 0) Drain(wait);
    }
    printf("cpu_ms=%.1f seconds=%.2f writes=%ld\n", CpuMs(child) - before, Now() - start, writes);
  }
  close(fd);
  kill(child, SIGTERM);
  Drain(1);
  waitpid(child, NULL, 0);
  return 0;
}
