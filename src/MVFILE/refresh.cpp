// One refresh pass over NODEINFO.DAT.
#include "MVFILE/refresh.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <unordered_map>

#include "MVFILE/alarms.h"
#include "MVFILE/node_record.h"
#include "MVFILE/shared_io.h"
#include "MVMON/node_control.h"
#include "common/dates.h"
#include "common/files.h"
#include "common/format.h"
#include "console/console.h"
#include "console/monitor_log.h"

namespace mvfile {
namespace {

constexpr const char* kWaitingText = "Waiting For Calls...";
constexpr const char* kLocalSpeed = "Local";
constexpr const char* kCallsMask = "#######,";
constexpr int kLastStoredDay = 32767;  // after the offset; beyond it the date shows blank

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

// The field takes text cut or blank-padded to width, in the storage it already has.
void SetText(std::string& field, std::string_view text, std::size_t width) {
  field.assign(text.substr(0, std::min(text.size(), width)));
  field.resize(width, ' ');
}

std::string WithoutFirstAt(std::string text) {
  if (const auto at = text.find('@'); at != std::string::npos) text.erase(at, 1);
  return text;
}

int LeadingNumber(std::string_view text) {
  const auto start = text.find_first_not_of(' ');
  if (start == std::string_view::npos) return 0;
  int value = 0;
  std::from_chars(text.data() + start, text.data() + text.size(), value);
  return value;
}

void FillStats(SystemStats& stats, ConstRecordSpan record) {
  const SystemRecord sys = DecodeSystemRecord(record);
  for (std::size_t i = 0; i < 4; ++i) {
    const StatsField& total = kTotalFields[i];
    stats.*total.text = common::Pad(common::FormatMask(sys.totalCount[i], total.mask), total.width);
    const StatsField& period = kPeriodFields[i];
    stats.*period.text = common::Pad(common::FormatMask(sys.periodCount[i], period.mask), period.width);
  }
  stats.sysDate = StampDateText(sys.periodResetStamp.day);
  stats.sysTime = StampTimeText(sys.periodResetStamp.seconds);
}

// Date texts of one pass: most stamps of a board fall on a few days.
class DateTexts {
 public:
  const std::string& Of(int storedDay) {
    auto it = texts_.find(storedDay);
    if (it == texts_.end()) it = texts_.emplace(storedDay, StampDateText(storedDay)).first;
    return it->second;
  }

 private:
  std::unordered_map<int, std::string> texts_;
};

// Keeps a pending down request asserted in the node's flags while it stands.
void ReassertDownRequest(console::Console& con, int n) {
  NodeEntry& node = con.nodes[n];
  const auto setWhenClear = [&](int flag) {
    if (!node.flag[static_cast<std::size_t>(flag)]) mvmon::SetNodeFlag(con, flag, -1, n);
  };
  switch (node.DownRequest) {
    case kDownAfterLogoff:
    case kLogoffNow:
    case kDownAndReboot:
      if (!mvmon::DownFileExists(con, n)) {
        node.DownRequest = kNoRequest;
        break;
      }
      setWhenClear(kFlagNextDown);
      if (node.DownRequest != kDownAfterLogoff) setWhenClear(kFlagLogoffCaller);
      break;
    case kBadCallerLoggedOff:
      // A caller still on line, hung or paging the sysop is still there to be logged off.
      if (node.statusCode == kStatusLoggedOn || node.statusCode == kStatusHung ||
          node.statusCode == kStatusPagingSysop)
        mvmon::SetNodeFlag(con, kFlagLogoffCaller, -1, n);
      else
        node.DownRequest = kNoRequest;
      break;
    default:
      break;
  }
}

void HandleNode(console::Console& con, int n, int limit, ConstRecordSpan record, DateTexts& dates, int& sum) {
  const NodeRecord r = DecodeNodeRecord(record);
  NodeEntry& node = con.nodes[n];
  std::string secLevel = WithoutFirstAt(r.secLevel);
  std::string callerName = WithoutFirstAt(r.callerName);
  std::string callerExtra = WithoutFirstAt(r.callerExtra);
  const std::string activityDesc = WithoutFirstAt(r.activityDesc);
  if (con.state.SystemDownState != console::SystemDown::kNormal) sum += r.statusCode;

  node.statusCode = r.statusCode;
  SetText(node.statusText, StatusText(r.statusCode), 4);
  node.chatCode = r.chatCode;
  node.activityCode = r.activityCode;
  node.extraCode = r.extraCode;
  std::string chatText = ChatText(r.chatCode);
  std::string activityText = ActivityText(r.activityCode);
  const std::string extraText = ExtraText(r.extraCode);
  for (int f = 1; f <= kNodeFlagCount; ++f)
    node.flag[static_cast<std::size_t>(f)] = r.flags[static_cast<std::size_t>(f)] ? -1 : 0;
  std::string speedText = std::to_string(r.speed);
  node.date1 = dates.Of(r.stamp1.day);
  node.time1 = StampTimeText(r.stamp1.seconds);
  node.date2 = dates.Of(r.stamp2.day);
  node.time2 = StampTimeText(r.stamp2.seconds);
  node.date3 = dates.Of(r.dueOffStamp.day);
  node.time3 = StampTimeText(r.dueOffStamp.seconds);

  const int partner = r.chatWith & 0xFF;
  SetText(node.chatWith, std::to_string(partner), 3);
  // Show the chat on the partner too when the partner, read earlier, records none.
  if (partner != 0 && partner <= limit && LeadingNumber(con.nodes[partner].chatWith) == 0)
    SetText(con.nodes[partner].chatWith, std::to_string(n), 3);

  if (r.statusCode == kStatusLoggedOn) {
    if (r.speed == 0) speedText = kLocalSpeed;
    CheckHung(con, n, callerName);
    CheckPage(con, n, callerName);
  } else {
    if (r.statusCode == kStatusUp) {
      callerName = kWaitingText;
      if (node.flag[kFlagPagingSysop]) mvmon::SetNodeFlag(con, kFlagPagingSysop, 0, n);
    } else {
      callerName.clear();
    }
    node.vipMark = node.pageMark = node.secTrapMark = 0;
    node.hungFlag = node.hungLogged = 0;  // no caller, so not hung
    secLevel.clear();
    chatText.clear();
    activityText.clear();
    callerExtra.clear();
    speedText.clear();
  }

  SetText(node.secLevel, secLevel, 10);
  SetText(node.chatText, chatText, 4);
  SetText(node.activityText, activityText, 5);
  SetText(node.extraText, extraText, 5);
  SetText(node.callerName, callerName, 25);
  SetText(node.callerExtra, callerExtra, 25);
  SetText(node.speedText, speedText, 5);
  SetText(node.activityDesc, activityDesc, 50);
  SetText(node.number1, std::to_string(r.detailNumber), 4);
  SetText(node.number2, common::FormatMask(r.totalCalls, kCallsMask), 9);

  CheckVip(con, n, callerName);
  CheckBadCaller(con, n, callerName);
  CheckSecurityTrap(con, n, callerName);
  if (node.DownRequest != kNoRequest) ReassertDownRequest(con, n);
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

// A node the file holds no whole record for: blank texts, nothing to raise.
void MarkAbsent(NodeEntry& node) {
  const int downRequest = node.DownRequest;
  node = NodeEntry{};
  const std::pair<std::string*, std::size_t> texts[] = {
      {&node.secLevel, 10},    {&node.statusText, 4},    {&node.chatText, 4},     {&node.extraText, 5},
      {&node.activityText, 5}, {&node.callerName, 25},   {&node.callerExtra, 25}, {&node.speedText, 5},
      {&node.chatWith, 3},     {&node.activityDesc, 50}, {&node.date1, 10},       {&node.date2, 10},
      {&node.date3, 10},       {&node.time1, 5},         {&node.time2, 5},        {&node.time3, 5},
      {&node.number1, 4},      {&node.number2, 9}};
  for (const auto& [text, width] : texts) SetText(*text, "", width);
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
      if (!con.nodes[n].absent) con.nodes[n].stale = true;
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
                                 ": shown as last read until it can be");
}

int NodeLimit(const console::Console& con) {
  return std::min(con.settings.maxNode, con.nodes.MaxNode());
}

}  // namespace

std::string StampDateText(int storedDay) {
  const int day = ConsoleDay(storedDay);
  return day > kLastStoredDay ? std::string(10, ' ') : common::DayToDate(day);
}

std::string StampTimeText(std::int32_t seconds) {
  if (seconds < 0 || seconds > kSecondsPerDay) return "INVLD";
  const int hours = seconds / 3600, minutes = seconds / 60 % 60;  // 86400 is "24:00"
  return {static_cast<char>('0' + hours / 10), static_cast<char>('0' + hours % 10), ':',
          static_cast<char>('0' + minutes / 10), static_cast<char>('0' + minutes % 10)};
}

int LastNodeInFile(console::Console& con) {
  std::int64_t size = 0;
  if (con.pf.files().Size(con.settings.nodeInfoPath, size) == 0)
    con.nodes.file.nodesInFile =
        static_cast<int>(std::min<std::int64_t>(size / kNodeRecordLength - 1, INT32_MAX));
  return con.nodes.LastNode();
}

void RefreshNodeInfo(console::Console& con) {
  if (con.state.refreshInProgress) return;
  if (!con.state.SaverActive) ShowActivity(con, "Refresh");
  con.state.refreshInProgress = true;
  PassEnd end{con};
  const std::string& path = con.settings.nodeInfoPath;
  NodeFileState& file = con.nodes.file;
  const int opened = OpenNodeFile(con, path, end.handle);
  NoteOpen(con, path, opened);
  if (opened != 0) return;
  // Only whole records are records: the pass ends at the last one (a node file shorter than
  // MAXNODE, or one cut short while a node writes it).
  std::int64_t size = 0;
  if (con.pf.files().SizeOf(end.handle, size) != 0) size = 0;
  file.nodesInFile = static_cast<int>(std::min<std::int64_t>(size / kNodeRecordLength - 1, INT32_MAX));

  // Each pass waits a little for locked records, in all; a record locked at the last pass
  // too gets a few milliseconds, and one locked pass after pass a round of tries, so a
  // record locked for good costs nothing.
  double waitLeft = kRefreshLockWait;
  const auto read = [&](RecordBytes& record, std::int32_t recno, int refusedPasses) {
    double allowance = refusedPasses == 0             ? waitLeft
                       : refusedPasses < kStuckPasses ? std::min(waitLeft, kStaleRecordWait)
                                                      : 0;
    const double before = allowance;
    const int rc = ReadRecordForRefresh(con, end.handle, record, recno, allowance);
    waitLeft -= before - allowance;
    return rc;
  };
  std::vector<int> newlyLocked;
  bool systemNewlyLocked = false;
  int lockError = 0;
  RecordBytes record = BlankRecord();
  if (file.nodesInFile >= 0) {
    const int rc = read(record, 1, file.systemRefusedPasses);
    if (rc == 0) FillStats(con.stats, record);
    systemNewlyLocked = rc != 0 && file.systemRefusedPasses == 0;
    if (systemNewlyLocked) lockError = rc;
    file.systemRefusedPasses = rc != 0 ? file.systemRefusedPasses + 1 : 0;
  }

  int sum = 0;
  DateTexts dates;
  for (int n = 1; n <= NodeLimit(con); ++n) {
    if (con.upCalls.periodicTasks) con.upCalls.periodicTasks();
    const int limit = NodeLimit(con);  // the periodic work may have changed the table
    if (n > limit) break;
    NodeEntry& node = con.nodes[n];
    const int rc =
        n <= file.nodesInFile ? read(record, n + 1, node.refusedPasses) : platform::doserr::kShortRead;
    if (rc == platform::doserr::kShortRead) {
      MarkAbsent(node);
      continue;
    }
    if (rc != 0) {
      // Not granted: the node keeps what the last pass showed.
      if (node.refusedPasses == 0) newlyLocked.push_back(n), lockError = rc;
      ++node.refusedPasses;
      node.stale = true;
      if (con.state.SystemDownState != console::SystemDown::kNormal) sum += node.statusCode;
      continue;
    }
    node.stale = node.absent = false;
    node.refusedPasses = 0;
    HandleNode(con, n, limit, record, dates, sum);
  }
  LogLocked(con, path, newlyLocked, systemNewlyLocked, lockError);
  if (sum == 0 && con.state.SystemDownState != console::SystemDown::kNormal) {
    if (con.state.SystemDownState != console::SystemDown::kAllDown && con.upCalls.alarmRaised)
      con.upCalls.alarmRaised({"systemdown", 0, "", "Every node is down"});
    con.state.SystemDownState = console::SystemDown::kAllDown;
  }
}

}  // namespace mvfile
