// /metrics: a reading in the Prometheus text format, for monitoring systems to scrape.
#pragma once

#include <array>
#include <cstdint>
#include <iterator>
#include <string>

#include "MVINIT/settings.h"
#include "MVMON/status/status_snapshot.h"
#include "platform/process_figures.h"

namespace mvmon {

// What the readings so far add up to.
struct PassFigures {
  std::uint64_t passes = 0;
  double seconds = 0;  // all the passes' durations
  std::uint64_t unreadableRecords = 0;
};

// The alarms standing in a reading, by kind (in the order of kAlarmKinds).
using AlarmCounts = std::array<int, std::size(mvfile::kAlarmKinds)>;
AlarmCounts CountAlarms(const Snapshot& snapshot, const mvinit::Settings& settings);

// Counts the reading into the figures.
void CountPass(const Snapshot& snapshot, PassFigures& figures);

// The text of a reading: nodes by status, callers on line, the system's totals and period
// counters, the standing alarms by kind, the passes and their duration, unreadable records;
// the process's own figures when there are any.
std::string MetricsText(const Snapshot& snapshot, const AlarmCounts& alarms, const PassFigures& passes,
                        const platform::ProcessFigures* process);

}  // namespace mvmon
