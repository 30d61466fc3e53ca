// Commands run in the background through /bin/sh -c, for programs that must never wait for
// them: each runs in a session of its own (no terminal, its own process group), with
// standard input from /dev/null and its output collected through a pipe. Nothing here
// blocks; the owner calls Poll now and then.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace platform {

// The shell every command goes through; its own messages ("/bin/sh: 1: x: not found")
// begin with this name and a colon.
inline constexpr const char* kBackgroundShell = "/bin/sh";

class BackgroundCommands {
 public:
  BackgroundCommands() = default;
  ~BackgroundCommands();  // whatever still runs is killed with its process group
  BackgroundCommands(const BackgroundCommands&) = delete;
  BackgroundCommands& operator=(const BackgroundCommands&) = delete;

  // Starts the command with this process's environment plus "NAME=value" entries (which
  // replace entries of the same name). The command text goes to the shell as it is: the
  // caller passes data only through the environment. Returns 0 and the job's id, or the
  // errno of the failed start.
  int Start(const std::string& command, const std::vector<std::string>& environment, int& id);

  struct Report {
    enum Kind { kOutput, kExited, kKilled } kind = kOutput;
    int id = 0;
    std::string line;  // kOutput: one line of output as it came (no newline)
    int status = 0;    // kExited: the exit code, or 128 + the signal that ended it
  };
  // Takes the output that is there, reaps the commands that ended and kills, with their
  // whole process group, those that have run for timeoutSeconds or more.
  std::vector<Report> Poll(double timeoutSeconds);

  int Running() const { return static_cast<int>(jobs_.size()); }
  bool IsRunning(int id) const;

 private:
  struct Job {
    int id = 0;
    pid_t pid = -1;
    int out = -1;  // read end of the output pipe, -1 once closed
    double started = 0;
    bool killed = false;
    bool reaped = false;  // the shell has ended
    std::string partial;
  };
  void Drain(Job& job, std::vector<Report>& reports);

  std::vector<Job> jobs_;
  int nextId_ = 1;
};

}  // namespace platform
