// SIGTERM and SIGINT as a request to stop, for a program that runs without a terminal: the
// two signals are blocked and waited for, so nothing runs in the middle of the work and a
// signal that comes while the program works is taken at its next wait.
#pragma once

#include <memory>

namespace platform {

class StopSignals {
 public:
  StopSignals();
  ~StopSignals();  // restores the signal mask
  StopSignals(const StopSignals&) = delete;
  StopSignals& operator=(const StopSignals&) = delete;

  // Waits up to seconds; true once a stop signal has arrived.
  bool Wait(double seconds);
  int Signal() const { return signal_; }  // the one that arrived, 0 while none

 private:
  int signal_ = 0;
  struct Mask;
  std::unique_ptr<Mask> old_;
};

}  // namespace platform
