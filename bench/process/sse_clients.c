/* Event-stream clients for the web server rows, on loopback.
 *   sse_clients rate PORT N SECONDS [TOKEN]  N clients at once, each again and again: connect,
 *                                           ask for /events, read the welcome, close; prints
 *                                           welcomes_per_s=
 *   sse_clients come PORT N [TOKEN]          N clients connect, each reads its welcome, all go
 * The welcome ends with its "event: view" event (chunked, as the server streams it) or with
 * its Content-Length (the floor). */
#include <arpa/inet.h>
#include <errno.h>
#include <netinet/in.h>
#include <poll.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/socket.h>
#include <time.h>
#include <unistd.h>

typedef struct {
  int fd;
  char* raw; /* everything read, framing included */
  size_t len, cap;
} Client;

static int port;
static const char* token;

static double Now(void) {
  struct timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return ts.tv_sec + ts.tv_nsec / 1e9;
}

static void Open(Client* c) {
  c->fd = socket(AF_INET, SOCK_STREAM, 0);
  struct sockaddr_in a = {0};
  a.sin_family = AF_INET;
  a.sin_port = htons((uint16_t)port);
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (connect(c->fd, (struct sockaddr*)&a, sizeof a) != 0) {
    perror("connect");
    exit(1);
  }
  char req[512];
  int n = snprintf(req, sizeof req, "GET /events HTTP/1.1\r\nHost: 127.0.0.1:%d\r\n%s%s%s\r\n", port,
                   token ? "Authorization: Bearer " : "", token ? token : "", token ? "\r\n" : "");
  if (send(c->fd, req, (size_t)n, MSG_NOSIGNAL) != n) exit(1);
  c->len = 0;
}

/* Whether the raw bytes hold a whole welcome. */
static int Whole(Client* c) {
  c->raw[c->len] = 0;
  char* body = strstr(c->raw, "\r\n\r\n");
  if (!body) return 0;
  body += 4;
  const char* cl = strcasestr(c->raw, "\r\nContent-Length:");
  if (cl && cl < body) return (size_t)(c->raw + c->len - body) >= (size_t)atol(cl + 17);
  const char* view = strstr(body, "event: view\n");
  return view && strstr(view, "\n\n") != NULL;
}

/* Reads what is there; 1 when the welcome is whole. */
static int Read(Client* c) {
  if (c->cap - c->len < 65537) {
    c->cap = c->cap * 2 + 65537;
    c->raw = realloc(c->raw, c->cap);
  }
  ssize_t n = recv(c->fd, c->raw + c->len, c->cap - c->len - 1, 0);
  if (n <= 0) {
    fprintf(stderr, "sse_clients: the server closed a stream before its welcome\n");
    exit(1);
  }
  c->len += (size_t)n;
  return Whole(c);
}

int main(int argc, char** argv) {
  if (argc < 4) return 2;
  const int rate = strcmp(argv[1], "rate") == 0;
  port = atoi(argv[2]);
  const int n = atoi(argv[3]);
  const double seconds = rate ? atof(argv[4]) : 0;
  token = argc > (rate ? 5 : 4) ? argv[rate ? 5 : 4] : NULL;
  Client* cs = calloc((size_t)n, sizeof *cs);
  struct pollfd* ps = calloc((size_t)n, sizeof *ps);
  for (int i = 0; i < n; ++i) Open(&cs[i]);
  int left = n;
  long welcomes = 0;
  const double start = Now(), end = start + seconds;
  while (rate ? Now() < end : left > 0) {
    for (int i = 0; i < n; ++i) ps[i] = (struct pollfd){cs[i].fd, POLLIN, 0};
    if (poll(ps, (nfds_t)n, 1000) <= 0) continue;
    for (int i = 0; i < n; ++i) {
      if (ps[i].fd < 0 || !(ps[i].revents & (POLLIN | POLLHUP | POLLERR)) || !Read(&cs[i])) continue;
      ++welcomes;
      if (rate) {
        close(cs[i].fd);
        Open(&cs[i]);
      } else {
        cs[i].fd = -cs[i].fd - 1; /* kept open until all have theirs */
        --left;
      }
    }
  }
  for (int i = 0; i < n; ++i) close(cs[i].fd < 0 ? -cs[i].fd - 1 : cs[i].fd);
  if (rate) printf("welcomes_per_s=%.1f\n", welcomes / (Now() - start));
  return 0;
}
