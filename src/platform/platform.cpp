/*
 * Ties the backends into one machine and moves their input into shared state. The waits show the
 * screen, collect events from the terminal into events_ and hand them to Take, which spreads them
 * over the key buffer, the mouse state, the Alt flag and the change bits; readers then pick them
 * up from there. A termination signal surfaces as a Terminated exception from WaitInput and Sleep,
 * but not from TakeWaitingInput. RunCommand gives the terminal away for a while and takes it back.
 */
#include "platform/platform.h"

#include <algorithm>

#include "platform/signals.h"

namespace platform {

Platform::Platform(std::unique_ptr<Terminal> terminal, std::unique_ptr<Clock> clock,
                   std::unique_ptr<Speaker> speaker, std::unique_ptr<CommandProcessor> shell,
                   std::unique_ptr<DosFiles> files)
    : terminal_(std::move(terminal)),
      clock_(std::move(clock)),
      speaker_(std::move(speaker)),
      shell_(std::move(shell)),
      files_(std::move(files)) {
  keyboard.altReportable = terminal_->ReportsAlt();
  UseFileChanges(MakeNoFileChanges());
}

void Platform::UseFileChanges(std::unique_ptr<FileChanges> changes) {
  changes_ = std::move(changes);
  files_->SetChanges(changes_.get());
  terminal_->WatchFiles(changes_.get());
}

Platform::~Platform() {
  // changes_ is destroyed before files_ and terminal_, being declared after them, so their plain
  // pointers to it are cleared first.
  files_->SetChanges(nullptr);
  terminal_->WatchFiles(nullptr);
}

namespace {

// Ctrl-L, the key that repaints the terminal.
constexpr Key kRepaintKey{12, 38};

}  // namespace

void Platform::TakeMouse(const InputEvent& e) {
  mouse.reported = true;
  mouse.col = std::clamp(e.col, mouse.minCol, mouse.maxCol);
  mouse.row = std::clamp(e.row, mouse.minRow, mouse.maxRow);
  for (int bit : {kLeftButton, kRightButton, kMiddleButton}) {
    // Only a button that was up before makes a press: with left held (1) and a report of 3, just
    // the right button is queued. mouse.buttons must therefore be updated after the loop.
    if (!(e.buttons & bit) || (mouse.buttons & bit)) continue;
    if (mouse.presses.size() >= MouseState::kPressLimit) mouse.presses.pop_front();
    mouse.presses.push_back({bit, mouse.col, mouse.row, clock_->Ticks()});
  }
  mouse.buttons = e.buttons;
}

void Platform::Take(const std::vector<InputEvent>& events) {
  for (const InputEvent& e : events) {
    // While the window is too small the sysop cannot see what a key or a click would do.
    if ((e.kind == InputEvent::Kind::kKey || e.kind == InputEvent::Kind::kMouse) && terminal_->TooSmall()) {
      if (e.kind == InputEvent::Kind::kKey && e.key == kRepaintKey) terminal_->Repaint();
      continue;
    }
    switch (e.kind) {
      case InputEvent::Kind::kKey:
        keys.Push(e.key);
        ++inputCount;
        break;
      case InputEvent::Kind::kMouse:
        TakeMouse(e);
        if (e.buttons != 0) ++inputCount;
        break;
      case InputEvent::Kind::kAlt:
        keyboard.altDown = e.alt;
        break;
      case InputEvent::Kind::kResize:
        break;
      case InputEvent::Kind::kFiles:
        fileChanges |= e.files;
        break;
    }
  }
}

// A termination signal ends every wait, however deep the program is in its windows; once
// the way out has begun the waits work as before, so that it can finish.
static void ThrowIfTerminated() {
  const int sig = TerminationSignal();
  if (sig != 0 && !TerminationBegun()) throw Terminated{sig};
}

bool Platform::WaitInput(double maxSeconds) {
  // Checked before the wait for a signal that came earlier and again after it for one that came
  // meanwhile; the events are taken before the second check.
  ThrowIfTerminated();
  terminal_->Render(video, mouse);
  events_.clear();
  bool got = terminal_->Wait(std::max(0.0, maxSeconds), true, events_);
  Take(events_);
  // A file change that arrived with no key is no input to a window's wait.
  if (got && !terminal_->changesEndWait)
    got = std::any_of(events_.begin(), events_.end(),
                      [](const InputEvent& e) { return e.kind != InputEvent::Kind::kFiles; });
  ThrowIfTerminated();
  return got;
}

bool Platform::WaitInputOrChange(double maxSeconds) {
  terminal_->changesEndWait = true;
  // A destructor resets the flag, so it is cleared even when WaitInput throws Terminated.
  struct Reset {
    Terminal& t;
    ~Reset() { t.changesEndWait = false; }
  } reset{*terminal_};
  // Also true for a change that an earlier wait recorded and nobody has taken yet.
  return WaitInput(maxSeconds) || fileChanges != 0;
}

void Platform::TakeWaitingInput() {
  events_.clear();
  terminal_->Poll(events_);
  Take(events_);
}

void Platform::Sleep(double seconds) {
  ThrowIfTerminated();
  terminal_->Render(video, mouse);
  events_.clear();
  terminal_->Wait(std::max(0.0, seconds), false, events_);
  Take(events_);
  ThrowIfTerminated();
}

MouseReading Platform::ReadMouse() {
  return {mouse.col, mouse.row, mouse.buttons};
}

bool Platform::TakePress(MousePress& press) {
  if (mouse.presses.empty()) return false;
  press = mouse.presses.front();
  mouse.presses.pop_front();
  return true;
}

int Platform::RunCommand(std::string_view commandLine, const CommandTexts& texts) {
  terminal_->Render(video, mouse);
  terminal_->Suspend();
  if (!texts.onClearedScreen.empty()) terminal_->SayOnClearedScreen(texts.onClearedScreen);
  const int code = shell_->Run(commandLine, Env("COMSPEC"), files_->CurrentDir());
  if (!texts.afterWaitKey.empty()) {
    terminal_->Say(texts.afterWaitKey);
    terminal_->AwaitKey();
  }
  terminal_->Resume();
  // Keys and presses taken before the command and still unread are dropped, the keys queued behind
  // the 15-key buffer included.
  keys.Clear();
  mouse.presses.clear();
  return code;
}

std::vector<std::string> Platform::AssetPaths(std::string_view fileName) const {
  std::vector<std::string> paths;
  for (const std::string* dir : {&homeDir, &programDir, &dataDir}) {
    if (dir->empty()) continue;
    std::string path = *dir + std::string(fileName);
    // Folders that coincide give one path; when all three are empty the bare file name is
    // returned, so the list is never empty.
    if (std::find(paths.begin(), paths.end(), path) == paths.end()) paths.push_back(std::move(path));
  }
  if (paths.empty()) paths.emplace_back(fileName);
  return paths;
}

std::string Platform::Env(std::string_view name) const {
  for (const std::string& entry : environment) {
    // Testing for "=" right after the name keeps "PATH" from matching "PATHEXT=x"; the first match
    // wins and case counts.
    if (entry.size() > name.size() && entry[name.size()] == '=' && entry.compare(0, name.size(), name) == 0)
      return entry.substr(name.size() + 1);
  }
  return {};
}

}  // namespace platform
