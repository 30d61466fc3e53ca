/* Runs a program as a sysop's terminal would and times it from the outside: on a new 80x25
 * pseudo-terminal (TERM=xterm-256color) that answers the device-attributes query as xterm
 * does, from the exec to the last byte of the first frame (output followed by a quiet
 * spell), then, after --wait TEXT has shown (--splash-key ends a start-up screen first), from
 * writing --key to the program's end as waitpid sees it. --pipe runs it with stdout on a pipe
 * that is read to the end instead, timed from the exec to waitpid.
 * Prints: first_frame_ms=.. key_to_exit_ms=.. (or total_ms=..) exit=.. bytes=..
 * Usage: benchpty [--pipe] [--no-answer] [--quiet MS] [--wait TEXT] [--splash-key SEQ]
 *                 [--key SEQ] -- PROGRAM ARGS...   (SEQ: \e, \r and \xNN are decoded) */
#define _GNU_SOURCE
#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

enum { kLimitSeconds = 30, kMaxOutput = 8 << 20 };
static const char kDeviceQuery[] = "\x1b[c";
static const char kDeviceAnswer[] = "\x1b[?62;22c";

static double Now(void) {
  struct timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return (double)ts.tv_sec + ts.tv_nsec / 1e9;
}

static void Decode(const char* in, char* out) {
  while (*in) {
    if (in[0] == '\\' && in[1] == 'e')
      *out++ = 27, in += 2;
    else if (in[0] == '\\' && in[1] == 'r')
      *out++ = '\r', in += 2;
    else if (in[0] == '\\' && in[1] == 'x' && in[2] && in[3]) {
      char hex[3] = {in[2], in[3], 0};
      *out++ = (char)strtol(hex, NULL, 16);
      in += 4;
    } else
      *out++ = *in++;
  }
  *out = 0;
}

static char* output;
static size_t outputLength, scanned;
static int answer = 1;

/* Reads what is there; answers each new device-attributes query. 0 at the end of output. */
static int ReadSome(int fd, int writeFd) {
  char buf[65536];
  const ssize_t n = read(fd, buf, sizeof buf);
  if (n <= 0) return n < 0 && (errno == EAGAIN || errno == EINTR) ? 1 : 0;
  if (outputLength + (size_t)n < kMaxOutput) {
    memcpy(output + outputLength, buf, (size_t)n);
    outputLength += (size_t)n;
    output[outputLength] = 0;
  }
  while (answer && outputLength >= scanned + 3) {
    char* q = memmem(output + scanned, outputLength - scanned, kDeviceQuery, 3);
    if (!q) {
      scanned = outputLength - 2;
      break;
    }
    scanned = (size_t)(q - output) + 3;
    if (write(writeFd, kDeviceAnswer, sizeof kDeviceAnswer - 1) < 0) return 0;
  }
  return 1;
}

/* Reads until `done` holds and then `quietMs` pass without output, or the output ends; the
 * time of the last byte read. */
static double ReadUntilQuiet(int fd, int writeFd, int quietMs, const char* text, double deadline) {
  double last = text && strstr(output, text) ? Now() : 0;
  for (;;) {
    const int shown = !text || (output && strstr(output, text));
    const double now = Now();
    if (now > deadline) return -1;
    const int wait = shown && last > 0 ? quietMs - (int)((now - last) * 1000) : 100;
    if (shown && last > 0 && wait <= 0) return last;
    struct pollfd p = {fd, POLLIN, 0};
    const int ready = poll(&p, 1, wait > 0 ? wait : 0);
    if (ready > 0) {
      const size_t before = outputLength;
      if (!ReadSome(fd, writeFd)) return last > 0 ? last : -1;
      if (outputLength > before) last = Now();
    }
  }
}

int main(int argc, char** argv) {
  int pipeMode = 0, quietMs = 150;
  const char *waitText = NULL, *splashKey = NULL, *key = NULL;
  int i = 1;
  for (; i < argc && strcmp(argv[i], "--") != 0; ++i) {
    if (!strcmp(argv[i], "--pipe"))
      pipeMode = 1;
    else if (!strcmp(argv[i], "--no-answer"))
      answer = 0;
    else if (!strcmp(argv[i], "--quiet") && i + 1 < argc)
      quietMs = atoi(argv[++i]);
    else if (!strcmp(argv[i], "--wait") && i + 1 < argc)
      waitText = argv[++i];
    else if (!strcmp(argv[i], "--splash-key") && i + 1 < argc)
      splashKey = argv[++i];
    else if (!strcmp(argv[i], "--key") && i + 1 < argc)
      key = argv[++i];
    else {
      fprintf(stderr, "benchpty: unknown option %s\n", argv[i]);
      return 2;
    }
  }
  if (i + 1 >= argc) {
    fprintf(stderr, "usage: benchpty [options] -- PROGRAM ARGS...\n");
    return 2;
  }
  char** program = argv + i + 1;
  output = calloc(kMaxOutput + 1, 1);
  int started[2];
  if (!output || pipe2(started, O_CLOEXEC) != 0) return 1;

  int fd = -1, writeFd = -1;
  pid_t pid;
  if (pipeMode) {
    int out[2];
    if (pipe2(out, O_CLOEXEC) != 0) return 1;
    pid = fork();
    if (pid == 0) dup2(out[1], STDOUT_FILENO);
    close(out[1]);
    fd = out[0];
  } else {
    struct winsize ws = {25, 80, 0, 0};
    pid = forkpty(&fd, NULL, NULL, &ws);
    writeFd = fd;
  }
  if (pid < 0) return 1;
  if (pid == 0) {
    setenv("TERM", "xterm-256color", 1);
    const double t0 = Now();
    if (write(started[1], &t0, sizeof t0) != sizeof t0) _exit(127);
    execvp(program[0], program);
    _exit(127);
  }
  close(started[1]);
  double t0 = 0;
  if (read(started[0], &t0, sizeof t0) != sizeof t0) return 1;
  const int pidfd = (int)syscall(SYS_pidfd_open, pid, 0);
  fcntl(fd, F_SETFL, O_NONBLOCK);
  const double deadline = t0 + kLimitSeconds;
  int status = 0, code = 0;

  if (pipeMode) {
    while (ReadSome(fd, -1)) {
      struct pollfd p = {fd, POLLIN, 0};
      poll(&p, 1, 1000);
      if (Now() > deadline) break;
    }
    waitpid(pid, &status, 0);
    printf("total_ms=%.3f exit=%d bytes=%zu\n", (Now() - t0) * 1000, WEXITSTATUS(status), outputLength);
    return 0;
  }

  const double frame = ReadUntilQuiet(fd, writeFd, quietMs, NULL, deadline);
  if (frame < 0) code = 1;
  printf("first_frame_ms=%.3f", (frame - t0) * 1000);
  if (!code && key) {
    if (waitText && !strstr(output, waitText) && splashKey) {
      char seq[256];
      Decode(splashKey, seq);
      if (write(writeFd, seq, strlen(seq)) < 0) code = 1;
    }
    if (!code && ReadUntilQuiet(fd, writeFd, quietMs, waitText, deadline) < 0) code = 1;
    char seq[256];
    Decode(key, seq);
    const double pressed = Now();
    if (!code && write(writeFd, seq, strlen(seq)) < 0) code = 1;
    /* The program's end: its pid descriptor turns readable; its output is read meanwhile so
     * that it never blocks on a full terminal. */
    while (!code) {
      struct pollfd p[2] = {{pidfd, POLLIN, 0}, {fd, POLLIN, 0}};
      if (poll(p, 2, 1000) < 0 && errno != EINTR) code = 1;
      if (p[0].revents) break;
      if (p[1].revents && !ReadSome(fd, -1)) p[1].fd = -1;
      if (Now() > deadline) code = 1;
    }
    if (!code) {
      waitpid(pid, &status, 0);
      printf(" key_to_exit_ms=%.3f exit=%d", (Now() - pressed) * 1000, WEXITSTATUS(status));
    }
  }
  printf(" bytes=%zu\n", outputLength);
  if (code) {
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
    fprintf(stderr, "benchpty: %s did not %s in time\n", program[0],
            waitText ? "show its text or end" : "draw");
  } else if (!key) {
    kill(pid, SIGTERM);
    waitpid(pid, &status, 0);
  }
  return code;
}
