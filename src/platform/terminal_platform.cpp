// The real machine: the tty terminal, the system clock and speaker, the shell, and the
// host's files through the drive map in MVDRIVES.CFG.
#include "platform/terminal_platform.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <stdexcept>

#include "platform/errno_text.h"
#include "platform/file_changes.h"
#include "platform/platform.h"
#include "platform/screenless_terminal.h"
#include "platform/signals.h"
#include "platform/terminal_tty.h"

// Builds a Platform around either the tty or a screenless terminal. The tty path first loads the
// drive map, then catches termination signals, then constructs the terminal, while the screenless
// path is handed its drives. Both end in Assemble, which joins terminal, clock, speaker, command
// processor and files, and fills in the folders, environment and arguments.
extern char** environ;

namespace platform {
namespace {

// Reads a whole file; false when it does not exist, an exception when it exists but cannot
// be read (a map silently ignored would send the console to the wrong drives).
bool ReadText(const std::string& path, std::string& text) {
  struct stat st {};
  if (stat(path.c_str(), &st) != 0) {
    // ENOTDIR counts as absent too: a path that runs through a plain file cannot hold the map.
    // Other failures, such as a denied search permission, throw.
    if (errno == ENOENT || errno == ENOTDIR) return false;
    throw std::runtime_error(path + ": " + ErrnoText(errno));
  }
  std::ifstream in(path, std::ios::binary);
  // On Linux a directory can be opened for reading, so the open alone does not rule one out.
  if (!in || S_ISDIR(st.st_mode)) throw std::runtime_error(path + ": cannot be read");
  // One byte over the limit is asked for, so that a file of exactly kConfigFileLimit bytes passes
  // and a longer one shows itself without being read whole.
  text.resize(kConfigFileLimit + 1);
  in.read(text.data(), static_cast<std::streamsize>(text.size()));
  if (in.bad()) throw std::runtime_error(path + ": read error");
  text.resize(static_cast<std::size_t>(in.gcount()));
  if (text.size() > kConfigFileLimit)
    throw std::runtime_error(path + " is " + std::string(DosErrorWords(doserr::kTooLarge)));
  return true;
}

// An empty name stays empty: a slash added to it would turn the working directory into the root.
std::string WithSlash(std::string dir) {
  if (!dir.empty() && dir.back() != '/') dir += '/';
  return dir;
}

}  // namespace

// The kernel's link is preferred to argv0, which may lack a directory. The name is cut after its
// last slash, so /opt/bin/prog gives /opt/bin/, and a bare prog gives "./".
std::string ProgramDir(const char* argv0) {
  std::string path;
  char buf[4096];
  const ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
  if (n > 0)
    path.assign(buf, static_cast<std::size_t>(n));
  else if (argv0)
    path = argv0;
  const auto slash = path.rfind('/');
  if (slash == std::string::npos) return "./";
  return path.substr(0, slash + 1);
}

DriveMap LoadDriveMap(const std::string& currentDir, const std::string& programDir) {
  DriveMap map;
  // The first file found wins whole; the two are never merged. A bad file in currentDir throws
  // rather than falling through to programDir.
  for (const std::string& path : {currentDir + kDriveMapFile, programDir + kDriveMapFile}) {
    std::string text;
    try {
      if (!ReadText(path, text)) continue;
    } catch (const std::runtime_error& e) {
      throw DriveMapError(e.what());
    }
    std::string error;
    if (!map.Parse(text, error)) throw DriveMapError(path + ": " + error);
    break;
  }
  return map;
}

// Relies on the trailing slash of programDir: /opt/bin/ gives /opt/bin/../share/mvmon/. The result
// is empty when that folder is absent and no MV_DATADIR was built in.
std::string DataDir(const std::string& programDir) {
  // An installed tree that was staged (DESTDIR) or moved keeps share/ beside bin/.
  std::string beside = programDir + "../share/mvmon/";
  struct stat st {};
  if (stat(beside.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return beside;
#ifdef MV_DATADIR
  return WithSlash(MV_DATADIR);
#else
  return {};
#endif
}

namespace {

std::unique_ptr<Platform> Assemble(const PlatformOptions& options, std::unique_ptr<Terminal> terminal,
                                   DriveMap drives) {
  // Asked now because the terminal is moved into the Platform below, which leaves this pointer
  // null.
  const bool mouse = terminal->HasMouse();
  std::unique_ptr<Speaker> speaker =
      options.sound == SpeakerBackend::kAuto ? MakeSpeakerOnFirstTune() : MakeSystemSpeaker(options.sound);
  if (!speaker) speaker = MakeSystemSpeaker(SpeakerBackend::kSilent);
  auto platform = std::make_unique<Platform>(std::move(terminal), std::make_unique<SystemClock>(),
                                             std::move(speaker), std::make_unique<SystemCommandProcessor>(),
                                             std::make_unique<DosFiles>(std::move(drives)));
  platform->programDir = ProgramDir(options.argv0);
  platform->homeDir = WithSlash(platform->files().CurrentDir());
  platform->dataDir = DataDir(platform->programDir);
  platform->mouse.present = mouse;
  for (char** e = environ; e && *e; ++e) platform->environment.emplace_back(*e);
  platform->arguments = options.arguments;
  // Joining loses the word boundaries: "a b" and "c" become "a b c". The arguments field keeps
  // them apart.
  for (const std::string& word : options.arguments) {
    if (!platform->commandLine.empty()) platform->commandLine += ' ';
    platform->commandLine += word;
  }
  return platform;
}

}  // namespace

std::unique_ptr<Platform> MakeTerminalPlatform(const PlatformOptions& options) {
  // Before the terminal is taken, so that an error shows on the plain terminal.
  DriveMap drives = LoadDriveMap("", ProgramDir(options.argv0));
  CatchTerminationSignals();
  std::unique_ptr<Platform> platform = Assemble(options, std::make_unique<TtyTerminal>(), std::move(drives));
  if (!options.poll) platform->UseFileChanges(MakeHostFileChanges());
  return platform;
}

std::unique_ptr<Platform> MakeTerminalPlatform(int argc, char** argv) {
  PlatformOptions options;
  // With argc 0 there is no program name, and ProgramDir accepts the null.
  options.argv0 = argc > 0 ? argv[0] : nullptr;
  for (int i = 1; i < argc; ++i) options.arguments.emplace_back(argv[i]);
  return MakeTerminalPlatform(options);
}

std::unique_ptr<Platform> MakeScreenlessPlatform(const PlatformOptions& options, DriveMap drives) {
  CatchTerminationSignals();
  return Assemble(options, std::make_unique<ScreenlessTerminal>(), std::move(drives));
}

}  // namespace platform
