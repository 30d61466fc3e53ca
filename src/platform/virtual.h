// The virtual machine for headless tests: a scripted terminal, a settable clock that every
// wait advances, a speaker and a command processor that record what they were asked.
#pragma once

#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/platform.h"

namespace platform {

// Thrown when the program waits for input and the script has nothing left; tests catch it
// to end a run of the console.
struct ScriptEnded {};

class VirtualTerminal final : public Terminal {
 public:
  explicit VirtualTerminal(VirtualClock& clock) : clock_(clock) {}

  // Script steps, taken in order when the program waits for input. A sleep lets the pauses
  // pass too, and input scripted after a pause that ends during the sleep arrives in it.
  void Key(Key key);
  void Keys(std::string_view text);  // printable characters, '\r' Enter, '\x1b' Escape
  // The last n steps of input arrive in one read, as fast typing or a burst of reports does.
  void OneRead(std::size_t n);
  void Extended(std::uint8_t scanCode);                     // ASCII 0 with that scan code
  void Click(int col, int row, int buttons = kLeftButton);  // press and release in one read
  // Separate reports, each read on its own, as a terminal sends them some time apart.
  void Press(int col, int row, int buttons = kLeftButton);
  void Release(int col, int row);
  void MouseMove(int col, int row, int buttons = 0);
  // Bracketed paste: the text (UTF-8) arrives at once as pasted characters.
  void Paste(std::string_view text);
  // The window takes that size (below 80x25 it is too small for the screen).
  void Resize(int cols, int rows);
  void Alt(bool down);
  void Pass(double seconds);  // that much time passes with no input
  // The action runs when the script reaches it, taking no time (a node writes its record).
  void Call(std::function<void()> action);

  void Render(const VideoMemory& video, const MouseState& mouse) override;
  bool Wait(double maxSeconds, bool wantInput, std::vector<InputEvent>& events) override;
  // The script's input arrives in its waits only.
  void Poll(std::vector<InputEvent>&) override {}
  void Suspend() override { ++suspends; }
  void Resume() override {}
  void Say(std::string_view text) override { said.emplace_back(text); }
  void SayOnClearedScreen(std::string_view text) override {
    ++plainClears;
    said.emplace_back(text);
  }
  // Takes the next key of the script (what comes before it passes); ScriptEnded when none.
  void AwaitKey() override;
  bool HasColour() const override { return colour; }
  bool HasMouse() const override { return mouse; }
  bool ReportsAlt() const override { return false; }
  bool TooSmall() const override { return cols < kScreenCols || rows < kScreenRows; }
  void Size(int& c, int& r) const override {
    c = cols;
    r = rows;
  }
  void Repaint() override { ++repaints; }

  bool StepsLeft() const { return !steps_.empty(); }

  // Each frame the program shows, as a real terminal would get it.
  std::function<void(const VideoMemory&, const MouseState&)> onRender;

  bool colour = true;
  bool mouse = true;
  int renders = 0;
  int suspends = 0;
  int repaints = 0;
  int cols = kScreenCols, rows = kScreenRows;
  std::vector<std::string> said;  // the lines said on the plain terminal
  int plainClears = 0;            // times its screen was cleared
  int awaitedKeys = 0;
  // Each wait for input with an empty script throws ScriptEnded unless this is false, in
  // which case the wait lets maxSeconds pass.
  bool endWhenEmpty = true;
  // Time a wait that delivers input lets pass (a keystroke is not instantaneous).
  double stepSeconds = 0.01;

 private:
  struct Step {
    std::vector<InputEvent> events;  // read at once
    double seconds = 0;              // > 0: a pause
    int cols = 0, rows = 0;          // > 0: the window is resized
    std::function<void()> call;      // set: an action
  };
  void Add(InputEvent event);
  void TakeFileChanges(std::vector<InputEvent>& events);
  bool RunInstantSteps(std::vector<InputEvent>& events, std::size_t first, double left);
  VirtualClock& clock_;
  std::deque<Step> steps_;
};

struct VirtualMachine {
  std::unique_ptr<Platform> platform;
  VirtualTerminal* terminal = nullptr;
  VirtualClock* clock = nullptr;
  RecordingSpeaker* speaker = nullptr;
  RecordingCommandProcessor* shell = nullptr;
  VirtualFileChanges* changes = nullptr;
};

// A virtual machine whose files are the host's, below workDir (the folder the program is
// started in, its home; drive C: maps to it unless the map says otherwise). The program's
// own folder is programDir, or workDir when none is given.
VirtualMachine MakeVirtualMachine(const std::string& workDir, DriveMap drives = {},
                                  const std::string& programDir = {});

// The text of one screen row (characters only), for assertions.
std::string RowText(const VideoMemory& video, int row, int col = 1, int length = kScreenCols);

}  // namespace platform
