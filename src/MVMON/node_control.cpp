// Node flags and down-request files.
#include "MVMON/node_control.h"

#include <cstdint>

#include "MVFILE/node_record.h"
#include "MVFILE/shared_io.h"
#include "common/dates.h"
#include "console/console.h"

namespace mvmon {

void SetNodeFlag(console::Console& con, int flag, int value, int node, mvfile::UpdateBudget* budget) {
  if (flag < 1 || flag > mvfile::kNodeFlagCount || node < 1 || node > con.nodes.MaxNode()) return;
  con.nodes[node].flag[static_cast<std::size_t>(flag)] = value;
  mvfile::UpdateNodeRecord(
      con, node + 1, [&](mvfile::RecordSpan record) { mvfile::PutNodeFlag(record, flag, value != 0); },
      budget);
}

std::vector<FlagChange> ToggleChanges(const mvinit::Toggles& toggles) {
  const int settings[] = {toggles.printer, toggles.page, toggles.bell, toggles.keyboard};
  std::vector<FlagChange> changes;
  for (int i = 0; i < 4; ++i) {
    if (settings[i] == mvinit::kToggleLeave) continue;
    changes.push_back({2 + i, settings[i] == mvinit::kToggleOn ? -1 : 0});
  }
  return changes;
}

void SetFlagsOnEveryNode(console::Console& con, const std::vector<FlagChange>& changes,
                         mvfile::UpdateBudget& budget) {
  const int last = con.nodes.MaxNode();
  if (changes.empty() || last < 1) return;
  for (int n = 1; n <= last; ++n)
    for (const FlagChange& c : changes) con.nodes[n].flag[static_cast<std::size_t>(c.flag)] = c.value;
  mvfile::UpdateNodeRecords(
      con, 2, last + 1,
      [&](std::int32_t, mvfile::RecordSpan record) {
        for (const FlagChange& c : changes) mvfile::PutNodeFlag(record, c.flag, c.value != 0);
      },
      budget);
}

void LogOffCaller(console::Console& con, int node) {
  if (node < 1 || node > con.nodes.MaxNode()) return;
  SetNodeFlag(con, mvfile::kFlagLogoffCaller, -1, node);
  con.nodes[node].DownRequest = mvfile::kLogoffNow;
}

void ResetTotalCalls(console::Console& con, int node) {
  if (node < 1 || node > con.nodes.MaxNode()) return;
  mvfile::UpdateNodeRecord(con, node + 1, [](mvfile::RecordSpan record) {
    mvfile::PutInt32(record, mvfile::node_offset::kTotalCalls, 0);
  });
}

void ResetSystemStatistics(console::Console& con) {
  const platform::Now now = con.pf.clock().Read();
  const mvfile::Stamp stamp{mvfile::StoredDay(common::DateToDay(common::DateText(now.date))),
                            static_cast<std::int32_t>(now.seconds)};
  mvfile::UpdateNodeRecord(con, 1, [&](mvfile::RecordSpan record) {
    for (std::size_t i = 0; i < 4; ++i)
      mvfile::PutInt16(record, mvfile::system_offset::kPeriodCount1 + 2 * i, 0);
    mvfile::PutStamp(record, mvfile::system_offset::kPeriodResetStamp, stamp);
  });
}

std::string DownFilePath(const console::Console& con, int node) {
  std::string dir = con.settings.bbsDir;
  if (!dir.empty() && dir.back() != '\\' && dir.back() != '/' && dir.back() != ':') dir += '\\';
  return dir + "MVMDN." + std::to_string(node);
}

bool DownFileExists(console::Console& con, int node) {
  return con.pf.files().Exists(DownFilePath(con, node));
}

void CreateDownFile(console::Console& con, int node) {
  platform::DosFiles& files = con.pf.files();
  int handle = -1;
  if (files.Create(DownFilePath(con, node), handle) == 0) files.Close(handle);
}

void MarkReboot(console::Console& con, int node) {
  platform::DosFiles& files = con.pf.files();
  int handle = -1;
  if (files.Open(DownFilePath(con, node), platform::Access::kReadWrite, platform::Share::kDenyNone, handle) !=
      0)
    return;
  const std::uint8_t blank = ' ';
  std::size_t put = 0;
  files.WriteAt(handle, 0, {&blank, 1}, put);
  files.Close(handle);
}

void DeleteDownFile(console::Console& con, int node) {
  platform::DosFiles& files = con.pf.files();
  const std::string path = DownFilePath(con, node);
  if (!files.Exists(path)) return;
  for (int attempt = 0; attempt < kDeleteAttempts; ++attempt)
    if (files.Delete(path) == 0) return;
}

}  // namespace mvmon
