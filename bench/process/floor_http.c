/* The floor of the web server rows: the same HTTP library, one thread, the same bytes served
 * from memory (/status.json: one file; /events: another, the welcome) and nothing else.
 * Usage: floor_http PORT STATUS_FILE WELCOME_FILE; ends on SIGTERM. */
#include <microhttpd.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

static struct MHD_Response *status, *welcome;

static struct MHD_Response* FromFile(const char* path) {
  FILE* f = fopen(path, "rb");
  if (!f) return NULL;
  fseek(f, 0, SEEK_END);
  long n = ftell(f);
  rewind(f);
  char* buf = malloc(n > 0 ? n : 1);
  if (fread(buf, 1, n, f) != (size_t)n) n = 0;
  fclose(f);
  return MHD_create_response_from_buffer(n, buf, MHD_RESPMEM_MUST_FREE);
}

static enum MHD_Result Access(void* cls, struct MHD_Connection* c, const char* url, const char* method,
                              const char* version, const char* data, size_t* size, void** ctx) {
  (void)cls, (void)method, (void)version, (void)data, (void)size;
  if (!*ctx) {
    *ctx = c;
    return MHD_YES;
  }
  return MHD_queue_response(c, MHD_HTTP_OK, strcmp(url, "/events") == 0 ? welcome : status);
}

int main(int argc, char** argv) {
  if (argc != 4) return 2;
  status = FromFile(argv[2]);
  welcome = FromFile(argv[3]);
  if (!status || !welcome) return 2;
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGTERM);
  sigaddset(&set, SIGINT);
  sigprocmask(SIG_BLOCK, &set, NULL);
  struct MHD_Daemon* d = MHD_start_daemon(MHD_USE_EPOLL_INTERNAL_THREAD, (uint16_t)atoi(argv[1]), NULL, NULL,
                                          Access, NULL, MHD_OPTION_END);
  if (!d) return 1;
  int sig;
  sigwait(&set, &sig);
  MHD_stop_daemon(d);
  return 0;
}
