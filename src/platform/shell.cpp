// The command processor: runs a command line through a shell and waits for it.
#include "platform/shell.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <csignal>
#include <cstdlib>

namespace platform {
namespace {

constexpr const char* kDefaultShell = "/bin/sh";

std::string_view Trim(std::string_view s) {
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
  return s;
}

bool EqualsNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (std::toupper(static_cast<unsigned char>(a[i])) != std::toupper(static_cast<unsigned char>(b[i])))
      return false;
  return true;
}

// "COMMAND /C line" is how DOS batch files and settings ask for one command: run the line.
std::string_view StripCommandPrefix(std::string_view line) {
  constexpr std::string_view kPrefix = "COMMAND /C ";
  if (line.size() > kPrefix.size() && EqualsNoCase(line.substr(0, kPrefix.size()), kPrefix))
    return Trim(line.substr(kPrefix.size()));
  return line;
}

// COMSPEC names the shell when it is a program of this machine (a DOS value such as
// C:\COMMAND.COM is not, and falls back to /bin/sh).
std::string ShellFor(std::string_view comspec) {
  std::string path(Trim(comspec));
  if (!path.empty() && access(path.c_str(), X_OK) == 0) return path;
  return kDefaultShell;
}

// Runs argv with the parent's SIGINT and SIGQUIT ignored meanwhile, as system() does, so
// that Ctrl-C in the child does not end the console.
int Spawn(const std::vector<std::string>& args, const std::string& workDir) {
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);

  int report[2];  // the child writes errno here when it cannot start the program
  if (pipe2(report, O_CLOEXEC) != 0) return -1;
  struct sigaction ignore {
  }, oldInt{}, oldQuit{};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  sigaction(SIGINT, &ignore, &oldInt);
  sigaction(SIGQUIT, &ignore, &oldQuit);

  const pid_t pid = fork();
  if (pid == 0) {
    signal(SIGINT, SIG_DFL);
    signal(SIGQUIT, SIG_DFL);
    signal(SIGPIPE, SIG_DFL);
    sigset_t none;
    sigemptyset(&none);
    pthread_sigmask(SIG_SETMASK, &none, nullptr);
    close(report[0]);
    if (!workDir.empty() && chdir(workDir.c_str()) != 0) {
      const int e = errno;
      [[maybe_unused]] ssize_t n = write(report[1], &e, sizeof e);
      _exit(127);
    }
    execv(argv[0], argv.data());
    const int e = errno;
    [[maybe_unused]] ssize_t n = write(report[1], &e, sizeof e);
    _exit(127);
  }
  close(report[1]);
  int code = -1;
  if (pid > 0) {
    int childErrno = 0;
    ssize_t got;
    do got = read(report[0], &childErrno, sizeof childErrno);
    while (got < 0 && errno == EINTR);
    int status = 0;
    pid_t w;
    do w = waitpid(pid, &status, 0);
    while (w < 0 && errno == EINTR);
    if (got <= 0 && w == pid) {
      if (WIFEXITED(status))
        code = WEXITSTATUS(status);
      else if (WIFSIGNALED(status))
        code = 128 + WTERMSIG(status);
    }
  }
  close(report[0]);
  sigaction(SIGINT, &oldInt, nullptr);
  sigaction(SIGQUIT, &oldQuit, nullptr);
  return code;
}

}  // namespace

int SystemCommandProcessor::Run(std::string_view commandLine, std::string_view comspec,
                                const std::string& workDir) {
  const std::string_view line = StripCommandPrefix(Trim(commandLine));
  if (line.empty() || EqualsNoCase(line, "COMMAND")) {
    // The sysop's own shell, interactive.
    const char* user = std::getenv("SHELL");
    const std::string shell = user && *user && access(user, X_OK) == 0 ? user : kDefaultShell;
    return Spawn({shell}, workDir);
  }
  return Spawn({ShellFor(comspec), "-c", std::string(line)}, workDir);
}

}  // namespace platform
