// The console's settings and lists, as read from MVMON.CFG and the BBS definition files,
// and the colour roles and tunes chosen at start-up.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace mvinit {

// Toggle settings: -1 on, 1 off, 0 not configured (leave the flag as it is).
inline constexpr int kToggleOn = -1;
inline constexpr int kToggleOff = 1;
inline constexpr int kToggleLeave = 0;

inline constexpr int kMaxNodes = 254;

// Widths of the fixed-width texts the lists hold.
inline constexpr std::size_t kProgramNameWidth = 25;
inline constexpr std::size_t kSysopNameWidth = 20;
inline constexpr std::size_t kCallerWidth = 25;  // VIP callers, bad callers, alarm security levels
inline constexpr std::size_t kSecurityLevelWidth = 37;

inline constexpr const char* kShellEntryName = "Shell To Dos";

struct Alarm {
  bool on = true;   // shown and compared as 1 (on) and 0 (off)
  int seconds = 5;  // how long it sounds (HUNGALARM: its duration rule)
  bool operator==(const Alarm&) const = default;
};

struct ExternalProgram {
  std::string name;     // 25 characters, blank-padded
  std::string command;  // DOS command line
  bool operator==(const ExternalProgram&) const = default;
};

// An EVENT line: eight fixed-width texts and the number of its line in MVMON.CFG.
struct Event {
  std::string name;        // 20
  std::string lastRan;     // 10, mm-dd-yyyy or blank
  std::string startTime;   // 5, hh:mm
  std::string endTime;     // 5
  std::string frequency;   // 1, "D" or "M"
  std::string days;        // 7, Sunday first
  std::string dayOfMonth;  // 2
  std::string command;     // at least 20: the rest of the line
  int lineNumber = 0;
  bool operator==(const Event&) const = default;
};

struct Toggles {
  int printer = kToggleLeave;   // flag 2
  int page = kToggleLeave;      // flag 3
  int bell = kToggleLeave;      // flag 4
  int keyboard = kToggleLeave;  // flag 5
  bool operator==(const Toggles&) const = default;
};

struct Settings {
  std::string mvDir;         // MVDIR as MVMON.CFG gives it, ending with "\" (empty when not given)
  std::string mvLogDir;      // MAKEMORV.DAT, SECLEVEL.DAT, ACTIVITY.nnn; ends with "\" when set
  bool bbsDirGiven = false;  // MVDIR was in MVMON.CFG
  std::string bbsDir;        // the BBS directory in force (NODEINFO.DAT, MVMDN.n): MVDIR, or MAKEMORV.DAT's
  std::string nodeInfoPath;  // bbsDir + "NODEINFO.DAT"
  std::string programDir;    // host directory of the program, ending with "/"
  int maxNode = kMaxNodes;
  int refresh = 5;
  int saver = 30;
  Alarm callerAlarm{true, 5};
  Alarm pageAlarm{true, 5};
  Alarm hungAlarm{true, 10};
  Alarm secAlarm{true, 5};
  int hungTolerance = 0;
  std::string helloChat;
  std::string byeChat;
  std::string nodeBatPref;
  Toggles onLoad;  // UPPRINTER, UPPAGE, UPBELL, UPKEYBOARD
  Toggles onExit;  // DNPRINTER, ...

  std::vector<ExternalProgram> programs;    // entry 0 here is list entry 1, "Shell To Dos"
  std::vector<std::string> sysopNames;      // 20 each
  std::vector<std::string> securityAlarms;  // 25 each
  std::vector<std::string> vipCallers;      // 25 each
  std::vector<std::string> badCallers;      // 25 each
  std::vector<Event> events;

  // From the BBS definition files.
  std::string sysopFirstName;
  std::string sysopLastName;
  std::vector<std::string> securityLevels;  // 37-character texts, sorted

  // Why the loader ended the program (a required file missing and no editor to run), for
  // main to print once the terminal is restored.
  std::string exitMessage;

  bool operator==(const Settings&) const = default;
};

struct Colours {
  int notice = 30;
  int value = 63;
  int window = 116;
  int alert = 28;
  int highlight = 78;
  int input = 75;
  int field = 48;
  // A row under the cursor bar that shows an earlier pass: grey on the bar's colour.
  int staleBar = 71;

  // Colours of the node list's codes, built from alert and notice at start-up.
  std::array<int, 9> statusColours{};
  std::array<int, 4> chatColours{};
  std::array<int, 7> activityColours{};
};

inline constexpr int kListColour = 31;  // bright white on blue
inline constexpr int kListBlinkColour = 159;

struct Tunes {
  std::string vip;
  std::string systemDown;
  std::string page;
  std::string security;
};

inline constexpr const char* kHungTune = "MNL4C>L4C<L4CMB";

}  // namespace mvinit
