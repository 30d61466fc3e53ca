// The configuration editor works on the console's settings directly; both of its callers
// read MVMON.CFG again afterwards, so leaving with F3 brings back what the file holds.
#include "MVCONFIG/config_editor.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "MVCONFIG/alarm_settings.h"
#include "MVCONFIG/config_writer.h"
#include "MVCONFIG/list_editors.h"
#include "MVCURSOR/field_editor.h"
#include "MVCURSOR/regions.h"
#include "MVDISP/alarm_menu.h"
#include "MVDISP/keybar.h"
#include "MVDISP/popup.h"
#include "MVDISP/saver.h"
#include "MVDISP/screens.h"
#include "MVFILE/node_record.h"
#include "MVINIT/bbs_files.h"
#include "MVINIT/config_file.h"
#include "MVINIT/config_loader.h"
#include "MVINIT/config_parse.h"
#include "common/files.h"
#include "common/format.h"
#include "common/input.h"
#include "common/screen.h"
#include "console/console.h"
#include "console/monitor_log.h"
#include "platform/files.h"

namespace mvconfig {
namespace {

using console::Console;
using mvinit::Settings;

constexpr std::uint8_t kScanF1 = 59;
constexpr std::uint8_t kScanF2 = 60;
constexpr std::uint8_t kScanF3 = 61;
constexpr std::uint8_t kScanF4 = 62;
constexpr std::uint8_t kScanF10 = 68;
constexpr std::size_t kDirWidth = 43;
constexpr std::size_t kDirMaxLen = 60;
// Directories keep the case they are typed in: Linux is not case-blind.
constexpr const char* kAsTypedMask = "X";
constexpr std::size_t kChatWidth = 45;
constexpr std::size_t kChatShown = 43;
// Room for any 16-bit number with its sign; the screen is free up to column 79 there.
constexpr int kNumberWidth = 6;
// How long a message after F2 waits for a key before it goes by itself.
constexpr double kMessageSeconds = 10;
constexpr int kMinSaver = 10;
// How long the key loop sleeps between directory checks while no key comes.
constexpr double kCheckInterval = 0.5;

constexpr const char* kFromMakemorv = "Read from MAKEMORV.DAT";
// The frame's bottom line, "Press the letter of an item to change it." until a field opens.
constexpr int kHintRow = 23, kHintCol = 3;
constexpr std::size_t kHintWidth = 76, kHintItemWidth = 30;

enum class End { kStay, kSave, kLeave };

// MVDIR as the editor sees it: the directory in force when MVMON.CFG did not give one.
std::string& BbsDir(Settings& s) {
  return s.bbsDirGiven ? s.mvDir : s.bbsDir;
}

void Show(Console& con, std::string_view text, int row, int col, std::size_t width) {
  common::FastPrint(con.pf, common::Pad(text.substr(0, std::min(text.size(), width)), width), row, col,
                    con.colours.value);
}

std::string ListCount(std::size_t n) {
  return n == 0 ? "Inactive" : std::to_string(n) + " Active";
}
std::string AlarmText(const mvinit::Alarm& a) {
  return a.on ? "On - " + std::to_string(a.seconds) : "OFF";
}
std::string ToggleText(int v) {
  return v == mvinit::kToggleOn ? " On" : "Off";
}

[[noreturn]] void EndFromEditor(Console& con) {
  con.state.viewMode = console::kViewNodeList;
  mvcursor::MousePointer(con, false);
  common::ClearScreen(con.pf);
  // The editor holds no file open: every access above closes its handle.
  throw platform::ProgramExit{0};
}

// Whether an edited text is the one the field started with, trailing blanks aside.
bool SameText(std::string_view edited, std::string_view before) {
  return common::RTrim(edited) == common::RTrim(before);
}

// What the bottom line of the frame says while a field is edited: the item, and the keys
// that end the field (Escape ends MVMON on a folder whose file is missing).
struct FieldHint {
  std::string_view item;
  bool escapeEnds = false;
};

std::string HintText(const FieldHint& hint) {
  return common::Pad(hint.item, kHintItemWidth) + (hint.escapeEnds
                                                       ? "Enter: keep it  Esc or F10: end MVMON"
                                                       : "Enter: keep it  Esc: old value  F10: end MVMON");
}

// One field on the CONFIG screen, with its hint on the bottom line; true when it was
// accepted. F10 ends the field as Escape does, then the program as F10 does.
bool EditValue(Console& con, int row, int col, int width, int maxLen, std::string_view mask,
               std::string& text, const FieldHint& hint) {
  platform::VideoMemory& video = con.pf.video;
  std::array<platform::Cell, platform::kScreenCols> bottom;
  for (int c = 1; c <= platform::kScreenCols; ++c) bottom[c - 1] = video.at(kHintRow, c);
  common::FastPrint(con.pf, common::Pad(HintText(hint), kHintWidth), kHintRow, kHintCol,
                    bottom[kHintCol - 1].attr);
  mvcursor::FieldSpec field{row, col, width, maxLen, mask, "", 0, kScanF10};
  int start = 0;
  const mvcursor::FieldEnd end = mvcursor::EditField(con.pf, field, text, start, con.colours.input,
                                                     con.colours.value, con.colours.highlight);
  if (end.exitKey) EndFromEditor(con);
  for (int c = 1; c <= platform::kScreenCols; ++c) video.at(kHintRow, c) = bottom[c - 1];
  return !end.escaped || end.backedOut;
}

bool EditNumber(Console& con, int row, int& value, std::string_view item) {
  const std::string shown = std::to_string(value);
  std::string text = shown;
  if (!EditValue(con, row, 71, kNumberWidth, kNumberWidth, "N", text, {item})) return false;
  if (!SameText(text, shown)) value = mvinit::ConfigNumber(text);
  return true;
}

// A value longer than its field (written by hand or by another tool) gets a field as long,
// so that opening the item never cuts it.
int RoomFor(const std::string& value, std::size_t limit) {
  return static_cast<int>(std::max(limit, value.size()));
}

// A text left as it was keeps its exact old value.
bool EditText(Console& con, int row, int col, std::size_t width, std::string_view mask, std::string& value,
              std::string_view item) {
  std::string text = value;
  if (!EditValue(con, row, col, static_cast<int>(width), RoomFor(value, width), mask, text, {item}))
    return false;
  if (!SameText(text, value)) value = common::RTrim(text);
  return true;
}

// Items A and B; true when a new directory was entered. Escape while the directory lacks
// its file ends the program.
bool EditDirectory(Console& con, int row, std::string& dir, const char* mustHold, std::string_view item) {
  const int maxLen = RoomFor(dir, kDirMaxLen);
  std::string text = common::Pad(dir, static_cast<std::size_t>(maxLen));
  const FieldHint hint{item, !con.pf.files().Exists(dir + mustHold)};
  if (EditValue(con, row, 32, static_cast<int>(kDirWidth), maxLen, kAsTypedMask, text, hint)) {
    dir = mvinit::AsDirectory(common::RTrim(text));
    return true;
  }
  if (!con.pf.files().Exists(dir + mustHold)) EndFromEditor(con);
  return false;
}

void EditBbsDir(Console& con) {
  Settings& s = con.settings;
  std::string dir = BbsDir(s);
  if (!EditDirectory(con, 5, dir, "NODEINFO.DAT", "A) BBS folder (NODEINFO.DAT)")) return;
  s.bbsDirGiven = true;
  s.mvDir = dir;
  s.bbsDir = dir;
}

// MAXNODE stays within 1 and the node records NODEINFO.DAT holds, whether or not the
// field was accepted.
void EditMaxNode(Console& con) {
  Settings& s = con.settings;
  EditNumber(con, 8, s.maxNode, "G) highest node to watch");
  std::int64_t size = 0;
  if (con.pf.files().Size(BbsDir(s) + "NODEINFO.DAT", size) == 0) {
    const std::int64_t records = size / mvfile::kNodeRecordLength - 1;
    if (records >= 1 && s.maxNode > records) s.maxNode = static_cast<int>(records);
  }
  s.maxNode = std::max(s.maxNode, 1);
}

void RunItem(Console& con, char item) {
  Settings& s = con.settings;
  switch (item) {
    case 'A':
      EditBbsDir(con);
      break;
    case 'B':
      if (EditDirectory(con, 6, s.mvLogDir, "MAKEMORV.DAT", "B) log folder (MAKEMORV.DAT)"))
        mvinit::ReadSecurityLevels(con);
      break;
    case 'C':
    case 'D':
    case 'E':
    case 'F':
      AlarmSwitch(con, item);
      break;
    case 'G':
      EditMaxNode(con);
      break;
    case 'H':
      if (EditNumber(con, 9, s.refresh, "H) seconds between refreshes")) s.refresh = std::max(s.refresh, 1);
      break;
    case 'I':
      if (EditNumber(con, 10, s.saver, "I) seconds before the saver")) s.saver = std::max(s.saver, kMinSaver);
      break;
    case 'J':
      EditText(con, 11, 71, 5, "U", s.nodeBatPref, "J) node batch file prefix");
      break;
    case 'K':
    case 'L':
    case 'M':
    case 'N':
    case 'O':
    case 'P':
      EditConfigList(con, item);
      break;
    case 'Q':
      EditText(con, 21, 30, kChatWidth, "C", s.helloChat, "Q) chat greeting, %N% you");
      break;
    case 'R':
      EditText(con, 22, 30, kChatWidth, "C", s.byeChat, "R) chat good-bye");
      break;
    case 'S':
      EditToggles(con);
      break;
    default:
      break;
  }
}

// A message in a window over the editor until a key, or for a while.
void ShowMessage(Console& con, const std::vector<std::string>& lines) {
  mvdisp::ScreenRect whole{1, 1, 25, 80};
  mvdisp::StoreScreen(con, 0, mvdisp::kSlotDialog, whole);
  std::size_t widest = 0;
  for (const std::string& l : lines) widest = std::max(widest, l.size());
  const int len = static_cast<int>(widest);
  const int col = 40 - len / 2;
  const int top = 12, bottom = top + static_cast<int>(lines.size()) + 1;
  mvdisp::DrawWindow(con.pf, top, col - 2, bottom, col + len + 1, 1, con.colours.window);
  for (std::size_t i = 0; i < lines.size(); ++i)
    common::FastPrint(con.pf, lines[i], top + 1 + static_cast<int>(i), col, con.colours.window);
  if (common::WaitKey(con.pf, kMessageSeconds)) common::ReadKey(con.pf);
  mvdisp::StoreScreen(con, mvdisp::kSlotDialog, 0, whole);
}

// F2. Only a failure to write MVMON.CFG itself keeps the editor open: leaving then would
// lose the changes, as the caller reads MVMON.CFG again. A backup that could not be made
// is told, and the save stands.
bool Save(Console& con) {
  const mvinit::ReplaceResult r = SaveConfig(con);
  if (!r.ok()) {
    const std::string failure = std::string(mvinit::kConfigFileName) + " could not be written (" +
                                common::DosErrorText(r.configError) + ")";
    console::WriteLogLine(
        con, std::string(mvinit::kConfigFileName) + " could not be written (" + r.ConfigErrorText() + ")");
    if (r.workFileFailed)
      ShowMessage(con, {failure, std::string("(its work file ") + mvinit::kConfigWorkFile + ")"});
    else
      ShowMessage(con, {failure});
    return false;
  }
  if (r.backupError) {
    const std::string failure = mvinit::BackupFailureText(r.backupError);
    console::WriteLogLine(con, failure + "; " + mvinit::kBackupKeptText);
    ShowMessage(con, {failure, mvinit::kBackupKeptText});
  }
  return true;
}

void RedrawEditor(Console& con) {
  mvdisp::ShowLibraryScreen(con, "CONFIG");
  ShowConfigValues(con);
  // Why the start opened the editor (a missing file), over the frame's first row.
  const std::string& notice = con.state.rowOneNotice;
  if (!notice.empty())
    common::FastPrint(con.pf, common::Pad(notice, platform::kScreenCols), 1, 1, con.colours.alert);
}

// F1: the editor's help until a key.
void ShowEditorHelp(Console& con) {
  mvdisp::ShowLibraryScreen(con, "CONFIGHELP");
  mvdisp::DrawKeyBar(con);
  common::ReadKey(con.pf);
  RedrawEditor(con);
}

// F4: the saver until a key, a mouse movement or click, or Alt; then the editor again.
void RunSaver(Console& con) {
  mvdisp::RunSaver(con);
  RedrawEditor(con);
}

End HandleKey(Console& con) {
  int shift = 0, scan = 0, ascii = 0;
  if (!common::PeekKey(con.pf, shift, scan, ascii) || ascii + scan == 0) {
    CheckBbsFiles(con);
    if (!common::PeekKey(con.pf, shift, scan, ascii) || ascii + scan == 0)
      common::WaitKey(con.pf, kCheckInterval);
    return End::kStay;
  }
  common::ReadKey(con.pf);
  if (ascii > 0) {
    RunItem(con, static_cast<char>(std::toupper(static_cast<unsigned char>(ascii))));
    ShowConfigValues(con);
    CheckBbsFiles(con);
    return End::kStay;
  }
  switch (scan) {
    case kScanF1:
      ShowEditorHelp(con);
      return End::kStay;
    case kScanF4:
      RunSaver(con);
      return End::kStay;
    case kScanF2:
      return End::kSave;
    case kScanF3:
      return End::kLeave;
    case kScanF10:
      EndFromEditor(con);
    default:
      CheckBbsFiles(con);
      return End::kStay;
  }
}

}  // namespace

void SetEditorDefaults(Settings& s, const std::string& homeDir) {
  s.mvDir.clear();
  s.bbsDir.clear();
  s.bbsDirGiven = false;
  s.mvLogDir = mvinit::AsDirectory(homeDir);
  s.maxNode = 10;
  s.refresh = 10;
  s.saver = 30;
  for (mvinit::Alarm* a : {&s.callerAlarm, &s.pageAlarm, &s.hungAlarm, &s.secAlarm}) *a = {true, 5};
  s.hungTolerance = 600;
  s.helloChat = "Hi, this is %N% breaking in to chat";
  s.byeChat = "It was nice chatting with you";
  s.onLoad = {.printer = 0, .page = mvinit::kToggleOn, .bell = 0, .keyboard = mvinit::kToggleOn};
  s.onExit = {.printer = 0, .page = 0, .bell = mvinit::kToggleOn, .keyboard = mvinit::kToggleOn};
}

void ShowConfigValues(Console& con) {
  Settings& s = con.settings;
  Show(con, s.bbsDirGiven ? s.mvDir : kFromMakemorv, 5, 32, kDirWidth);
  Show(con, s.mvLogDir, 6, 32, kDirWidth);
  const mvinit::Alarm* alarms[] = {&s.callerAlarm, &s.pageAlarm, &s.hungAlarm, &s.secAlarm};
  for (int i = 0; i < 4; ++i) Show(con, AlarmText(*alarms[i]), 8 + i, 30, 9);
  const std::size_t counts[] = {s.vipCallers.size(), s.badCallers.size(), s.sysopNames.size(),
                                s.securityAlarms.size()};
  for (int i = 0; i < 4; ++i) Show(con, ListCount(counts[i]), 13 + i, 30, 10);
  Show(con, ListCount(s.events.size()), 18, 30, 10);
  Show(con, ListCount(s.programs.size()), 19, 30, 10);
  Show(con, s.helloChat, 21, 30, kChatShown);
  Show(con, s.byeChat, 22, 30, kChatShown);
  const int numbers[] = {s.maxNode, s.refresh, s.saver};
  for (int i = 0; i < 3; ++i)
    Show(con, std::to_string(numbers[i]), 8 + i, 71, static_cast<std::size_t>(kNumberWidth));
  Show(con, s.nodeBatPref, 11, 71, 5);
  const mvinit::Toggles* groups[] = {&s.onLoad, &s.onExit};
  for (int g = 0; g < 2; ++g) {
    const mvinit::Toggles& t = *groups[g];
    const int values[] = {t.bell, t.printer, t.page, t.keyboard};
    for (int i = 0; i < 4; ++i) Show(con, ToggleText(values[i]), 16 + i, 59 + 9 * g, 3);
  }
  mvdisp::DrawKeyBar(con);
}

void CheckBbsFiles(Console& con) {
  Settings& s = con.settings;
  platform::DosFiles& files = con.pf.files();
  if (!files.Exists(s.mvLogDir + "MAKEMORV.DAT")) {
    common::StuffKeys(con.pf, "B");
    return;
  }
  if (files.Exists(BbsDir(s) + "NODEINFO.DAT")) return;
  if (files.Exists(s.mvLogDir + "NODEINFO.DAT")) {
    s.bbsDirGiven = true;
    s.mvDir = s.mvLogDir;
    s.bbsDir = s.mvDir;
    ShowConfigValues(con);
  } else {
    common::StuffKeys(con.pf, "A");
  }
}

void RunConfigEditor(Console& con) {
  con.state.viewMode = console::kViewConfig;
  mvdisp::ShowConfiguredAlarms(con);
  mvcursor::MousePointer(con, false);
  if (!con.pf.files().Exists(mvinit::kConfigFileName)) SetEditorDefaults(con.settings, con.pf.homeDir);
  RedrawEditor(con);  // keys typed ahead of the editor are its own: none is dropped
  CheckBbsFiles(con);
  for (;;) {
    switch (HandleKey(con)) {
      case End::kStay:
        break;
      case End::kSave:
        if (!Save(con)) break;
        con.state.viewMode = console::kViewNodeList;
        return;
      case End::kLeave:
        return;
    }
  }
}

}  // namespace mvconfig
