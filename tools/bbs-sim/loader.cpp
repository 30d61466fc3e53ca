// The loader phase. MVFRONT gets a pseudo-terminal of 80x25; its output is drained (and its
// terminal queries answered, as a terminal would) so that it never blocks on a full screen
// buffer. The emulated loader does what MVFRONT does with the down-request file: hold while
// it exists, and for a one-byte file delete it and ask for a reboot.
#include "loader.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <thread>

#include "bbs_files.h"

namespace bbssim {
namespace {

constexpr int kPlaceholder = -2;
constexpr std::string_view kPlaceholderText = "not built yet";

// Answers for the queries a terminal program sends at start-up.
struct Reply {
  std::string_view query, answer;
};
constexpr Reply kReplies[] = {
    {"\x1b[c", "\x1b[?62;22c"},  // primary device attributes
    {"\x1b[0c", "\x1b[?62;22c"},
    {"\x1b[6n", "\x1b[25;80R"},  // cursor position
};

void Answer(int master, std::string& seen) {
  for (const Reply& r : kReplies) {
    for (std::size_t at = seen.find(r.query); at != std::string::npos; at = seen.find(r.query)) {
      [[maybe_unused]] const auto n = write(master, r.answer.data(), r.answer.size());
      seen.erase(0, at + r.query.size());
    }
  }
  if (seen.size() > 4096) seen.erase(0, seen.size() - 64);
}

int ExitCodeOf(int status) {
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  return kLoaderStop;  // killed: the node machine is left at its prompt
}

}  // namespace

int Loader::Run() {
  if (!emulate_ && !setup_.mvfrontPath.empty() && access(setup_.mvfrontPath.c_str(), X_OK) == 0) {
    const int code = RunMvfront();
    if (code == kLoaderReboot) setup_.say("reboot requested by the console");
    if (code != kPlaceholder) return code;
    emulate_ = true;
    setup_.say("MVFRONT is not built yet, the node plays its loader");
  } else {
    emulate_ = true;
  }
  return Emulate();
}

int Loader::RunMvfront() {
  winsize ws{};
  ws.ws_row = 25;
  ws.ws_col = 80;
  int master = -1;
  const pid_t pid = forkpty(&master, nullptr, nullptr, &ws);
  if (pid < 0) return kPlaceholder;
  if (pid == 0) {
    if (chdir(setup_.dir.c_str()) != 0) _exit(127);
    const char* term = std::getenv("TERM");
    // The child of the fork has one thread.
    if (term == nullptr || std::string_view(term) == "dumb" || *term == '\0')
      setenv("TERM", "xterm", 1);  // NOLINT(concurrency-mt-unsafe)
    const std::string node = std::to_string(setup_.node);
    execl(setup_.mvfrontPath.c_str(), "MVFRONT", node.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  fcntl(master, F_SETFL, O_NONBLOCK);
  std::string seen, all;
  int status = 0;
  bool done = false, killed = false;
  auto deadline = std::chrono::steady_clock::time_point::max();
  while (!done) {
    pollfd p{master, POLLIN, 0};
    if (poll(&p, 1, 50) > 0) {
      char buf[4096];
      const ssize_t n = read(master, buf, sizeof buf);
      if (n > 0) {
        seen.append(buf, static_cast<std::size_t>(n));
        if (all.size() < 4096) all.append(buf, static_cast<std::size_t>(n));
        Answer(master, seen);
      }
    }
    if (waitpid(pid, &status, WNOHANG) == pid) done = true;
    if (!done && stop_ && !killed) {
      kill(pid, SIGTERM);
      killed = true;
      deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    }
    if (!done && killed && std::chrono::steady_clock::now() > deadline) {
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
      done = true;
    }
  }
  close(master);
  if (killed) return kLoaderStopped;
  const int code = ExitCodeOf(status);
  if (code == 1 && all.find(kPlaceholderText) != std::string::npos) return kPlaceholder;
  return code;
}

int Loader::Emulate() {
  const std::string path = setup_.dir + DownFileName(setup_.node);
  // Looks once a second as MVFRONT does (faster under a time factor), and gives the console a
  // moment to create the file after it set the flag.
  const double pause = std::clamp(1.0 / setup_.speed, 0.02, 1.0);
  const auto grace = std::chrono::steady_clock::now() + std::chrono::milliseconds(1000);
  bool held = false;
  while (!stop_) {
    if (files_.Exists(path)) {
      std::int64_t size = -1;
      files_.Size(path, size);
      if (size == 1) {
        files_.Delete(path);
        setup_.say("reboot requested by the console");
        return kLoaderReboot;
      }
      if (!held) setup_.say("held down by the console");
      held = true;
    } else if (held || std::chrono::steady_clock::now() >= grace) {
      return kLoaderGoOn;
    }
    std::this_thread::sleep_for(std::chrono::duration<double>(pause));
  }
  return kLoaderStopped;
}

}  // namespace bbssim
