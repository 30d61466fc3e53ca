// A node as every front end sees it, as types: the record as stored, whether the file held
// it whole, and what the console's rules make of it. The functions are in node_model.h.
#pragma once

#include <string>

#include "MVFILE/record_types.h"

namespace mvfile {

enum class RecordState {
  kOk,
  kPartial,     // the file ends inside the record: no node
  kMissing,     // past the end of the file: no node
  kUnreadable,  // locked by another program for longer than a reader waits: its last values stand
};

struct NodeState {
  int number = 0;
  RecordState state = RecordState::kOk;
  NodeRecord record;    // as stored: texts in CP437 with their "@"
  int status = 0;       // as the console shows it: 7 when hung, 8 when paging the sysop
  bool onLine = false;  // a caller is logged on (stored status 3)
  // Without the first "@", in CP437; the caller's texts are empty when no caller is on line.
  std::string callerName, callerExtra, secLevel, activityDesc;
  int chatWith = 0;   // the partner's number; a partner read earlier that records none shows this node too
  bool read = false;  // a record was taken: an unreadable node shows the values last read
  // The due-off stamp as the hung rule reads the shown texts: the day number of its date
  // (a blank or bad date is long past) and the seconds of its hh:mm.
  int dueDay = 0;
  long dueSeconds = 0;
  bool hung = false, paging = false;
  bool vip = false, badCaller = false, secTrap = false;  // on the VIP, bad-caller, alarm-level lists
  bool operator==(const NodeState&) const = default;
};

// The texts the console shows of a node, each at its field's width (a number wider keeps
// every digit), made from its state (node_texts.h): the node list, the detail view and the
// web page draw from them.
struct NodeTexts {
  std::string secLevel;             // 10
  std::string statusText;           // 4
  std::string chatText;             // 4
  std::string extraText;            // 5
  std::string activityText;         // 5
  std::string callerName;           // 25
  std::string callerExtra;          // 25
  std::string speedText;            // 5
  std::string chatWith;             // 3
  std::string activityDesc;         // 50
  std::string date1, date2, date3;  // 10
  std::string time1, time2, time3;  // 5
  std::string number1;              // 4, or wider
  std::string number2;              // 9, or wider
};

// The alarms a node raises, in the order the console checks them.
enum class AlarmKind { kHung, kPage, kVip, kBadCaller, kSecTrap };
inline constexpr AlarmKind kAlarmKinds[] = {AlarmKind::kHung, AlarmKind::kPage, AlarmKind::kVip,
                                            AlarmKind::kBadCaller, AlarmKind::kSecTrap};

// An alarm a node raised.
struct RaisedAlarm {
  int node = 0;
  AlarmKind kind = AlarmKind::kHung;
};

// The marks that raise each alarm once per occasion (-1 raised, 0 not): hung until the node is
// no longer hung; page, VIP and security trap while the same caller stays on line; a bad
// caller while the name stays on the node.
struct AlarmMarks {
  int hungLogged = 0;
  int pageMark = 0;
  int vipMark = 0;
  int badCallerMark = 0;
  int secTrapMark = 0;
};

}  // namespace mvfile
