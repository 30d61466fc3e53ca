// The process's own figures for monitoring systems, read from /proc.
#pragma once

namespace platform {

struct ProcessFigures {
  double cpuSeconds = 0;  // user and system
  double residentBytes = 0;
  double virtualBytes = 0;
  double startTime = 0;  // seconds since the epoch
  double openFds = 0;
  double maxFds = 0;
};

// False when /proc could not be read (the figures are then 0).
bool ReadProcessFigures(ProcessFigures& out);

}  // namespace platform
