/* The floor of the console's start and end: what a console cannot do without. At the start it
 * reads MVMON.CFG (from the current folder), MAKEMORV.DAT and SECLEVEL.DAT (from its MVDIR),
 * every record of NODEINFO.DAT under its lock and the screen library, takes the terminal and
 * writes one 80x25 frame; at a key it writes each node's record under its lock, syncs once,
 * gives the terminal back and ends.
 * Usage: floor_console SCREEN-LIBRARY-PATH NODES */
#define _GNU_SOURCE
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <termios.h>
#include <unistd.h>

enum { kRecord = 238 };

static char* ReadAll(const char* path, size_t* length) {
  const int fd = open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return NULL;
  size_t size = 0, room = 65536;
  char* data = malloc(room);
  ssize_t n;
  while (data && (n = read(fd, data + size, room - size)) > 0)
    if ((size += (size_t)n) == room) data = realloc(data, room *= 2);
  close(fd);
  *length = size;
  return data;
}

static void Locked(int fd, int record, int type) {
  struct flock lock = {0};
  lock.l_type = (short)type;
  lock.l_whence = SEEK_SET;
  lock.l_start = (off_t)record * kRecord;
  lock.l_len = kRecord;
  fcntl(fd, F_OFD_SETLKW, &lock);
}

int main(int argc, char** argv) {
  if (argc < 3) return 2;
  const int records = atoi(argv[2]) + 1;
  size_t length;
  char* config = ReadAll("MVMON.CFG", &length);
  if (!config) return 1;
  char dir[4096] = "";
  const char* mvdir = strstr(config, "MVDIR=");
  if (mvdir) sscanf(mvdir + 6, "%4000[^\r\n]", dir);
  char path[4200];
  snprintf(path, sizeof path, "%sMAKEMORV.DAT", dir);
  free(ReadAll(path, &length));
  snprintf(path, sizeof path, "%sSECLEVEL.DAT", dir);
  free(ReadAll(path, &length));
  free(ReadAll(argv[1], &length));
  snprintf(path, sizeof path, "%sNODEINFO.DAT", dir);
  const int nodes = open(path, O_RDWR | O_CLOEXEC);
  if (nodes < 0) return 1;
  char record[kRecord];
  for (int r = 0; r < records; ++r) {
    Locked(nodes, r, F_WRLCK);
    if (pread(nodes, record, kRecord, (off_t)r * kRecord) < 0) return 1;
    Locked(nodes, r, F_UNLCK);
  }

  struct termios saved, raw;
  tcgetattr(STDIN_FILENO, &saved);
  raw = saved;
  cfmakeraw(&raw);
  tcsetattr(STDIN_FILENO, TCSANOW, &raw);
  char frame[8192];
  size_t at = (size_t)snprintf(frame, sizeof frame, "\x1b[?1049h\x1b[?25l\x1b[H\x1b[2J\x1b[0;37;44m");
  for (int row = 1; row <= 25; ++row) {
    at += (size_t)snprintf(frame + at, sizeof frame - at, "\x1b[%dH", row);
    for (int col = 0; col < 80; ++col)
      frame[at++] = row == 2 && col >= 35 && col < 44 ? "Node List"[col - 35] : ' ';
  }
  if (write(STDOUT_FILENO, frame, at) < 0) return 1;

  char key[64];
  if (read(STDIN_FILENO, key, sizeof key) <= 0) return 1;
  for (int r = 1; r < records; ++r) {
    Locked(nodes, r, F_WRLCK);
    if (pread(nodes, record, kRecord, (off_t)r * kRecord) < 0 ||
        pwrite(nodes, record, kRecord, (off_t)r * kRecord) < 0)
      return 1;
    Locked(nodes, r, F_UNLCK);
  }
  fdatasync(nodes);
  close(nodes);
  static const char leave[] = "\x1b[0m\x1b[?25h\x1b[?1049l";
  if (write(STDOUT_FILENO, leave, sizeof leave - 1) < 0) return 1;
  tcsetattr(STDIN_FILENO, TCSANOW, &saved);
  return 0;
}
