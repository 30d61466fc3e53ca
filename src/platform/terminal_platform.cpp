// The real machine: the tty terminal, the system clock and speaker, the shell, and the
// host's files through the drive map in MVDRIVES.CFG.
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>

#include "platform/platform.h"
#include "platform/terminal_tty.h"

extern char** environ;

namespace platform {
namespace {

constexpr const char* kDriveMapFile = "MVDRIVES.CFG";

std::string ProgramDir(const char* argv0) {
  std::string path;
  char buf[4096];
  const ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
  if (n > 0) path.assign(buf, static_cast<std::size_t>(n));
  else if (argv0) path = argv0;
  const auto slash = path.rfind('/');
  if (slash == std::string::npos) return "./";
  return path.substr(0, slash + 1);
}

bool ReadText(const std::string& path, std::string& text) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return true;
}

// The drive map from MVDRIVES.CFG in the current directory, else beside the program; none
// when neither exists. A file that cannot be read is an error worth stopping for: the
// console would otherwise look for the BBS on the wrong drives.
DriveMap LoadDriveMap(const std::string& programDir) {
  DriveMap map;
  for (const std::string& path : {std::string(kDriveMapFile), programDir + kDriveMapFile}) {
    std::string text;
    if (!ReadText(path, text)) continue;
    std::string error;
    if (!map.Parse(text, error)) throw std::runtime_error(path + ": " + error);
    break;
  }
  return map;
}

}  // namespace

std::unique_ptr<Platform> MakeTerminalPlatform(int argc, char** argv) {
  const std::string programDir = ProgramDir(argc > 0 ? argv[0] : nullptr);
  auto files = std::make_unique<DosFiles>(LoadDriveMap(programDir));
  auto terminal = std::make_unique<TtyTerminal>();
  const bool mouse = terminal->HasMouse();
  auto platform = std::make_unique<Platform>(std::move(terminal), std::make_unique<SystemClock>(),
                                             MakeSystemSpeaker(), std::make_unique<SystemCommandProcessor>(),
                                             std::move(files));
  platform->programDir = programDir;
  platform->mouse.present = mouse;
  for (char** e = environ; e && *e; ++e) platform->environment.emplace_back(*e);
  std::string line;
  for (int i = 1; i < argc; ++i) {
    if (i > 1) line += ' ';
    line += argv[i];
  }
  platform->commandLine = line;
  return platform;
}

}  // namespace platform
