// When the console and the readers read NODEINFO.DAT for a change of it, and the proof that it
// has not changed since a reading that read every record whole, so that a pass needs no lock
// and no read: the file's stamp (inode, size, modification and change times) as it was then,
// and those times older than that reading's start by more than the file system's granularity,
// so that a write in the same tick as the reading (which leaves the times as they were) is
// never taken for no change. Only on a file system whose times are exact; a network share's
// are the server's. The console's refresh and the headless readers prove it the same way.
#pragma once

#include <cstdint>
#include <optional>

#include "MVFILE/node_table.h"
#include "platform/file_changes.h"
#include "platform/files.h"

namespace mvfile {

// A change is read after a short settle, so a record a node writes in two pieces is read
// once, and at most 20 times a second however often the nodes write.
inline constexpr double kChangeSettle = 0.004;  // seconds from a change to its reading
inline constexpr double kChangePassGap = 0.05;  // seconds between two such readings

// The file as a reading opens it.
struct OpenedStamp {
  bool taken = false;
  std::int64_t startNs = 0;
  platform::FileStamp stamp;
  platform::FileTimes times;
};

OpenedStamp StampOpened(platform::FileChanges& changes, platform::DosFiles& files, int handle);

bool ProvenUnchanged(const std::optional<WholeRead>& last, const OpenedStamp& now, int nodes);

}  // namespace mvfile
