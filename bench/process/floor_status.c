/* The floor of MVMON --status --json: every record of NODEINFO.DAT read under its lock, and
 * the fields of each as indented JSON text (texts escaped, CP437 bytes as \u escapes) on
 * standard output in one write. Usage: floor_status NODEINFO.DAT-path NODES */
#define _GNU_SOURCE
#include <fcntl.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

/* Builds the whole document in one heap buffer and writes it out only after the last record has
   been read. The two tables drive the output: main locks, copies and unlocks a record, then walks
   the tables over that copy. The append helpers share the buffer and its write position, so call
   order is output order. */
enum { kRecord = 238, kFlagBytes = 3 };

struct Text {
  const char* name;
  int offset, length; /* a length byte, then the text */
};
static const struct Text kTexts[] = {
    {"secLevel", 0, 10}, {"callerName", 15, 25}, {"callerExtra", 41, 25}, {"activityText", 67, 50}};
struct Number {
  const char* name;
  int offset, size;
};
static const struct Number kNumbers[] = {{"status", 11, 1},      {"chat", 12, 1},    {"activity", 13, 1},
                                         {"extra", 14, 1},       {"speed", 118, 4},  {"loggedOn", 122, 4},
                                         {"lastActive", 128, 4}, {"dueOff", 134, 4}, {"chatWith", 140, 2},
                                         {"detail", 150, 2},     {"calls", 152, 4}};

/* Sized once in main at 4096 bytes a node plus one share for the header and tail; the appends
   don't check for room, so new fields must fit that share. */
static char* out;
static size_t at;

static void Put(const char* s) {
  const size_t n = strlen(s);
  memcpy(out + at, s, n);
  at += n;
}

/* A length byte above the field's room is cut to it, so a damaged record can't pull in the bytes
   after the field. An escaped byte grows to as many as six characters. */
static void PutText(const unsigned char* field, int room) {
  int n = field[0] < room ? field[0] : room;
  out[at++] = '"';
  for (int i = 1; i <= n; ++i) {
    const unsigned char c = field[i];
    if (c == '"' || c == '\\')
      out[at++] = '\\', out[at++] = (char)c;
    else if (c < 0x20 || c >= 0x7f)
      at += (size_t)sprintf(out + at, "\\u%04x", c);
    else
      out[at++] = (char)c;
  }
  out[at++] = '"';
}

/* Low byte first: bytes 60 09 00 00 (hex) give 0x960, 2400. */
static uint32_t Number(const unsigned char* r, int offset, int size) {
  uint32_t v = 0;
  for (int i = size - 1; i >= 0; --i) v = v << 8 | r[offset + i];
  return v;
}

int main(int argc, char** argv) {
  if (argc < 3) return 2;
  const int nodes = atoi(argv[2]);
  /* Nothing is written, but a write lock needs a descriptor open for writing. */
  const int fd = open(argv[1], O_RDWR | O_CLOEXEC);
  if (fd < 0) return 1;
  out = malloc((size_t)(nodes + 1) * 4096);
  unsigned char r[kRecord];
  Put("{\n  \"version\": 2,\n  \"maxNode\": ");
  at += (size_t)sprintf(out + at, "%d,\n  \"nodes\": [\n", nodes);
  for (int n = 1; n <= nodes; ++n) {
    /* Zeroed because OFD locks require l_pid to be 0. */
    struct flock lock = {0};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    /* Node 1 starts at byte 238; record 0 is skipped. */
    lock.l_start = (off_t)n * kRecord;
    lock.l_len = kRecord;
    fcntl(fd, F_OFD_SETLKW, &lock);
    const ssize_t got = pread(fd, r, kRecord, lock.l_start);
    lock.l_type = F_UNLCK;
    fcntl(fd, F_OFD_SETLK, &lock);
    at += (size_t)sprintf(out + at, "    {\n      \"node\": %d,\n      \"state\": \"%s\"", n,
                          got == kRecord ? "ok" : "missing");
    for (size_t i = 0; got == kRecord && i < sizeof kNumbers / sizeof kNumbers[0]; ++i)
      at += (size_t)sprintf(out + at, ",\n      \"%s\": %u", kNumbers[i].name,
                            Number(r, kNumbers[i].offset, kNumbers[i].size));
    for (size_t i = 0; got == kRecord && i < sizeof kTexts / sizeof kTexts[0]; ++i) {
      at += (size_t)sprintf(out + at, ",\n      \"%s\": ", kTexts[i].name);
      PutText(r + kTexts[i].offset, kTexts[i].length);
    }
    /* Bits run from the lowest up: flag 10 is bit 2 of byte 143. */
    if (got == kRecord) {
      Put(",\n      \"flags\": [");
      for (int b = 0; b < 19; ++b)
        at += (size_t)sprintf(out + at, "%s\n        %s", b ? "," : "",
                              r[142 + b / 8] >> (b % 8) & 1 ? "true" : "false");
      Put("\n      ]");
    }
    Put(n < nodes ? "\n    },\n" : "\n    }\n");
  }
  Put("  ]\n}\n");
  close(fd);
  /* A write may take only part of the buffer, so the rest is sent again from where it stopped. */
  for (size_t done = 0; done < at;) {
    const ssize_t n = write(STDOUT_FILENO, out + done, at - done);
    if (n <= 0) return 1;
    done += (size_t)n;
  }
  return 0;
}
