// A terminal that shows nothing and delivers no input: the waits only let time pass (and
// end early on a termination signal). For a loader started without a screen.
#pragma once

#include "platform/terminal.h"

namespace platform {

class ScreenlessTerminal final : public Terminal {
 public:
  void Render(const VideoMemory&, const MouseState&) override {}
  bool Wait(double maxSeconds, bool wantInput, std::vector<InputEvent>& events) override;
  void Suspend() override {}
  void Resume() override {}
  bool HasColour() const override { return false; }
  bool HasMouse() const override { return false; }
  bool ReportsAlt() const override { return false; }
};

}  // namespace platform
