/*
 * Plays a scripted session to the program in place of a real terminal, and builds the machine
 * around it. The scripting methods queue steps: a batch of input, a pause, a resize or a call.
 * Wait and AwaitKey take them from the front and advance the shared clock instead of sleeping.
 * Wait handles pauses and resizes itself; when input is wanted, it leaves calls and input to
 * RunInstantSteps.
 */
#include "platform/virtual.h"

#include <algorithm>

#include "platform/terminal_keys.h"

namespace platform {

void VirtualTerminal::Add(InputEvent event) {
  Step s;
  s.events.push_back(event);
  steps_.push_back(s);
}

void VirtualTerminal::Key(platform::Key key) {
  InputEvent e;
  e.kind = InputEvent::Kind::kKey;
  e.key = key;
  Add(e);
}

void VirtualTerminal::Keys(std::string_view text) {
  static constexpr struct {
    char ch;
    std::uint8_t scan;
  } kScans[] = {{'\r', scan::kEnter}, {'\x1b', scan::kEscape}, {'\b', scan::kBackspace}, {'\t', scan::kTab}};
  for (char c : text) {
    // Characters outside the table keep scan code 0, so 'a' is sent as {0x61, 0}.
    std::uint8_t sc = 0;
    for (const auto& k : kScans)
      if (k.ch == c) sc = k.scan;
    Key({static_cast<std::uint8_t>(c), sc});
  }
}

// Only events are merged, so the last n steps should all be input: a pause, resize or call after
// the first of them is erased. After three Key calls, n = 2 leaves two steps, the second holding
// two keys.
void VirtualTerminal::OneRead(std::size_t n) {
  n = std::min(n, steps_.size());
  if (n < 2) return;
  const auto first = steps_.end() - static_cast<std::ptrdiff_t>(n);
  for (auto it = first + 1; it != steps_.end(); ++it)
    first->events.insert(first->events.end(), it->events.begin(), it->events.end());
  steps_.erase(first + 1, steps_.end());
}

void VirtualTerminal::Extended(std::uint8_t scanCode) {
  Key({0, scanCode});
}

void VirtualTerminal::MouseMove(int col, int row, int buttons) {
  InputEvent e;
  e.kind = InputEvent::Kind::kMouse;
  e.col = col;
  e.row = row;
  e.buttons = buttons;
  Add(e);
}

void VirtualTerminal::Click(int col, int row, int buttons) {
  MouseMove(col, row, buttons);
  MouseMove(col, row, 0);
  OneRead(2);  // a press and its release in one read, as they often come from a terminal
}

void VirtualTerminal::Press(int col, int row, int buttons) {
  MouseMove(col, row, buttons);
}

void VirtualTerminal::Release(int col, int row) {
  MouseMove(col, row, 0);
}

void VirtualTerminal::Paste(std::string_view text) {
  Step s;
  for (platform::Key k : PastedKeys(text)) {
    InputEvent e;
    e.kind = InputEvent::Kind::kKey;
    e.key = k;
    s.events.push_back(e);
  }
  steps_.push_back(s);
}

// newCols must be positive, since the waits take cols == 0 to mean that a step is no resize.
void VirtualTerminal::Resize(int newCols, int newRows) {
  Step s;
  s.cols = newCols;
  s.rows = newRows;
  steps_.push_back(s);
}

void VirtualTerminal::Alt(bool down) {
  InputEvent e;
  e.kind = InputEvent::Kind::kAlt;
  e.alt = down;
  Add(e);
}

void VirtualTerminal::Pass(double seconds) {
  Step s;
  s.seconds = seconds;
  steps_.push_back(s);
}

// Mouse and Alt steps before the key are discarded, each costing stepSeconds; calls run and cost
// nothing. The whole step holding the key is used up, so the further keys of a paste go with it.
// An empty script throws whatever endWhenEmpty says.
void VirtualTerminal::AwaitKey() {
  while (!steps_.empty()) {
    const Step step = steps_.front();
    steps_.pop_front();
    if (step.call) {
      step.call();
      continue;
    }
    clock_.Advance(step.seconds > 0 ? step.seconds : stepSeconds);
    const bool key = std::any_of(step.events.begin(), step.events.end(),
                                 [](const InputEvent& e) { return e.kind == InputEvent::Kind::kKey; });
    if (step.seconds <= 0 && key) {
      ++awaitedKeys;
      return;
    }
  }
  throw ScriptEnded{};
}

void VirtualTerminal::Render(const VideoMemory& video, const MouseState& mouse) {
  ++renders;
  if (onRender) onRender(video, mouse);
}

void VirtualTerminal::Call(std::function<void()> action) {
  Step s;
  s.call = std::move(action);
  steps_.push_back(std::move(s));
}

void VirtualTerminal::TakeFileChanges(std::vector<InputEvent>& events) {
  if (!changes_) return;
  InputEvent e;
  e.kind = InputEvent::Kind::kFiles;
  e.files = changes_->Take();
  if (e.files != 0) events.push_back(e);
}

// The steps that take no time at the front of the script: a call runs, input arrives.
// Returns true when a step ended the wait.
bool VirtualTerminal::RunInstantSteps(std::vector<InputEvent>& events, std::size_t first, double left) {
  while (!steps_.empty() && steps_.front().seconds <= 0 && steps_.front().cols == 0) {
    // Taken off the queue before it runs, so the action may itself queue steps.
    Step step = std::move(steps_.front());
    steps_.pop_front();
    if (step.call) {
      step.call();
      TakeFileChanges(events);
      if (EndsWait(events, first)) return true;
      continue;
    }
    events.insert(events.end(), step.events.begin(), step.events.end());
    // Capped so that the wait never exceeds its limit: with 0.004 s left, a 0.01 s step advances
    // the clock by 0.004.
    clock_.Advance(std::min(stepSeconds, left));
    return true;
  }
  return false;
}

bool VirtualTerminal::Wait(double maxSeconds, bool wantInput, std::vector<InputEvent>& events) {
  const std::size_t first = events.size();
  TakeFileChanges(events);
  if (!wantInput) {  // a sleep: the script's pauses pass, and what comes after one arrives
    // The clock takes the whole sleep at once; left only measures how far the script gets.
    // Sleeping 1.0 over a pause of 0.4, a key and a pause of 2 delivers the key and leaves 1.4 of
    // the second pause. Input already at the front, with no pause before it, stays for a later
    // wait.
    clock_.Advance(maxSeconds);
    double left = maxSeconds;
    while (left > 1e-9 && !steps_.empty() && steps_.front().seconds > 0) {
      Step& pause = steps_.front();
      const double passed = std::min(left, pause.seconds);
      pause.seconds -= passed;
      left -= passed;
      // Pauses are reduced by subtraction, so a remainder up to 1e-9 counts as rounding and the
      // pause as over.
      if (pause.seconds > 1e-9) break;
      steps_.pop_front();
      while (!steps_.empty() && steps_.front().seconds <= 0 && steps_.front().cols == 0) {
        Step step = std::move(steps_.front());
        steps_.pop_front();
        if (step.call) step.call(), TakeFileChanges(events);
        events.insert(events.end(), step.events.begin(), step.events.end());
      }
    }
    return events.size() > first;
  }
  if (EndsWait(events, first)) return true;
  // A pause passes within the wait, and input scripted after it ends the wait, as it does
  // when a terminal delivers it; the wait returns empty at its limit or the script's end.
  double left = maxSeconds;
  for (;;) {
    if (steps_.empty()) {
      if (endWhenEmpty) throw ScriptEnded{};
      clock_.Advance(left);
      return events.size() > first;
    }
    if (steps_.front().seconds > 0) {
      Step& pause = steps_.front();
      const double passed = std::min(pause.seconds, left);
      clock_.Advance(passed);
      pause.seconds -= passed;
      left -= passed;
      if (pause.seconds <= 1e-9) steps_.pop_front();
      // If the pause uses up the limit exactly, the input behind it waits for the next call. If it
      // was the last step, this wait returns normally and ScriptEnded can come only from the next
      // one.
      if (left <= 1e-9 || steps_.empty()) return events.size() > first;
      continue;
    }
    Step& step = steps_.front();
    if (step.cols > 0) {
      cols = step.cols;
      rows = step.rows;
      steps_.pop_front();
      return true;  // a resize wakes the program as a redraw would
    }
    if (RunInstantSteps(events, first, left)) return true;
  }
}

VirtualMachine MakeVirtualMachine(const std::string& workDir, DriveMap drives,
                                  const std::string& programDir) {
  if (!drives.roots.count('C')) drives.roots['C'] = workDir;
  auto clock = std::make_unique<VirtualClock>();
  auto terminal = std::make_unique<VirtualTerminal>(*clock);
  auto speaker = std::make_unique<RecordingSpeaker>();
  auto shell = std::make_unique<RecordingCommandProcessor>();
  auto files = std::make_unique<DosFiles>(std::move(drives));
  files->ChangeDir(workDir);
  VirtualMachine vm;
  // These pointers are taken before the moves below empty the locals. Platform then owns the
  // objects, so they are valid only while vm.platform lives; moving a unique_ptr leaves its object
  // in place, which also keeps the terminal's clock reference good.
  vm.terminal = terminal.get();
  vm.clock = clock.get();
  vm.speaker = speaker.get();
  vm.shell = shell.get();
  vm.platform = std::make_unique<Platform>(std::move(terminal), std::move(clock), std::move(speaker),
                                           std::move(shell), std::move(files));
  vm.platform->mouse.present = true;
  auto changes = std::make_unique<VirtualFileChanges>(*vm.clock);
  vm.changes = changes.get();
  vm.platform->UseFileChanges(std::move(changes));
  const auto withSlash = [](const std::string& dir) {
    return dir.empty() || dir.back() == '/' ? dir : dir + "/";
  };
  vm.platform->homeDir = withSlash(workDir);
  vm.platform->programDir = withSlash(programDir.empty() ? workDir : programDir);
  return vm;
}

// Stops at the screen's edge, so the text may be shorter than length: on 80 columns, col 78 with
// length 5 gives three characters. A row outside the screen gives an empty string.
std::string RowText(const VideoMemory& video, int row, int col, int length) {
  std::string out;
  for (int c = col; c < col + length && video.Inside(row, c); ++c)
    out += static_cast<char>(video.at(row, c).ch);
  return out;
}

}  // namespace platform
