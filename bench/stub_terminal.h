// The parts of a terminal a benchmark has no use for: a colour screen without a mouse or
// Alt reports, and nothing to do when another program takes it over and gives it back.
#pragma once

#include "platform/terminal.h"

namespace bench {

class StubTerminal : public platform::Terminal {
 public:
  void Suspend() override {}
  void Resume() override {}
  bool HasColour() const override { return true; }
  bool HasMouse() const override { return false; }
  bool ReportsAlt() const override { return false; }
};

}  // namespace bench
