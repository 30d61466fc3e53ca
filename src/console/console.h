// The console-wide state of MVMON in one context: the platform, the settings, the node
// table and the loop's own state. Every module of the console takes a Console&; a test
// makes a fresh one over a virtual machine.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "MVCURSOR/region.h"
#include "MVDISP/saver_state.h"
#include "MVFILE/node_table.h"
#include "MVINIT/settings.h"
#include "MVMON/bbs_claim_state.h"
#include "MVMON/chat_state.h"
#include "common/options.h"
#include "common/slb.h"
#include "platform/platform.h"

namespace mvmon {
class AlarmCommand;
class MqttLink;
class WebLink;
}  // namespace mvmon

namespace console {

inline constexpr const char* kVersion = common::kSystemVersion;

// viewMode values.
inline constexpr int kViewNodeList = 0;
inline constexpr int kViewStats = 1;
inline constexpr int kViewDetail = 2;
inline constexpr int kViewChat = 3;
inline constexpr int kViewConfig = 4;

// The node list's rows on the classic screen: 16 nodes from row 6.
inline constexpr int kListRows = 16;
inline constexpr int kListFirstRow = 6;

// Where the view on show has its parts. The classic 80x25 screen's places, unless its frame
// was stretched to a larger terminal: taller by `Extra()` rows (the rows below the list or
// the chat lines move down by as many), wider at the name and From columns of the node list.
struct Frame {
  int rows = platform::kScreenRows;  // the frame's last row
  int width = platform::kScreenCols;
  int listRows = kListRows;
  int nameWidth = 19, fromWidth = 17;
  int logPaneCol = 0;  // the monitor log beside the node list from this column; 0 none
  int Extra() const { return rows - platform::kScreenRows; }
  bool operator==(const Frame&) const = default;
};

// How much of a larger terminal the console takes: --size, --log-beside.
struct ScreenOptions {
  int maxCols = platform::kMaxScreenCols, maxRows = platform::kMaxScreenRows;
  bool logBeside = false;  // the log pane on any screen with room for it, not only from 160 columns
};

// The monitor log's last lines as the pane beside the node list last read them.
struct LogPane {
  platform::FileStamp stamp;
  std::vector<std::string> lines;
};

// A rectangle of the screen saved under a window, restored where it was.
struct SavedScreen {
  int row1 = 1, col1 = 1, row2 = 0, col2 = 0;
  std::vector<platform::Cell> cells;
};

// SystemDownState: a bring-down (by /D, the menu or an event) is requested until every node
// reports DOWN.
enum class SystemDown { kNormal = 0, kRequested = -1, kAllDown = 1 };
// HungAlarmState: raised by the refresh, then sounding once the periodic work has played it.
enum class HungAlarm { kQuiet = 0, kRaised = -1, kSounding = 1 };

// An alarm switched in the alarm menu, for this run only: the configuration's value it
// replaced (which the editor shows and writes) and the value of the switch.
struct AlarmSwitch {
  bool switched = false;
  bool configured = true;
  bool on = true;
};

// A file the console is woken for when it changes: its DOS path as the settings give it and
// the platform's id of the watch (-1 none; tried: not to be tried again until the next pass).
struct FileWatch {
  std::string dosPath;
  int id = -1;
  bool tried = false;
};
// The wake-ups by file changes: NODEINFO.DAT and the file the chat view follows; when the
// first change no pass has read yet was seen (-1 none), when the last pass a change started ran.
struct FileWake {
  FileWatch nodeFile, chatFile;
  double changeSeenAt = -1;
  double lastChangePass = -1;
};

struct ConsoleState {
  std::string version = kVersion;
  int displayType = 0;
  int viewMode = kViewNodeList;
  bool helpShown = false;
  bool codesShown = false;  // the help's second page: the codes of the view
  bool mousePresent = false;
  bool SaverActive = false;
  SystemDown SystemDownState = SystemDown::kNormal;
  HungAlarm HungAlarmState = HungAlarm::kQuiet;
  double LastActivityTime = 0;
  double LastRefreshTime = 0;
  double lastClickTime = 0;
  std::uint64_t seenInputCount = 0;  // the platform's input count at the last look
  std::string lastClockText;
  std::string keepAliveClockText;  // the second the waiting console last did its work in
  double lastDownTuneTime = 0;
  bool firstRefreshDone = false;
  int lastMouseCol = 0, lastMouseRow = 0;
  bool lastAlt = false;
  platform::Key keyWaiting;  // peeked, still in the buffer
  std::string keyText;       // taken: one character, or NUL + scan code
  double vipAlarmStart = 0;
  double pageAlarmStart = 0;
  double secAlarmStart = 0;
  std::array<AlarmSwitch, 4> alarmSwitches{};  // VIP, page, hung, security, as the menu lists them
  std::string NextEventText;
  std::string rowOneNotice;      // a failure the sysop must see: over row 1 until the next key
  bool logFailureShown = false;  // MVMON.LOG could not be written, and row 1 said so
  bool refreshInProgress = false;
  FileWake wake;
  bool firstPass = true;
  bool splashShown = false;
  bool quitRequested = false;
  int ChatMode = mvmon::kChatViewLog;
  int ChatNode = 0;                       // 0 = group chat
  std::vector<mvcursor::Region> regions;  // of the view on show
  Frame frame;                            // of the view on show
  Frame listFrame;                        // of the node list when it was last shown
  ScreenOptions screenOptions;
  LogPane logPane;
  // Screens saved under windows: slot 1 dialogs and the saver, 2 menus, 3 the editor.
  std::array<SavedScreen, 3> screenSlots{};
  double lastMenuMouseTime = 0;  // the menus take one mouse code per half second
  // Each MVMON.SLB on the search path as last read, by its file name.
  std::map<std::string, common::SlbCopy> screenLibraries;

  // Node-list position.
  int currentNode = 1;
  int cursorRow = 1;
  int firstNode = 1;

  // Work lists of the node list and chat windows (16 entries each).
  std::array<std::string, 16> nodeListWork{};
  std::array<std::string, 16> chatWork{};
};

// An alarm raised (hung, page, vip, badcaller, sectrap), a scheduled event started (event)
// or the whole system down (systemdown), for the alarm command. node is 0 for the system.
// The console's refresh and event runner raise them.
struct AlarmOccasion {
  std::string_view alarm;
  int node = 0;
  std::string_view caller;
  std::string_view text;  // the log line
};

// What must be drawn again after a key's action. The action returns it and the main loop
// draws it once: an action draws only what it shows while it runs.
enum class Redraw : unsigned {
  kNothing = 0,
  kKeyBar = 1,
  kView = 2,      // the view's values, with the key bar
  kScreen = 4,    // the view's screen from the library, then its values
  kCleared = 8,   // the terminal was the command's: clear it, then the whole screen
  kRefresh = 16,  // read NODEINFO.DAT, then draw the view
};
constexpr Redraw operator|(Redraw a, Redraw b) {
  return static_cast<Redraw>(static_cast<unsigned>(a) | static_cast<unsigned>(b));
}
constexpr bool Has(Redraw r, Redraw part) {
  return (static_cast<unsigned>(r) & static_cast<unsigned>(part)) != 0;
}

// The calls a lower module makes into an upper one. Set once, by the console's start
// (mvmon::StartConsole); a test may set any of them first, and the start keeps it.
struct UpCalls {
  // The refresh, before every node: the clock, tunes, saver and alarm command go on.
  std::function<void()> periodicTasks;
  // The waits of the record access: the clock, tunes and saver while the console waits
  // for its own update (no refresh, no event, no key).
  std::function<void()> keepAlive;
  // The loader, when a required file is missing. Unset (--status, --watch), the program
  // ends with the reason instead.
  std::function<void()> runConfigEditor;
};

struct Console {
  explicit Console(platform::Platform& p) : pf(p) {}

  platform::Platform& pf;
  mvinit::Settings settings;
  mvinit::Colours colours;
  mvinit::Tunes tunes;
  ConsoleState state;
  mvfile::NodeTable nodes;
  mvfile::SystemStats stats;
  UpCalls upCalls;
  mvdisp::SaverState saverState;
  mvmon::ChatState chat;
  mvmon::BbsClaim bbsClaim;  // one console per BBS
  // Owned by the program's start; null when not asked for.
  mvmon::AlarmCommand* alarmCommand = nullptr;  // --alarm-command
  mvmon::MqttLink* mqtt = nullptr;              // --mqtt: the broker link
  mvmon::WebLink* web = nullptr;                // --serve-control: the web page
};

// The time of day, as every timer of the console reads it.
inline double Now(const Console& con) {
  return con.pf.clock().SecondsSinceMidnight();
}

// Asks for a refresh at the main loop's next pass: the refresh is due once REFRESH seconds
// have passed since LastRefreshTime, which 0 makes long past.
inline void RefreshSoon(Console& con) {
  con.state.LastRefreshTime = 0;
}

}  // namespace console
