// The machine the programs run on: screen, keyboard, mouse, clock, speaker, files and the
// command processor, each with a real and a virtual backend. Code above this layer holds a
// Platform& and cannot tell which backends it has.
#pragma once

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/clock.h"
#include "platform/file_changes.h"
#include "platform/files.h"
#include "platform/keyboard.h"
#include "platform/mouse.h"
#include "platform/shell.h"
#include "platform/signals.h"
#include "platform/speaker.h"
#include "platform/terminal.h"
#include "platform/video.h"

namespace platform {

// Thrown to end the program from deep inside (a missing file-sharing facility, /D done);
// main catches it, restores the terminal and exits with the code.
struct ProgramExit {
  int code = 0;
};

struct MouseReading {
  int col = 1, row = 1, buttons = 0;
};

class Platform {
 public:
  Platform(std::unique_ptr<Terminal> terminal, std::unique_ptr<Clock> clock, std::unique_ptr<Speaker> speaker,
           std::unique_ptr<CommandProcessor> shell, std::unique_ptr<DosFiles> files);
  ~Platform();

  VideoMemory video;
  KeyBuffer keys;
  KeyboardState keyboard;
  MouseState mouse;

  Clock& clock() { return *clock_; }
  Speaker& speaker() { return *speaker_; }
  DosFiles& files() { return *files_; }
  Terminal& terminal() { return *terminal_; }
  FileChanges& changes() { return *changes_; }
  // The watch of file changes the waits end for and the writes are told to.
  void UseFileChanges(std::unique_ptr<FileChanges> changes);

  // The program's surroundings, as DOS would give them.
  std::string homeDir;                   // the folder the program was started in, with trailing '/'
  std::string programDir;                // host directory of the executable, with trailing '/'
  std::string dataDir;                   // the installed data folder, with trailing '/'; may be empty
  std::vector<std::string> environment;  // "NAME=value"
  std::vector<std::string> arguments;    // the words of the command line that are no options
  std::string commandLine;               // the same words joined by blanks
  // Keys and button presses taken from the terminal so far, whoever read them: the
  // console counts them as activity even when a window took them.
  std::uint64_t inputCount = 0;
  // Watched files that changed and were not yet taken, one bit each (FileChanges ids).
  ChangeSet fileChanges = 0;

  // Shows the screen, then takes input for up to maxSeconds; returns early when a key or a
  // mouse event arrived. 0 polls.
  bool WaitInput(double maxSeconds);
  // The same, ended early by a change of a watched file too (the main loop's wait).
  bool WaitInputOrChange(double maxSeconds);
  // Takes the input that has arrived, without waiting or showing the screen.
  void TakeWaitingInput();
  // Lets time pass (input still reaches the key buffer).
  void Sleep(double seconds);
  // The mouse as the driver reports it: where it is and the buttons held now.
  MouseReading ReadMouse();
  // Takes the oldest press not yet taken; false when there is none.
  bool TakePress(MousePress& press);
  // Lines for the plain terminal around a command: before it starts, and after it ended
  // with a wait for a key, so that what it printed can be read.
  struct CommandTexts {
    std::string onClearedScreen;  // on the first line of the plain terminal, cleared first
    std::string afterWaitKey;
  };
  // Runs a command line with the terminal handed over; returns its exit code.
  int RunCommand(std::string_view commandLine, const CommandTexts& texts = {});
  // Where a read-only asset such as a screen library is looked for, in order: the home
  // folder, beside the program, the installed data folder.
  std::vector<std::string> AssetPaths(std::string_view fileName) const;
  // Value of an environment variable, empty when absent.
  std::string Env(std::string_view name) const;

 private:
  void Take(const std::vector<InputEvent>& events);
  void TakeMouse(const InputEvent& e);

  std::unique_ptr<Terminal> terminal_;
  std::unique_ptr<Clock> clock_;
  std::unique_ptr<Speaker> speaker_;
  std::unique_ptr<CommandProcessor> shell_;
  std::unique_ptr<DosFiles> files_;
  std::unique_ptr<FileChanges> changes_;
  std::vector<InputEvent> events_;  // one wait's input, its buffer kept from wait to wait
};

struct PlatformOptions {
  const char* argv0 = nullptr;         // gives the program directory
  std::vector<std::string> arguments;  // the program's words (options taken out)
  SpeakerBackend sound = SpeakerBackend::kAuto;
  bool poll = false;  // no wake-up on file changes, no proof of an unchanged file: timers only
};

// MVDRIVES.CFG cannot be read or has a bad line: a configuration fault, not a run-time one.
struct DriveMapError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// The real machine: this process's terminal (stdin/stdout), the system clock and speaker.
// The drive map is read from MVDRIVES.CFG in the current directory, else beside the program.
// Throws, before the terminal is taken, DriveMapError for a bad map and std::runtime_error
// when stdin/stdout is not a terminal the program can drive. The platform catches
// SIGTERM, SIGHUP and SIGINT: its waits then throw Terminated (platform/signals.h).
std::unique_ptr<Platform> MakeTerminalPlatform(const PlatformOptions& options);
std::unique_ptr<Platform> MakeTerminalPlatform(int argc, char** argv);
// The same machine without a screen or keyboard (stdin/stdout need not be a terminal):
// for a loader that must still watch its node when it cannot show anything.
std::unique_ptr<Platform> MakeScreenlessPlatform(const PlatformOptions& options, DriveMap drives);

}  // namespace platform
