/*
 * Stamps a file as a reading opens it and compares that stamp with the last whole reading's, to
 * tell whether the contents can still be relied on.
 */
#include "MVFILE/change_rules.h"

#include <algorithm>

namespace mvfile {

OpenedStamp StampOpened(platform::FileChanges& changes, platform::DosFiles& files, int handle) {
  OpenedStamp o;
  o.startNs = changes.NowNs();  // before the stamp: a write after this has later times
  o.taken = changes.StampOf(files, handle, o.stamp, o.times) == 0;
  return o;
}

bool ProvenUnchanged(const std::optional<WholeRead>& last, const OpenedStamp& now, int nodes) {
  if (!now.taken || !now.times.exact || !last) return false;
  const std::int64_t latest = std::max(last->stamp.modifiedNs, last->stamp.changedNs);
  // Strictly greater: with a granularity of 10 ns, a reading begun 10 ns after the last change
  // proves nothing, one begun 11 ns after it does.
  return now.stamp == last->stamp && last->nodes == nodes && last->startNs - latest > now.times.granularityNs;
}

}  // namespace mvfile
