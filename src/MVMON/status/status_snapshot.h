// One reading of the BBS's state for scripts and other readers: the system record and every
// node record of NODEINFO.DAT, read under the same record locks as the console's refresh
// and made into the node model by the same rules (hung, paging the sysop, the lists), but
// only read: no flag is set, no caller logged off, nothing written. The JSON document, the
// text table and the change events are all made from a Snapshot.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "MVFILE/change_rules.h"
#include "MVFILE/node_record.h"
#include "MVFILE/node_state.h"
#include "MVINIT/settings.h"
#include "MVMON/status/reader_host.h"
#include "platform/clock.h"

namespace platform {
class DosFiles;
}

namespace mvmon {

// The node model's types, as the readers name them.
using mvfile::NodeState;
using mvfile::RecordState;

struct Snapshot {
  platform::Now taken;
  long utcOffset = 0;  // seconds east of UTC at that time
  RecordState systemState = RecordState::kOk;
  mvfile::SystemRecord system;
  std::vector<NodeState> nodes;  // nodes 1..MAXNODE in order
  bool complete = true;          // false when the deadline ended the reading early
  double seconds = 0;            // how long the reading took
};

// What a reader keeps of its last whole reading: a reading of a file proven unchanged since
// reads no record, and judges the ones kept on its own clock.
struct ReadingMemory {
  std::optional<mvfile::WholeRead> whole;
  mvfile::RecordBytes system{};
  std::vector<mvfile::RecordBytes> nodes;
  std::vector<RecordState> states;
  std::uint64_t readings = 0, proven = 0;
};

struct SnapshotLimits {
  double lockWait = 0.05;  // per record
  double deadline = 3.0;   // for the whole snapshot; the nodes not read by then are unreadable
};

// Reads NODEINFO.DAT (settings.nodeInfoPath) read-only. Returns 0, or the DOS error of the
// open when the file cannot be opened (nothing else fails the whole snapshot).
// With memory (and the host's changes), a file proven unchanged since the reading kept there
// is not read again.
int TakeSnapshot(const ReaderHost& host, const mvinit::Settings& settings, Snapshot& out,
                 SnapshotLimits limits = {}, ReadingMemory* memory = nullptr);

// Seconds east of UTC of a local date and time (the machine's time zone).
long LocalUtcOffset(const platform::Date& date, double seconds);

// "yyyy-mm-ddThh:mm:ss+hh:mm" of a local date and time; a time of 86400 is the next day's
// midnight.
std::string IsoLocalTime(const platform::Date& date, double seconds);
// The same for a stored stamp; empty when its date or time is out of range.
std::string IsoStamp(const mvfile::Stamp& stamp);

}  // namespace mvmon
