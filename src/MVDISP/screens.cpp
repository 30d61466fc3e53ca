#include "MVDISP/screens.h"

#include <string>

#include "MVCURSOR/regions.h"
#include "MVDISP/chat_window.h"
#include "MVDISP/frame.h"
#include "MVDISP/views.h"
#include "common/format.h"
#include "common/input.h"
#include "common/screen.h"
#include "common/slb.h"
#include "console/console.h"

namespace mvdisp {
namespace {

using console::Console;

constexpr double kSplashSeconds = 2.0;
// The pointer turns the cell under it black on red and keeps its character.
constexpr std::uint16_t kPointerScreenMask = 0x00FF;
constexpr std::uint16_t kPointerCursorMask = 0x4000;

struct ViewScreens {
  const char* screen;
  const char* help;
  const char* codes;  // the help's second page
};
constexpr ViewScreens kViewScreens[] = {{"MVMON", "MVMONHELP", "MVMONCODES"},
                                        {"SYSSTAT", "SYSHELP", nullptr},
                                        {"NODEDETAIL", "NODETAILHELP", "NODETAILCODES"},
                                        {"CHAT", "CHATHELP", nullptr},
                                        {"CONFIG", nullptr, nullptr}};

const ViewScreens& ScreensOf(int viewMode) {
  return kViewScreens[viewMode >= 0 && viewMode <= console::kViewConfig ? viewMode : 0];
}

const char* ScreenName(const console::ConsoleState& s) {
  if (!s.splashShown) return "COPYRIGHT";
  const ViewScreens& v = ScreensOf(s.viewMode);
  if (!s.helpShown || !v.help) return v.screen;
  return s.codesShown && v.codes ? v.codes : v.help;
}

void ShowSplash(Console& con) {
  common::FastPrint(con.pf, con.state.version, 11, 43, mvinit::kListColour);
  if (common::WaitKey(con.pf, kSplashSeconds)) common::ReadKey(con.pf);  // the key only ends the wait
  con.state.splashShown = true;
}

void PrepareMouse(Console& con) {
  platform::Platform& pf = con.pf;
  if (con.state.viewMode == console::kViewDetail) {
    common::FastPrint(pf, "[Next]", 5, 4, con.colours.window);
    common::FastPrint(pf, "[Previous]", 5, 11, con.colours.window);
    common::FastPrint(pf, "[Quit]", 5, 22, con.colours.window);
  }
  common::MouseLimits(pf, 1, 1, pf.video.rows, pf.video.cols);
  common::MouseShape(pf, kPointerScreenMask, kPointerCursorMask);
  mvcursor::MousePointer(con, true);
}

}  // namespace

void ShowFrameTexts(Console& con) {
  platform::Platform& pf = con.pf;
  const console::ConsoleState& s = con.state;
  if (!s.NextEventText.empty())
    common::FastPrint(pf, "Next Event at " + s.NextEventText, 1, 3, con.colours.alert);
  else
    common::FastPrint(pf, std::string(19, '\xC4'), 1, 3, mvinit::kListColour);
  // While the system is being brought down, the key bar shows " Up " over F6 itself.
  if (s.SystemDownState == console::SystemDown::kRequested) {
    common::FastPrint(pf, kBringingDownText, kDownTextRow, kDownTextCol, con.colours.alert);
  } else if (s.SystemDownState == console::SystemDown::kNormal) {
    common::FastPrint(pf, std::string(kDownTextWidth, '\xC4'), kDownTextRow, kDownTextCol,
                      mvinit::kListColour);
  } else {
    common::FastPrint(pf, "System is Down", kDownTextRow, kDownTextCol, con.colours.alert);
  }
  if (!s.rowOneNotice.empty())
    common::FastPrint(pf, common::Pad(s.rowOneNotice, platform::kScreenCols), 1, 1, con.colours.alert);
}

// Every screen is looked for at home first, each time: a library there that lacks a screen
// (an older one, one of the sysop's own) gives way to the next one for that screen alone.
// A folder without a library costs a look at its time, not a listing (the file services
// remember what an unchanged folder holds).
bool ShowLibraryScreen(Console& con, std::string_view name) {
  console::Frame frame;
  return ShowFrameScreen(con, name, frame);
}

namespace {

// The node list's frame changed (another screen size): the cursor is brought onto its rows.
void TakeListFrame(Console& con) {
  console::ConsoleState& s = con.state;
  if (s.viewMode != console::kViewNodeList || s.helpShown || s.listFrame == s.frame) return;
  s.listFrame = s.frame;
  Cursor c{s.cursorRow, s.currentNode, s.firstNode};
  FixCursor(c, con.nodes.MaxNode(), s.listFrame.listRows);
  s.cursorRow = c.cursorRow;
  s.currentNode = c.currentNode;
  s.firstNode = c.firstNode;
}

}  // namespace

void ShowScreen(Console& con) {
  mvcursor::MousePointer(con, false);
  const bool splash = !con.state.splashShown;
  console::Frame frame;
  if (ShowFrameScreen(con, ScreenName(con.state), frame)) con.state.frame = frame;
  TakeListFrame(con);
  mvcursor::BuildRegions(con);
  if (con.state.viewMode == console::kViewChat && !splash) FitChatLines(con, con.chat.window);
  if (splash) {
    ShowSplash(con);
    ShowScreen(con);
    return;
  }
  if (!con.state.helpShown && con.state.mousePresent) PrepareMouse(con);
  ShowFrameTexts(con);
}

bool HasCodesPage(int viewMode) {
  return ScreensOf(viewMode).codes != nullptr;
}

}  // namespace mvdisp
