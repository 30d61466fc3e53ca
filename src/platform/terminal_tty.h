// The real terminal: this process's controlling terminal on stdin/stdout, in raw mode on the
// alternate screen, with mouse reports and (where the terminal has it) the kitty keyboard
// protocol. Whatever way the program ends, the terminal is given back as it was.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/terminal.h"
#include "platform/terminal_keys.h"
#include "platform/terminal_render.h"

namespace platform {

class TtyTerminal final : public Terminal {
 public:
  // Takes over the terminal; throws std::runtime_error when stdin or stdout is not one.
  TtyTerminal();
  ~TtyTerminal() override;
  TtyTerminal(const TtyTerminal&) = delete;
  TtyTerminal& operator=(const TtyTerminal&) = delete;

  void Render(const VideoMemory& video, const MouseState& mouse) override;
  bool Wait(double maxSeconds, bool wantInput, std::vector<InputEvent>& events) override;
  void Suspend() override;
  void Resume() override;
  void Say(std::string_view text) override;
  void SayOnClearedScreen(std::string_view text) override;
  void AwaitKey() override;
  bool HasColour() const override { return renderer_.caps().colour; }
  bool HasMouse() const override { return mouse_; }
  bool ReportsAlt() const override { return kitty_ || linuxConsole_; }
  bool TooSmall() const override { return renderer_.TooSmall(); }
  void Size(int& cols, int& rows) const override;
  void Repaint() override;

 private:
  void Enter();
  void Leave();
  void SetTakeoverSequences();
  void TakeKittyAnswer();
  void UpdateSize();
  void HungUp();
  void Redraw();
  void ReadInput(double now, std::vector<InputEvent>& events);
  void PollConsoleAlt(std::vector<InputEvent>& events);
  void Send(const std::string& bytes);
  void Watch(int slot, int fd, bool want);
  void TakeFileChanges(std::vector<InputEvent>& events);

  ScreenRenderer renderer_;
  std::string enterScreen_, leaveScreen_;  // from terminfo: the screen taken and given back
  KeyDecoder decoder_;
  VideoMemory video_;  // the last frame asked for, for blink and resize redraws
  MouseState lastMouse_;
  bool mouse_ = false;
  bool kitty_ = false;
  bool linuxConsole_ = false;
  bool consoleAlt_ = false;
  bool inputClosed_ = false;
  bool suspended_ = false;
  bool blinkHidden_ = false;
  // The wait's descriptors, set up once: the terminal, the wake-up pipe, the termination
  // signal's pipe, the watched files; each slot holds the descriptor registered there, -1 none.
  static constexpr int kWaitSlots = 4;
  int epoll_ = -1;
  int watched_[kWaitSlots] = {-1, -1, -1, -1};
};

}  // namespace platform
