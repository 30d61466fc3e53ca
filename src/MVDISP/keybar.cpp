/*
 * Chooses and draws the function-key labels for the current view. DrawKeyBar takes the view, the
 * Alt key and the chat state, gets the matching table from KeyBarFor and prints it, moved down by
 * the frame's extra rows. The row in each table has to agree with KeyBarRow, which also decides
 * between the two Alt tables of a kind.
 */
#include "MVDISP/keybar.h"

#include <string>

#include "MVCURSOR/regions.h"
#include "MVDISP/views.h"
#include "common/format.h"
#include "common/input.h"
#include "common/screen.h"
#include "console/console.h"

namespace mvdisp {
namespace {

// " Up " at column 43, over the blank and the first four characters of "Down ".
constexpr std::string_view kUpLabel = " Up ";
// DrawKeyBar finds the key to relabel by comparing with this text, so the F6 entries in the tables
// must keep its trailing blank.
constexpr std::string_view kDownLabel = "Down ";
const KeyBarSet kNodeList{
    24, {"Help!", "Stats", "Alarm", "Chat!", "Evnts", "Down ", "User ", "DOS  ", "A Log", "Exit"}};
const KeyBarSet kStats{24, {"Help!", "", "Globl", "Reset", "", "", "", "DOS  ", "", "Exit"}};
const KeyBarSet kDetail{25,
                        {"Help!", "Stat ", "Edit ", "Chat ", "", "Down ", "User ", "DOS  ", "A Log", "Exit"}};
const KeyBarSet kChat{25, {"Help!", "Join ", "List ", "Menu ", "Page ", "", "", "DOS  ", "", "Exit"}};
const KeyBarSet kChatJoined{25, {"Help!", "Stop ", "List ", "Menu ", "Page ", "", "", "DOS  ", "", "Exit"}};
const KeyBarSet kConfig{25, {"Help!", "Save ", "Quit ", "Saver", "", "", "", "", "", "Exit"}};
// Index 0 is for a bar on row 24 and index 1 for row 25, as KeyBarFor picks them.
const KeyBarSet kAltLogViews[2] = {{24, {"Jump ", "", "", "Confg", "", "", "", "", "MVLog", ""}},
                                   {25, {"Jump ", "", "", "Confg", "", "", "", "", "MVLog", ""}}};
const KeyBarSet kAltOtherViews[2] = {{24, {"Jump ", "", "", "Confg", "", "", "", "", "", ""}},
                                     {25, {"Jump ", "", "", "Confg", "", "", "", "", "", ""}}};

}  // namespace

int KeyBarRow(int viewMode) {
  return viewMode <= console::kViewStats ? 24 : 25;
}

const KeyBarSet& KeyBarFor(int viewMode, bool alt, bool chatJoined) {
  if (alt && viewMode < console::kViewConfig) {
    const int low = KeyBarRow(viewMode) == 24 ? 0 : 1;
    const bool logViews = viewMode == console::kViewNodeList || viewMode == console::kViewDetail;
    return logViews ? kAltLogViews[low] : kAltOtherViews[low];
  }
  switch (viewMode) {
    case console::kViewNodeList:
      return kNodeList;
    case console::kViewStats:
      return kStats;
    case console::kViewDetail:
      return kDetail;
    case console::kViewChat:
      return chatJoined ? kChatJoined : kChat;
    default:
      return kConfig;
  }
}

void DrawKeyBar(console::Console& con) {
  console::ConsoleState& s = con.state;
  const bool alt = common::AltDown(con.pf) && s.viewMode < console::kViewConfig;
  if (alt && s.SaverActive) {
    // Alt counts as activity, so the time is stamped before the saver is stopped.
    s.LastActivityTime = con.pf.clock().SecondsSinceMidnight();
    console::RefreshSoon(con);
    StopSaver(con);  // draws the bar again, now with the saver gone
    return;
  }
  const KeyBarSet& set = KeyBarFor(s.viewMode, alt, s.ChatMode == mvmon::kChatJoined);
  const int row = set.row + s.frame.Extra();  // at the bottom of a taller frame
  // While the system is being brought down, F6 brings it back up wherever it is "Down ".
  const bool upLabel = set.labels[5] == kDownLabel && s.SystemDownState == console::SystemDown::kRequested;
  mvcursor::MousePointer(con, false);
  // Each key has 8 columns: F2 has its number at 9 and its label at 10 to 15. An empty label is
  // padded to blanks and so wipes what an earlier view left there.
  for (int f = 1; f <= 10; ++f) {
    const std::string_view text = upLabel && f == 6 ? kUpLabel : set.labels[static_cast<std::size_t>(f - 1)];
    const std::string label = " " + common::Pad(text, 5);
    common::FastPrint(con.pf, std::to_string(f), row, 8 * f - 7, con.colours.value);
    // The two digits of F10 fill 73 and 74, so its label starts at 75 and is cut by one character
    // to end at 79.
    common::FastPrint(con.pf, f < 10 ? label : label.substr(0, 5), row, f < 10 ? 8 * f - 6 : 75,
                      con.colours.field);
  }
  mvcursor::MousePointer(con, true);
}

}  // namespace mvdisp
