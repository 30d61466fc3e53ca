/*
 * Runs shell commands in the background and gathers what they print. Start spawns a command in a
 * session of its own with its output and errors on one pipe, and records it in jobs_. The owner
 * then has to call Poll repeatedly: that call alone reads the pipes, reaps ended children and
 * kills those past the time limit, handing all of it back as reports. A job leaves the list once
 * its process is reaped and its pipe has ended or it was killed.
 */
#include "platform/background.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>

extern char** environ;

namespace platform {
namespace {

constexpr std::size_t kLongestLine = 4096;  // a line without an end is cut here
constexpr std::size_t kReadPerPoll = 65536;

// Steady time, so setting the system clock neither kills a job early nor lets it overstay.
double Seconds() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// An inherited entry is dropped when extra has the same name, the text before the first '='. An
// entry without '=' is compared whole.
std::vector<std::string> MergedEnvironment(const std::vector<std::string>& extra) {
  std::vector<std::string> env;
  const auto name = [](const std::string& entry) { return entry.substr(0, entry.find('=')); };
  for (char** e = environ; e && *e; ++e) {
    const std::string entry(*e);
    bool replaced = false;
    for (const std::string& x : extra) replaced = replaced || name(x) == name(entry);
    if (!replaced) env.push_back(entry);
  }
  env.insert(env.end(), extra.begin(), extra.end());
  return env;
}

// Closes what it owns when the start fails half way.
struct SpawnParts {
  posix_spawn_file_actions_t actions;
  posix_spawnattr_t attr;
  int pipe[2] = {-1, -1};
  SpawnParts() {
    posix_spawn_file_actions_init(&actions);
    posix_spawnattr_init(&attr);
  }
  ~SpawnParts() {
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attr);
    // The parent's write end must go even after a successful start, or the pipe would never report
    // its end. The read end is not closed here: Start closes it or hands it to the job.
    if (pipe[1] >= 0) close(pipe[1]);
  }
};

// Follows the shell's convention: an end by SIGKILL (9) gives 137.
int StatusCode(int status) {
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return 0;
}

}  // namespace

BackgroundCommands::~BackgroundCommands() {
  for (Job& job : jobs_) {
    // The negative pid means the whole process group, which the new session gave the child's own
    // pid.
    kill(-job.pid, SIGKILL);
    if (!job.reaped) waitpid(job.pid, nullptr, 0);
    if (job.out >= 0) close(job.out);
  }
}

int BackgroundCommands::Start(const std::string& command, const std::vector<std::string>& environment,
                              int& id) {
  SpawnParts p;
  if (pipe2(p.pipe, O_CLOEXEC) != 0) return errno;
  fcntl(p.pipe[0], F_SETFL, O_NONBLOCK);
  posix_spawn_file_actions_addopen(&p.actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&p.actions, p.pipe[1], 1);
  posix_spawn_file_actions_adddup2(&p.actions, p.pipe[1], 2);
  // Nothing else of ours reaches the command: a lock held through an inherited handle
  // would outlive our own close.
  posix_spawn_file_actions_addclosefrom_np(&p.actions, 3);
  sigset_t none, all;
  sigemptyset(&none);
  sigfillset(&all);
  // A blocked mask and ignored signals would otherwise survive the exec into the command.
  posix_spawnattr_setsigmask(&p.attr, &none);
  posix_spawnattr_setsigdefault(&p.attr, &all);
  // A session of its own: no controlling terminal, and a process group to kill as one.
  posix_spawnattr_setflags(&p.attr, POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

  std::vector<std::string> env = MergedEnvironment(environment);
  std::vector<char*> envp;
  for (std::string& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  std::string shell = kBackgroundShell, dashC = "-c", text = command;
  char* argv[] = {shell.data(), dashC.data(), text.data(), nullptr};
  pid_t pid = -1;
  if (const int err = posix_spawn(&pid, kBackgroundShell, &p.actions, &p.attr, argv, envp.data())) {
    close(p.pipe[0]);
    return err;
  }
  Job job;
  job.id = id = nextId_++;
  job.pid = pid;
  job.out = p.pipe[0];
  job.started = Seconds();
  jobs_.push_back(std::move(job));
  return 0;
}

bool BackgroundCommands::IsRunning(int id) const {
  for (const Job& job : jobs_)
    if (job.id == id) return true;
  return false;
}

void BackgroundCommands::Drain(Job& job, std::vector<Report>& reports) {
  if (job.out < 0) return;
  char buf[4096];
  std::size_t total = 0;
  bool ended = false;
  // The cap keeps a command that prints without pause from holding up the caller; the rest waits
  // in the pipe.
  while (total < kReadPerPoll) {
    const ssize_t n = read(job.out, buf, sizeof buf);
    // Zero means every writer has closed the pipe. EAGAIN only means nothing is there yet, and
    // EINTR leaves the rest to a later call.
    if (n == 0 || (n < 0 && errno != EINTR && errno != EAGAIN)) ended = true;
    if (n <= 0) break;
    total += static_cast<std::size_t>(n);
    for (ssize_t i = 0; i < n; ++i) {
      // A line of 5000 bytes is reported as 4096 and then 904; the byte that triggers the cut
      // starts the next piece.
      if (buf[i] == '\n' || job.partial.size() >= kLongestLine) {
        reports.push_back({Report::kOutput, job.id, std::move(job.partial), 0});
        job.partial.clear();
        if (buf[i] == '\n') continue;
      }
      job.partial += buf[i];
    }
  }
  if (ended) {
    close(job.out);
    job.out = -1;
  }
}

std::vector<BackgroundCommands::Report> BackgroundCommands::Poll(double timeoutSeconds) {
  std::vector<Report> reports;
  const double now = Seconds();
  for (auto it = jobs_.begin(); it != jobs_.end();) {
    Job& job = *it;
    Drain(job, reports);
    int status = 0;
    if (!job.reaped && waitpid(job.pid, &status, WNOHANG) == job.pid) {
      job.reaped = true;
      Drain(job, reports);  // what it wrote just before it ended
      // A killed job has already had its kKilled report, so its exit is not reported too.
      if (!job.killed) reports.push_back({Report::kExited, job.id, {}, StatusCode(status)});
    }
    // A command that left something of its group running still holds the pipe: it stays a
    // job, and is killed at the time limit like any other.
    if (job.reaped && (job.out < 0 || job.killed)) {
      // A last line without a newline is reported here, after the exit report.
      if (!job.partial.empty()) reports.push_back({Report::kOutput, job.id, std::move(job.partial), 0});
      if (job.out >= 0) close(job.out);
      it = jobs_.erase(it);
      continue;
    }
    if (!job.killed && now - job.started >= timeoutSeconds) {
      kill(-job.pid, SIGKILL);
      // The job stays listed, so a later poll reaps it without blocking here.
      job.killed = true;
      reports.push_back({Report::kKilled, job.id, {}, 0});
    }
    ++it;
  }
  return reports;
}

}  // namespace platform
