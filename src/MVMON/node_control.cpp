// Node flags and down-request files.
#include "MVMON/node_control.h"

#include <algorithm>
#include <cstdint>

#include "MVFILE/node_model.h"
#include "MVFILE/node_record.h"
#include "MVFILE/refresh.h"
#include "MVFILE/shared_io.h"
#include "common/down_file.h"
#include "common/files.h"
#include "console/console.h"
#include "console/monitor_log.h"

namespace mvmon {
namespace {

// Node numbers start at 1 and index con.nodes directly. The flag and request calls below test this
// first and return 0 for a node out of range, the same value as success.
bool ValidNode(const console::Console& con, int node) {
  return node >= 1 && node <= con.nodes.MaxNode();
}

// Callers run every step first and pass in the stored results, so a failed step does not stop the
// later ones. With 0 and 5 the result is 5; with 5 and 2 it is 5.
int FirstError(int first, int second) {
  return first != 0 ? first : second;
}

// The flag as the table holds it: the entry's and the node model's record.
void SetFlagInTable(mvfile::NodeEntry& entry, int flag, int value) {
  entry.flag[static_cast<std::size_t>(flag)] = value;
  // The entry keeps the number as given, such as -1, while the record holds only on or off.
  entry.model.record.flags[static_cast<std::size_t>(flag)] = value != 0;
}

// Keeps a pending down request asserted in the node's flags while it stands.
void ReassertDownRequest(console::Console& con, int n) {
  mvfile::NodeEntry& node = con.nodes[n];
  // Writes only when the table shows the flag clear, so a standing request costs no record write
  // on a pass that finds its flags still set.
  const auto setWhenClear = [&](int flag) {
    if (!node.flag[static_cast<std::size_t>(flag)]) SetNodeFlag(con, flag, -1, n);
  };
  switch (node.DownRequest) {
    case mvfile::kDownAfterLogoff:
    case mvfile::kLogoffNow:
    case mvfile::kDownAndReboot:
      // The file decides whether the request stands. Once it is gone only the request is dropped;
      // flags 9 and 10 stay as they are.
      if (!DownFileExists(con, n)) {
        node.DownRequest = mvfile::kNoRequest;
        break;
      }
      setWhenClear(mvfile::kFlagNextDown);
      // A node going down after logoff lets its caller finish, so only the other two requests
      // assert the log-off flag.
      if (node.DownRequest != mvfile::kDownAfterLogoff) setWhenClear(mvfile::kFlagLogoffCaller);
      break;
    case mvfile::kBadCallerLoggedOff:
      // Set again on every pass while the bad caller stays on line (hung or paging the sysop
      // too); the pass ends the request once the caller has gone.
      SetNodeFlag(con, mvfile::kFlagLogoffCaller, -1, n);
      break;
    default:
      break;
  }
}

// The bad caller the pass raised, logged off; the request stays the bad caller's.
void LogOffBadCaller(console::Console& con, int n) {
  LogOffCaller(con, n);
  // Must follow LogOffCaller, which sets kLogoffNow. Under that value the next pass would look for
  // a down file, which is not made here, and could drop the request while the caller is still on
  // line.
  con.nodes[n].DownRequest = mvfile::kBadCallerLoggedOff;
  console::WriteLogLine(con, mvfile::BadCallerLogLine(con.nodes[n].model.callerName));
}

}  // namespace

int SetNodeFlag(console::Console& con, int flag, int value, int node, mvfile::UpdateBudget* budget) {
  if (flag < 1 || flag > mvfile::kNodeFlagCount || !ValidNode(con, node)) return 0;
  // The table changes before the write and keeps the new value even when the write fails.
  SetFlagInTable(con.nodes[node], flag, value);
  // Node records start at record 2, so node 1 is written to record 2 and node 4 to record 5.
  return mvfile::UpdateNodeRecord(
      con, node + 1, [&](mvfile::RecordSpan record) { mvfile::PutNodeFlag(record, flag, value != 0); },
      budget);
}

std::vector<FlagChange> ToggleChanges(const mvinit::Toggles& toggles) {
  const FlagChange settings[] = {{mvfile::kFlagPrinterPresent, toggles.printer},
                                 {mvfile::kFlagPageAllowed, toggles.page},
                                 {mvfile::kFlagBellEnable, toggles.bell},
                                 {mvfile::kFlagKeyboardEnable, toggles.keyboard}};
  std::vector<FlagChange> changes;
  for (const FlagChange& s : settings) {
    if (s.value == mvinit::kToggleLeave) continue;
    // Values become the flag form, -1 or 0. Printer on, page left alone, bell and keyboard off
    // give three changes: printer -1, bell 0, keyboard 0.
    changes.push_back({s.flag, s.value == mvinit::kToggleOn ? -1 : 0});
  }
  return changes;
}

void SetFlagsOnEveryNode(console::Console& con, const std::vector<FlagChange>& changes,
                         mvfile::UpdateBudget& budget) {
  const int last = con.nodes.MaxNode();
  if (changes.empty() || last < 1) return;
  for (int n = 1; n <= last; ++n)
    for (const FlagChange& c : changes) SetFlagInTable(con.nodes[n], c.flag, c.value);
  // With 4 nodes this covers records 2 to 5. The record number goes unused because each node gets
  // the same changes.
  mvfile::UpdateNodeRecords(
      con, 2, last + 1, [&](std::int32_t, mvfile::RecordSpan record) { mvfile::PutFlags(record, changes); },
      budget);
}

int LogOffCaller(console::Console& con, int node) {
  if (!ValidNode(con, node)) return 0;
  const int error = SetNodeFlag(con, mvfile::kFlagLogoffCaller, -1, node);
  // Set even when the flag write failed, so a later pass can assert the flag again, provided a
  // down file stands.
  con.nodes[node].DownRequest = mvfile::kLogoffNow;
  return error;
}

int NodeDownAfterLogoff(console::Console& con, int node) {
  if (!ValidNode(con, node)) return 0;
  const int flagged = SetNodeFlag(con, mvfile::kFlagNextDown, -1, node);
  const int created = CreateDownFile(con, node);
  // Recorded whatever the two writes returned. If no down file came of it, the next
  // ReassertDownRequest finds none and ends the request.
  con.nodes[node].DownRequest = mvfile::kDownAfterLogoff;
  return FirstError(flagged, created);
}

int NodeDownNow(console::Console& con, int node) {
  if (!ValidNode(con, node)) return 0;
  const int flagged = SetNodeFlag(con, mvfile::kFlagNextDown, -1, node);
  // Also leaves DownRequest at kLogoffNow, which is why this method sets no request of its own.
  const int loggedOff = LogOffCaller(con, node);
  const int created = CreateDownFile(con, node);
  return FirstError(FirstError(flagged, loggedOff), created);
}

int NodeDownAndReboot(console::Console& con, int node) {
  if (!ValidNode(con, node)) return 0;
  const int down = NodeDownNow(con, node);
  // Has to come after NodeDownNow: MarkReboot opens the file that call creates, and a later
  // CreateDownFile would cut the mark off again.
  const int marked = MarkReboot(con, node);
  // Replaces the kLogoffNow that NodeDownNow left behind.
  con.nodes[node].DownRequest = mvfile::kDownAndReboot;
  return FirstError(down, marked);
}

int NodeUp(console::Console& con, int node) {
  if (!ValidNode(con, node)) return 0;
  const int deleted = DeleteDownFile(con, node);
  const int flagged = SetNodeFlag(con, mvfile::kFlagNextDown, 0, node);
  // Without this reset a down file that could not be deleted would make the next pass set both
  // flags again.
  con.nodes[node].DownRequest = mvfile::kNoRequest;
  const int cleared = SetNodeFlag(con, mvfile::kFlagLogoffCaller, 0, node);
  return FirstError(FirstError(deleted, flagged), cleared);
}

int SetFlagWithDownFile(console::Console& con, int flag, int value, int node) {
  if (!ValidNode(con, node)) return 0;
  int fileError = 0;
  // Only flag 9 has a file. DownRequest is left alone, so a flag set this way is not asserted
  // again by the passes.
  if (flag == mvfile::kFlagNextDown)
    fileError = value != 0 ? CreateDownFile(con, node) : DeleteDownFile(con, node);
  const int flagged = SetNodeFlag(con, flag, value, node);
  return FirstError(fileError, flagged);
}

void CarryOutPass(console::Console& con, const mvfile::PassReport& report) {
  // The configured node count may exceed the table, so the smaller of the two bounds the loop.
  const int last = std::min(con.settings.maxNode, con.nodes.MaxNode());
  const auto raisedBadCaller = [&](int n) {
    return std::any_of(report.alarms.begin(), report.alarms.end(), [n](const mvfile::RaisedAlarm& a) {
      return a.node == n && a.kind == mvfile::AlarmKind::kBadCaller;
    });
  };
  for (int n = 1; n <= last; ++n) {
    mvfile::NodeEntry& node = con.nodes[n];
    // Nothing is written for a node whose record is absent or stale; its pending request simply
    // waits for a later pass.
    if (node.absent || node.stale) continue;
    if (node.model.record.statusCode == mvfile::kStatusUp && node.flag[mvfile::kFlagPagingSysop])
      SetNodeFlag(con, mvfile::kFlagPagingSysop, 0, n);
    // A bad caller raised in this pass goes first, and its request replaces one already pending on
    // the node.
    if (raisedBadCaller(n))
      LogOffBadCaller(con, n);
    else if (node.DownRequest != mvfile::kNoRequest)
      ReassertDownRequest(con, n);
  }
}

std::string DownFilePath(const console::Console& con, int node) {
  const std::string& dir = con.settings.bbsDir;
  // An empty directory or one ending in a colon is used unchanged, since a separator after "C:"
  // would turn the drive's current folder into its root. "C:" and node 3 give C:MVMDN.3.
  return (dir.empty() || dir.back() == ':' ? dir : common::AsDirectory(dir)) + common::DownFileName(node);
}

bool DownFileExists(console::Console& con, int node) {
  // Anything of that name holds the node: the loader starts no BBS over it.
  return con.pf.files().KindOf(DownFilePath(con, node)) != platform::DosFiles::Kind::kNone;
}

int CreateDownFile(console::Console& con, int node) {
  platform::DosFiles& files = con.pf.files();
  int handle = -1;
  // Truncating also removes a reboot mark left in an existing file. The handle is closed only
  // after success.
  const int error = files.CreateOwn(DownFilePath(con, node), platform::DosFiles::Make::kTruncate, handle);
  if (error == 0) files.Close(handle);
  return error;
}

int MarkReboot(console::Console& con, int node) {
  platform::DosFiles& files = con.pf.files();
  int handle = -1;
  // Expects the down file to exist already; an open error is returned before anything is written.
  if (const int error = files.OpenOwn(DownFilePath(con, node), platform::Access::kReadWrite,
                                      platform::Share::kDenyNone, handle))
    return error;
  const std::uint8_t blank = ' ';
  std::size_t put = 0;
  const int error = files.WriteAt(handle, 0, {&blank, 1}, put);
  files.Close(handle);
  return error;
}

int DeleteDownFile(console::Console& con, int node) {
  platform::DosFiles& files = con.pf.files();
  const std::string path = DownFilePath(con, node);
  int error = 0;
  for (int attempt = 0; attempt < kDeleteAttempts; ++attempt) {
    error = files.DeleteOwn(path);
    // A file already gone counts as success, so deleting twice does no harm.
    if (error == 0 || error == platform::doserr::kNotFound) return 0;
    // More attempts cannot delete a folder, so its error is returned at once.
    if (error == platform::doserr::kNotPlainFile) break;  // a folder
  }
  return error;
}

}  // namespace mvmon
