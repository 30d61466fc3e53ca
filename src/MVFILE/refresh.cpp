// One refresh pass over NODEINFO.DAT.
#include "MVFILE/refresh.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstring>

#include "MVFILE/alarms.h"
#include "MVFILE/change_rules.h"
#include "MVFILE/node_model.h"
#include "MVFILE/node_record.h"
#include "MVFILE/node_texts.h"
#include "MVFILE/shared_io.h"
#include "common/dates.h"
#include "common/files.h"
#include "common/format.h"
#include "console/console.h"
#include "console/monitor_log.h"

namespace mvfile {
namespace {

struct StatsField {
  std::string SystemStats::*text;
  std::size_t width;
  const char* mask;
};

constexpr StatsField kTotalFields[] = {{&SystemStats::sysCounter1, 11, "#########,"},
                                       {&SystemStats::sysCounter2, 9, "#######,"},
                                       {&SystemStats::sysCounter3, 9, "#######,"},
                                       {&SystemStats::sysCounter4, 9, "#######,"}};
constexpr StatsField kPeriodFields[] = {{&SystemStats::sysCounter5, 7, "######,"},
                                        {&SystemStats::sysCounter6, 7, "######,"},
                                        {&SystemStats::sysCounter7, 7, "######,"},
                                        {&SystemStats::sysCounter8, 7, "######,"}};

void FillStats(SystemStats& stats, ConstRecordSpan record) {
  const SystemRecord sys = DecodeSystemRecord(record);
  for (std::size_t i = 0; i < 4; ++i) {
    const StatsField& total = kTotalFields[i];
    common::FormatMaskInto(stats.*total.text, sys.totalCount[i], total.mask);
    PadNumber(stats.*total.text, total.width);
    const StatsField& period = kPeriodFields[i];
    common::FormatMaskInto(stats.*period.text, sys.periodCount[i], period.mask);
    PadNumber(stats.*period.text, period.width);
  }
  stats.sysDate = StampDateText(sys.periodResetStamp.day);
  stats.sysTime = StampTimeText(sys.periodResetStamp.seconds);
}

// Flag f's bit in NodeFlagBits, 0 for entry 0 (no flag).
constexpr std::array<std::uint32_t, kNodeFlagCount + 1> kFlagMasks = [] {
  std::array<std::uint32_t, kNodeFlagCount + 1> masks{};
  for (int f = 1; f <= kNodeFlagCount; ++f) masks[static_cast<std::size_t>(f)] = 1u << (f - 1);
  return masks;
}();

// The node's flags as the record holds them, every entry in one loop the compiler does four
// at a time; entry 0 stays 0.
void SetFlags(NodeEntry& node, ConstRecordSpan record) {
  static_assert(std::tuple_size_v<decltype(node.flag)> == kFlagMasks.size());
  const std::uint32_t bits = NodeFlagBits(record);
  for (std::size_t f = 0; f < kFlagMasks.size(); ++f) node.flag[f] = (bits & kFlagMasks[f]) != 0 ? -1 : 0;
}

// Node n read whole: its model, its texts, its alarms. The texts of a record read as it was
// last pass are those it made then: only a changed record is decoded.
void HandleNode(console::Console& con, int n, ConstRecordSpan record, DateTexts& dates,
                std::vector<RaisedAlarm>& raised) {
  using namespace node_offset;
  NodeEntry& node = con.nodes[n];
  NodeState& model = node.model;
  const bool sameRecord = node.textsFrom && std::equal(record.begin(), record.end(), node.textsFrom->begin());
  model.number = n;
  model.state = RecordState::kOk;
  if (!sameRecord) TakeRecord(model, record);
  JudgeNode(model, con.settings, con.pf.clock().Read());

  node.statusCode = model.status;
  node.chatCode = record[kChatCode];
  node.activityCode = record[kActivityCode];
  node.extraCode = record[kExtraCode];
  SetFlags(node, record);
  if (model.chatWith >= 1 && model.chatWith < n) {
    NodeEntry& partner = con.nodes[model.chatWith];
    MirrorChat(model, partner.model);
    SetShownTexts(partner, partner.model);
  }
  if (!sameRecord) {
    SetRecordTexts(node, model, dates);
    node.textsFrom.emplace();
    std::copy(record.begin(), record.end(), node.textsFrom->begin());
  }
  SetShownTexts(node, model);

  node.hungFlag = model.hung ? -1 : 0;
  if (model.hung && con.state.HungAlarmState == console::HungAlarm::kQuiet)
    con.state.HungAlarmState = console::HungAlarm::kRaised;
  // The console's mark of a bad caller is its request to log the caller off (which the node
  // control carries out); a node it is bringing down already keeps its bad caller waiting.
  node.badCallerMark = node.DownRequest == kBadCallerLoggedOff ? -1 : 0;
  const bool held = node.DownRequest != kNoRequest && node.DownRequest != kBadCallerLoggedOff;
  const AlarmSet alarms = RaiseAlarms(model, node, con.settings, held);
  if (alarms.Has(AlarmKind::kBadCaller)) node.DownRequest = kBadCallerLoggedOff;
  if (!model.badCaller && node.DownRequest == kBadCallerLoggedOff) node.DownRequest = kNoRequest;
  ReportAlarms(con, n, alarms, raised);
}

// Ends the pass however it ends: the mark cleared, the indicator blanked (or left saying
// why the picture is not live), the handle closed.
struct PassEnd {
  console::Console& con;
  int handle = -1;
  ~PassEnd() {
    con.state.refreshInProgress = false;
    const NodeFileState& file = con.nodes.file;
    if (con.state.SaverActive)
      ;
    else if (file.openError != 0)
      ShowActivity(con, kNoFileWord);
    else if (file.readOnly && file.readOnlyNoted)
      ShowActivity(con, kReadOnlyWord);
    else
      ClearActivity(con);
    if (handle >= 0) con.pf.files().Close(handle);
  }
};

// A node the file holds no whole record for (state: cut short, or past the end): blank
// texts, nothing to raise.
void MarkAbsent(NodeEntry& node, int n, RecordState state) {
  const int downRequest = node.DownRequest;
  node = NodeEntry{};
  node.model.number = n;
  node.model.state = state;
  SetBlankTexts(node);
  node.DownRequest = downRequest;
  node.absent = true;
}

// Read/write as the nodes do; a share that refuses writing is still read, under read locks
// (which exclude every writer as well).
int OpenNodeFile(console::Console& con, const std::string& path, int& handle) {
  platform::DosFiles& files = con.pf.files();
  NodeFileState& file = con.nodes.file;
  int rc = files.Open(path, platform::Access::kReadWrite, platform::Share::kDenyNone, handle);
  if (rc == platform::doserr::kPathFileAccess || rc == platform::doserr::kPermissionDenied) {
    if (files.Open(path, platform::Access::kRead, platform::Share::kDenyNone, handle) == 0) {
      file.readOnly = true;
      return 0;
    }
  }
  if (rc == 0) file.readOnly = file.readOnlyNoted = false;
  if (rc != 0) handle = -1;
  return rc;
}

// The file gone (deleted, its folder unmounted): every row keeps its last values, marked so;
// said in the log when it goes and when it is back.
void NoteOpen(console::Console& con, const std::string& path, int rc) {
  NodeFileState& file = con.nodes.file;
  if (rc != 0) {
    for (int n = 1; n <= con.nodes.MaxNode(); ++n)
      if (!con.nodes[n].absent)
        con.nodes[n].stale = true, con.nodes[n].model.state = RecordState::kUnreadable;
    if (file.openError == 0)
      console::WriteLogLine(con, path + " could not be opened (" + common::DosErrorText(rc) +
                                     "): the nodes show their last values");
  } else if (file.openError != 0) {
    console::WriteLogLine(con, path + " can be read again");
  }
  file.openError = rc;
}

// Records whose lock a pass met refused for the first time: one line for all of them.
void LogLocked(console::Console& con, const std::string& path, const std::vector<int>& nodes, bool system,
               int rc) {
  if (nodes.empty() && !system) return;
  std::string which = system ? "the system record" : "";
  if (!nodes.empty())
    which += (system ? ", node" : "node") + std::string(nodes.size() > 1 ? "s " : " ") +
             common::NumberRanges(nodes);
  console::WriteLogLine(con, path + " could not be read (" + common::DosErrorText(rc) + ") for " + which +
                                 ": shown as last read until it can be read again");
}

int NodeLimit(const console::Console& con) {
  return std::min(con.settings.maxNode, con.nodes.MaxNode());
}

bool EveryEntryDown(const console::Console& con) {
  for (int n = 1; n <= NodeLimit(con); ++n)
    if (!NodeIsDown(con.nodes[n].model)) return false;
  return true;
}

// Whether a write changed a flag that handling the record reads (the page flag, the down
// flags): only then does the record as read raise what the record as written does not.
bool HandlingReads(ConstRecordSpan read, ConstRecordSpan written) {
  for (const int flag : {kFlagPagingSysop, kFlagNextDown, kFlagLogoffCaller})
    if (GetNodeFlag(read, flag) != GetNodeFlag(written, flag)) return true;
  return false;
}

// A pass meets each entry after a second away, mostly out of the caches: the next one is
// fetched while this node's record is read.
void Prefetch(const NodeEntry& node) {
  const char* bytes = reinterpret_cast<const char*>(&node);
  for (std::size_t at = 0; at < sizeof node; at += 64) __builtin_prefetch(bytes + at);
}

// The waits of a pass: a key is answered first, so a key that arrives ends a lock wait and
// the record is tried again next pass.
class PassAccess final : public AccessObserver {
 public:
  PassAccess(console::Console& con, int handle, std::string_view path)
      : con_(con), file_{con.pf.files(), con.pf.clock(), *this, handle, kNodeRecordLength, path} {}
  const RecordFile& file() const { return file_; }
  bool Pause(double seconds) override {
    if (!con_.pf.keys.Empty()) return false;
    con_.pf.WaitInput(seconds);
    return true;
  }
  void NoFileSharing() override { FileSharingMissing(con_); }

 private:
  console::Console& con_;
  RecordFile file_;
};

// What one pass reads through its handle.
struct Pass {
  Pass(console::Console& con, int handle, PassWrites* writes)
      : con(con), handle(handle), access(con, handle, con.settings.nodeInfoPath), writes(writes) {}

  console::Console& con;
  int handle;
  PassAccess access;
  PassWrites* writes;  // the first pass's flags, when the file can be written
  // Each pass waits a little for locked records, in all; a record locked at the last pass
  // too gets a few milliseconds, and one locked pass after pass a round of tries, so a
  // record locked for good costs nothing.
  double waitLeft = kRefreshLockWait;
  std::vector<int> newlyLocked;
  bool systemNewlyLocked = false;
  int lockError = 0;
  bool wrote = false;
  std::int64_t size = 0;  // of the file when the pass opened it
  PassReport report;
  DateTexts dates;
  RecordBytes record = BlankRecord();   // as read
  RecordBytes written = BlankRecord();  // as written, when the pass changed it

  // 0 with the record read whole, kShortRead when the file ends inside it (no record), or
  // the error of the lock or the read (nothing read).
  int Read(RecordBytes& into, std::int32_t recno, int refusedPasses) {
    const double allowance = refusedPasses == 0             ? waitLeft
                             : refusedPasses < kStuckPasses ? std::min(waitLeft, kStaleRecordWait)
                                                            : 0;
    const ReadResult r =
        ReadRecord(access.file(), recno, into, {allowance, kRefreshLockTries, kRefreshLockPause});
    waitLeft = std::max(0.0, waitLeft - r.waited);
    if (r.error != 0) return r.error;
    return r.got == into.size() ? 0 : platform::doserr::kShortRead;
  }

  void SystemRecord() {
    NodeFileState& file = con.nodes.file;
    const int rc = Read(record, 1, file.systemRefusedPasses);
    // The texts change only with the record's bytes.
    if (rc == 0 && file.systemRecord != record) FillStats(con.stats, file.systemRecord.emplace(record));
    systemNewlyLocked = rc != 0 && file.systemRefusedPasses == 0;
    if (systemNewlyLocked) lockError = rc;
    file.systemRefusedPasses = rc != 0 ? file.systemRefusedPasses + 1 : 0;
  }

  // Node n's record into record; with writes, changed and written under the same lock
  // (changed says whether it was, written holds it then).
  int Fetch(int n, bool& changed) {
    changed = false;
    if (n > con.nodes.file.nodesInFile) return platform::doserr::kShortRead;
    if (!writes) return Read(record, n + 1, con.nodes[n].refusedPasses);
    const auto change = [this](RecordSpan r) {
      PutFlags(r, writes->changes);
      std::copy(r.begin(), r.end(), written.begin());
    };
    bool madeWrite = false;
    const int rc = UpdateRecordOfRun(con, handle, n + 1, change, writes->budget, madeWrite, &record);
    wrote = wrote || madeWrite;
    if (rc != 0 && !madeWrite) return rc;  // not read
    changed = rc == 0 && madeWrite;
    return 0;
  }

  // What the file holds of node n's record when it holds no whole one.
  RecordState AbsentState(int n) const {
    return size > static_cast<std::int64_t>(n) * kNodeRecordLength ? RecordState::kPartial
                                                                   : RecordState::kMissing;
  }

  bool allRead = true;  // every node's record the file holds was read

  void Node(int n, int limit) {
    NodeEntry& node = con.nodes[n];
    if (n < limit) Prefetch(con.nodes[n + 1]);
    bool changed = false;
    const int rc = Fetch(n, changed);
    if (rc == platform::doserr::kShortRead) {
      MarkAbsent(node, n, AbsentState(n));
      return;
    }
    if (rc != 0) {
      // Not granted: the node keeps what the last pass showed.
      allRead = false;
      if (node.refusedPasses == 0) newlyLocked.push_back(n), lockError = rc;
      ++node.refusedPasses;
      node.stale = true;
      node.model.number = n;
      node.model.state = RecordState::kUnreadable;
      return;
    }
    node.stale = node.absent = false;
    node.refusedPasses = 0;
    if (!changed || !HandlingReads(record, written)) {
      HandleNode(con, n, changed ? written : record, dates, report.alarms);
      return;
    }
    // The alarms of the record as the node left it (a page before the first pass cleared
    // its flag), then the node as written.
    HandleNode(con, n, record, dates, report.alarms);
    HandleNode(con, n, written, dates, report.alarms);
  }
};

// Each node in turn, the second's work before the first and again in each new second (a
// long lock wait), so the clock and the tunes go on through a long pass.
template <typename NodeWork>
void EachNode(console::Console& con, NodeWork&& work) {
  const platform::Clock& clock = con.pf.clock();
  double tasksSecond = -1;
  for (int n = 1; n <= NodeLimit(con); ++n) {
    const double now = clock.SecondsSinceMidnight();
    if (!(now >= tasksSecond && now < tasksSecond + 1)) {
      if (con.upCalls.periodicTasks) con.upCalls.periodicTasks();
      tasksSecond = std::floor(now);
    }
    const int limit = NodeLimit(con);  // the periodic work may have changed the table
    if (n > limit) break;
    work(n, limit);
  }
}

// A pass over a file proven unchanged: the records as the last pass read them, judged again
// on the clock (hung, due off), with their alarms.
void JudgeAgain(console::Console& con, PassReport& report) {
  DateTexts dates;
  EachNode(con, [&](int n, int) {
    NodeEntry& node = con.nodes[n];
    if (!node.absent && node.textsFrom) HandleNode(con, n, *node.textsFrom, dates, report.alarms);
  });
}

void NoteSystemDown(console::Console& con, PassReport& report) {
  if (con.state.SystemDownState != console::SystemDown::kNormal && EveryEntryDown(con)) {
    report.systemDown = con.state.SystemDownState != console::SystemDown::kAllDown;
    con.state.SystemDownState = console::SystemDown::kAllDown;
  }
}

}  // namespace

int LastNodeInFile(console::Console& con) {
  std::int64_t size = 0;
  if (con.pf.files().Size(con.settings.nodeInfoPath, size) == 0)
    con.nodes.file.nodesInFile =
        static_cast<int>(std::min<std::int64_t>(size / kNodeRecordLength - 1, INT32_MAX));
  return con.nodes.LastNode();
}

PassReport RefreshNodeInfo(console::Console& con, PassWrites* writes) {
  if (con.state.refreshInProgress) return {{}, false, false};
  if (!con.state.SaverActive) ShowActivity(con, "Refresh");
  con.state.refreshInProgress = true;
  PassEnd end{con};
  const std::string& path = con.settings.nodeInfoPath;
  NodeFileState& file = con.nodes.file;
  const int opened = OpenNodeFile(con, path, end.handle);
  NoteOpen(con, path, opened);
  if (opened != 0) return {{}, false, !writes};
  ++file.passes;
  const OpenedStamp atOpen = StampOpened(con.pf.changes(), con.pf.files(), end.handle);
  if (!writes && ProvenUnchanged(file.lastWholeRead, atOpen, NodeLimit(con))) {
    ++file.provenPasses;
    PassReport report;
    JudgeAgain(con, report);
    NoteSystemDown(con, report);
    return report;
  }
  file.lastWholeRead.reset();
  Pass pass(con, end.handle, file.readOnly ? nullptr : writes);
  // Only whole records are records: the pass ends at the last one (a node file shorter than
  // MAXNODE, or one cut short while a node writes it).
  if (con.pf.files().SizeAtOpen(end.handle, pass.size) != 0) pass.size = 0;
  file.nodesInFile = static_cast<int>(std::min<std::int64_t>(pass.size / kNodeRecordLength - 1, INT32_MAX));

  if (NodeLimit(con) >= 1) Prefetch(con.nodes[1]);
  if (file.nodesInFile >= 0) pass.SystemRecord();
  EachNode(con, [&pass](int n, int limit) { pass.Node(n, limit); });
  // A read's sync is not needed; the writes reach the disk once, for a crash of this machine
  // (a node reading under its lock sees them without it).
  if (pass.wrote) CommitHandle(con, end.handle);
  LogLocked(con, path, pass.newlyLocked, pass.systemNewlyLocked, pass.lockError);
  PassReport& report = pass.report;
  NoteSystemDown(con, report);
  if (atOpen.taken && !writes && pass.allRead && file.systemRefusedPasses == 0)
    file.lastWholeRead = WholeRead{atOpen.stamp, atOpen.startNs, NodeLimit(con)};
  report.written = !writes || pass.writes;
  return report;
}

}  // namespace mvfile
