/*
 * Turns raw node records into the state shown for each node and decides which alarms that state
 * raises. TakeRecord decodes the bytes and must come first, since JudgeNode works from the record,
 * texts and due-off values it leaves; JudgeNode can then run again on its own when the clock or
 * the settings change. RaiseAlarms takes the conditions JudgeNode found, by way of StandingAlarms,
 * and checks them against marks its caller keeps, so a lasting condition is not raised at every
 * look.
 */
#include "MVFILE/node_model.h"

#include <algorithm>
#include <cmath>

#include "MVFILE/node_record.h"
#include "MVINIT/settings.h"
#include "common/dates.h"
#include "common/format.h"
#include "platform/files.h"

namespace mvfile {
namespace {

constexpr int kLastStoredDay = 32767;  // after the offset; beyond it the date shows blank

std::string WithoutFirstAt(std::string_view text) {
  std::string out(text);
  if (const auto at = out.find('@'); at != std::string::npos) out.erase(at, 1);
  return out;
}

// Bytes above 127 pass unchanged, so accented CP437 letters match only when they are the same
// byte.
char FoldAscii(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

bool SameIgnoringAsciiCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                            [](char x, char y) { return FoldAscii(x) == FoldAscii(y); });
}

std::string_view TrimmedEnd(std::string_view text) {
  const auto end = text.find_last_not_of(' ');
  return end == std::string_view::npos ? std::string_view{} : text.substr(0, end + 1);
}

// Today's day number, worked out again only when the date changes: every node of every pass
// asks.
int TodayNumber(const platform::Date& date) {
  // No real date is 0/0/0, so the first call in each thread works the day out. Being per thread,
  // the cache needs no lock.
  thread_local platform::Date last{0, 0, 0};
  thread_local int day = 0;
  if (!(date == last)) {
    day = common::DateToDay(common::DateText(date));
    last = date;
  }
  return day;
}

std::string NodeText(int n) {
  return "Node " + std::to_string(n);
}

}  // namespace

RecordState StateOfRead(int error, std::size_t got) {
  // An error counts before the length does. Without one, 0 bytes is missing, 1 to 237 is partial
  // and 238 is a whole record.
  if (error != 0) return RecordState::kUnreadable;
  if (got == 0) return RecordState::kMissing;
  return got < static_cast<std::size_t>(kNodeRecordLength) ? RecordState::kPartial : RecordState::kOk;
}

void TakeRecord(NodeState& node, ConstRecordSpan record) {
  node.record = DecodeNodeRecord(record);
  node.read = true;
  const NodeRecord& r = node.record;
  node.onLine = r.statusCode == kStatusLoggedOn;
  node.activityDesc = WithoutFirstAt(r.activityDesc);
  // Without a caller on line the three texts are emptied, so a name left over in the record is
  // neither shown nor matched against the lists. node.record itself still holds it.
  node.callerName = node.onLine ? WithoutFirstAt(r.callerName) : std::string();
  node.callerExtra = node.onLine ? WithoutFirstAt(r.callerExtra) : std::string();
  node.secLevel = node.onLine ? WithoutFirstAt(r.secLevel) : std::string();
  node.dueDay = common::DateToDay(StampDateText(r.dueOffStamp.day));
  // Going through the hh:mm text drops the odd seconds: a stamp of 3725 becomes "01:02" before it
  // is turned back into seconds.
  node.dueSeconds = common::TimeToSecs(TrimmedEnd(TimeChars(r.dueOffStamp.seconds).view()));
}

void JudgeNode(NodeState& node, const mvinit::Settings& settings, const platform::Now& now) {
  const NodeRecord& r = node.record;
  node.status = r.statusCode;
  // The low byte only, so a stored -1 becomes 255. Setting it afresh also wipes a partner number
  // that MirrorChat put in, so the mirroring has to follow the judging of the nodes.
  node.chatWith = r.chatWith & 0xFF;
  node.hung = node.paging = node.vip = node.badCaller = node.secTrap = false;
  // Off line, the status stays the record's own code and the five conditions cleared above stay
  // false.
  if (!node.onLine) return;
  node.hung = PastDueOff(node.dueDay, node.dueSeconds, now, settings.hungTolerance);
  // Hung wins over paging, so at most one of the two status lines below takes effect.
  node.paging = !node.hung && r.flags[kFlagPagingSysop];
  if (node.hung) node.status = kStatusHung;
  if (node.paging) node.status = kStatusPagingSysop;
  node.vip = MatchList(node.callerName, settings.vipCallers) != 0;
  node.badCaller = MatchList(node.callerName, settings.badCallers) != 0;
  node.secTrap = MatchList(node.secLevel, settings.securityAlarms) != 0;
}

void DeriveNode(NodeState& node, ConstRecordSpan record, const mvinit::Settings& settings,
                const platform::Now& now) {
  TakeRecord(node, record);
  JudgeNode(node, settings, now);
}

void MirrorChat(const NodeState& node, NodeState& partner) {
  if (partner.number < node.number && partner.state == RecordState::kOk && partner.chatWith == 0)
    partner.chatWith = node.number;
}

void MirrorChats(std::vector<NodeState>& nodes) {
  for (const NodeState& node : nodes) {
    // The range check guards the index below, which expects node k at nodes[k - 1]. If node 5
    // chats with node 2 and node 2 records no partner, nodes[1] gets 5. Node 2 was passed before
    // node 5, so the mirrored number is not carried further in this loop.
    if (node.state != RecordState::kOk || node.chatWith < 1 || node.chatWith >= node.number) continue;
    MirrorChat(node, nodes[static_cast<std::size_t>(node.chatWith) - 1]);
  }
}

bool NodeIsDown(const NodeState& n) {
  return Absent(n) || n.record.statusCode == kStatusDown;
}

// An empty list counts as every node down.
bool EveryNodeDown(std::span<const NodeState> nodes) {
  return std::all_of(nodes.begin(), nodes.end(), NodeIsDown);
}

bool PastDueOff(int dueDay, long dueSeconds, const platform::Now& now, int tolerance) {
  const int today = TodayNumber(now.date);
  // The tolerance plays no part once the day has changed: a caller due off at 23:59 is past due at
  // 00:00 whatever the tolerance.
  if (today > dueDay) return true;
  if (today < dueDay) return false;
  const double due = static_cast<double>(dueSeconds);
  if (!(due < now.seconds)) return false;
  // Due at 36000 with a tolerance of 300, the limit is 36300 and the node is hung only after that
  // second. Due at 86100 with 600, the limit of 86700 lies beyond the day's 86400, so the answer
  // stays false until the date changes.
  const double limit = std::round(due + tolerance);
  if (limit > kSecondsPerDay) return false;  // the date test takes over after midnight
  return now.seconds > limit;
}

// The lists are held upper-cased as read from MVMON.CFG, while the BBS writes names and
// levels as it pleases ("Sysop"): letter case never decides a match.
int MatchList(std::string_view text, const std::vector<std::string>& list) {
  if (list.empty()) return 0;
  const std::string_view wanted = TrimmedEnd(text);
  // A blank text matches nothing, not even a blank entry, so a node with no caller name sets off
  // no list.
  if (wanted.empty()) return 0;
  for (const std::string& entry : list)
    if (SameIgnoringAsciiCase(TrimmedEnd(entry), wanted)) return -1;
  return 0;
}

AlarmSet StandingAlarms(const NodeState& node, const mvinit::Settings& settings) {
  AlarmSet standing;
  if (Absent(node)) return standing;
  if (node.hung) standing.Add(AlarmKind::kHung);
  if (node.paging) standing.Add(AlarmKind::kPage);
  if (settings.callerAlarm.on && node.vip) standing.Add(AlarmKind::kVip);
  if (node.badCaller) standing.Add(AlarmKind::kBadCaller);
  if (settings.secAlarm.on && node.secTrap) standing.Add(AlarmKind::kSecTrap);
  return standing;
}

AlarmSet RaiseAlarms(const NodeState& node, AlarmMarks& m, const mvinit::Settings& settings,
                     bool badCallerHeld) {
  AlarmSet raised;
  if (Absent(node)) {
    m = {};
    return raised;
  }
  if (node.state == RecordState::kUnreadable) return raised;
  const AlarmSet standing = StandingAlarms(node, settings);
  // Each alarm: raised when it stands and its mark is clear, the mark then set.
  const auto raise = [&](AlarmKind kind, int& mark) {
    if (standing.Has(kind) && !mark) raised.Add(kind), mark = -1;
  };
  // The marks are cleared before raising, each on its own terms. Hung and bad caller are cleared
  // when the condition ends, the other three only when the caller is gone. So a node that is hung,
  // recovers and hangs again raises twice, while a caller who pages, stops and pages again in one
  // call raises once.
  if (!node.hung) m.hungLogged = 0;
  if (!node.onLine) m.pageMark = m.vipMark = m.secTrapMark = 0;
  if (!node.badCaller) m.badCallerMark = 0;
  raise(AlarmKind::kHung, m.hungLogged);
  raise(AlarmKind::kPage, m.pageMark);
  raise(AlarmKind::kVip, m.vipMark);
  // Skipping the call leaves the mark as it was, which is what lets the alarm be raised at a later
  // look.
  if (!badCallerHeld) raise(AlarmKind::kBadCaller, m.badCallerMark);
  raise(AlarmKind::kSecTrap, m.secTrapMark);
  return raised;
}

std::string_view AlarmName(AlarmKind kind) {
  switch (kind) {
    case AlarmKind::kHung:
      return "hung";
    case AlarmKind::kPage:
      return "page";
    case AlarmKind::kVip:
      return "vip";
    case AlarmKind::kBadCaller:
      return "badcaller";
    case AlarmKind::kSecTrap:
      return "sectrap";
  }
  return "";
}

std::string AlarmText(AlarmKind kind, const NodeState& n) {
  const std::string& name = n.callerName;
  // The hung text already carries the node number, so it gets no "Node 3: " prefix. Its two log
  // lines are joined by ";", and the due-off texts are made from the record's stamp here.
  if (kind == AlarmKind::kHung) {
    const Stamp& due = n.record.dueOffStamp;
    return HungLogLine(n.number) + ";" +
           HungDetailLine(name, StampTimeText(due.seconds), StampDateText(due.day));
  }
  const std::string node = NodeText(n.number) + ": ";
  switch (kind) {
    case AlarmKind::kPage:
      return node + PageLogLine(name);
    case AlarmKind::kVip:
      return node + VipLogLine(name);
    case AlarmKind::kSecTrap:
      return node + SecTrapLogLine(name, n.secLevel);
    // Stands for the bad caller, as hung has returned above.
    default:
      return node + "Bad caller " + name;
  }
}

std::string HungLogLine(int n) {
  return "Possible Hung Node # " + std::to_string(n) + " Detected";
}

std::string HungDetailLine(std::string_view callerName, std::string_view time3, std::string_view date3) {
  return "  " + std::string(callerName) + " was due off system at " + std::string(time3) + " On " +
         std::string(date3);
}

std::string PageLogLine(std::string_view callerName) {
  return "User " + std::string(callerName) + " Paged the sysop!";
}

std::string VipLogLine(std::string_view callerName) {
  return "VIP caller " + std::string(callerName) + " detected on system";
}

std::string BadCallerLogLine(std::string_view callerName) {
  // Trailing blanks are cut from the name here and from the level in SecTrapLogLine; the other
  // lines print the name as given.
  return common::RTrim(callerName) + " Autologged off";
}

std::string SecTrapLogLine(std::string_view callerName, std::string_view secLevel) {
  return "Security Trap caller " + std::string(callerName) + " At level " + common::RTrim(secLevel) +
         " detected on system";
}

TimeChars::TimeChars(std::int32_t seconds) {
  if (seconds < 0 || seconds > kSecondsPerDay) {
    // Exactly five characters, as view() gives a length of 5 and text_ has no terminator.
    std::copy_n("INVLD", 5, text_);
    return;
  }
  // 45296 gives 12 hours and 754 minutes, of which 34 remain after % 60: "12:34".
  const int hours = seconds / 3600, minutes = seconds / 60 % 60;  // 86400 is "24:00"
  text_[0] = static_cast<char>('0' + hours / 10);
  text_[1] = static_cast<char>('0' + hours % 10);
  text_[2] = ':';
  text_[3] = static_cast<char>('0' + minutes / 10);
  text_[4] = static_cast<char>('0' + minutes % 10);
}

std::string StampDateText(int storedDay) {
  const int day = ConsoleDay(storedDay);
  // Ten blanks are as wide as mm-dd-yyyy, so the text keeps its length.
  return day > kLastStoredDay ? std::string(10, ' ') : common::DayToDate(day);
}

std::string StampTimeText(std::int32_t seconds) {
  return std::string(TimeChars(seconds).view());
}

}  // namespace mvfile
