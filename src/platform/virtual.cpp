#include "platform/virtual.h"

#include <algorithm>

namespace platform {

void VirtualTerminal::Key(platform::Key key) {
  Step s;
  s.event.kind = InputEvent::Kind::kKey;
  s.event.key = key;
  steps_.push_back(s);
}

void VirtualTerminal::Keys(std::string_view text) {
  static constexpr struct { char ch; std::uint8_t scan; } kScans[] = {
      {'\r', scan::kEnter}, {'\x1b', scan::kEscape}, {'\b', scan::kBackspace}, {'\t', scan::kTab}};
  for (char c : text) {
    std::uint8_t sc = 0;
    for (const auto& k : kScans)
      if (k.ch == c) sc = k.scan;
    Key({static_cast<std::uint8_t>(c), sc});
  }
}

void VirtualTerminal::Extended(std::uint8_t scanCode) { Key({0, scanCode}); }

void VirtualTerminal::MouseMove(int col, int row, int buttons) {
  Step s;
  s.event.kind = InputEvent::Kind::kMouse;
  s.event.col = col;
  s.event.row = row;
  s.event.buttons = buttons;
  steps_.push_back(s);
}

void VirtualTerminal::Click(int col, int row, int buttons) {
  MouseMove(col, row, buttons);
  MouseMove(col, row, 0);
}

void VirtualTerminal::Alt(bool down) {
  Step s;
  s.event.kind = InputEvent::Kind::kAlt;
  s.event.alt = down;
  steps_.push_back(s);
}

void VirtualTerminal::Pass(double seconds) {
  Step s;
  s.seconds = seconds;
  steps_.push_back(s);
}

void VirtualTerminal::AwaitKey() {
  while (!steps_.empty()) {
    const Step step = steps_.front();
    steps_.pop_front();
    clock_.Advance(step.seconds > 0 ? step.seconds : stepSeconds);
    if (step.seconds <= 0 && step.event.kind == InputEvent::Kind::kKey) {
      ++awaitedKeys;
      return;
    }
  }
  throw ScriptEnded{};
}

void VirtualTerminal::Render(const VideoMemory&, const MouseState&) { ++renders; }

bool VirtualTerminal::Wait(double maxSeconds, bool wantInput, std::vector<InputEvent>& events) {
  if (!wantInput) {  // a sleep: time passes, the script is left for the next wait for input
    clock_.Advance(maxSeconds);
    return false;
  }
  if (steps_.empty()) {
    if (endWhenEmpty) throw ScriptEnded{};
    clock_.Advance(maxSeconds);
    return false;
  }
  Step& step = steps_.front();
  if (step.seconds > 0) {
    const double passed = std::min(step.seconds, maxSeconds);
    clock_.Advance(passed);
    step.seconds -= passed;
    if (step.seconds <= 1e-9) steps_.pop_front();
    return false;
  }
  events.push_back(step.event);
  steps_.pop_front();
  // A press and its release arrive in one read, as they do from a real terminal.
  if (events.back().kind == InputEvent::Kind::kMouse && events.back().buttons != 0 && !steps_.empty() &&
      steps_.front().seconds == 0 && steps_.front().event.kind == InputEvent::Kind::kMouse &&
      steps_.front().event.buttons == 0) {
    events.push_back(steps_.front().event);
    steps_.pop_front();
  }
  clock_.Advance(std::min(stepSeconds, maxSeconds));
  return true;
}

VirtualMachine MakeVirtualMachine(const std::string& workDir, DriveMap drives, const std::string& programDir) {
  if (!drives.roots.count('C')) drives.roots['C'] = workDir;
  auto clock = std::make_unique<VirtualClock>();
  auto terminal = std::make_unique<VirtualTerminal>(*clock);
  auto speaker = std::make_unique<RecordingSpeaker>();
  auto shell = std::make_unique<RecordingCommandProcessor>();
  auto files = std::make_unique<DosFiles>(std::move(drives));
  files->ChangeDir(workDir);
  VirtualMachine vm;
  vm.terminal = terminal.get();
  vm.clock = clock.get();
  vm.speaker = speaker.get();
  vm.shell = shell.get();
  vm.platform = std::make_unique<Platform>(std::move(terminal), std::move(clock), std::move(speaker),
                                           std::move(shell), std::move(files));
  vm.platform->mouse.present = true;
  const auto withSlash = [](const std::string& dir) { return dir.empty() || dir.back() == '/' ? dir : dir + "/"; };
  vm.platform->homeDir = withSlash(workDir);
  vm.platform->programDir = withSlash(programDir.empty() ? workDir : programDir);
  return vm;
}

std::string RowText(const VideoMemory& video, int row, int col, int length) {
  std::string out;
  for (int c = col; c < col + length && VideoMemory::Inside(row, c); ++c) out += static_cast<char>(video.at(row, c).ch);
  return out;
}

}  // namespace platform
