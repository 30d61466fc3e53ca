// The key bar: the labels of every view, and under the mouse a click on either edge column
// of a slot (columns 8k-7 and 8k) is function key k, in each view whose bar is clickable.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "MVMON/chat.h"
#include "common/format.h"
#include "support/test_bbs.h"

namespace {

using testing_support::TestBbs;
using testing_support::TestConsole;
namespace sc = platform::scan;

// One view under the click test. The strings in ran must be spelled as WhatRan returns them, since
// the two are compared directly.
struct View {
  const char* name;
  int viewMode;
  int row;                      // of the key bar
  // A plain function pointer, so the lambdas in the table can capture nothing and get the console
  // as their argument.
  void (*enter)(TestConsole&);  // from the node list
  const char* ran[10];          // what F1..F10 do there ("" nothing)
};

// Searches row by row, so a text that runs on from one row to the next is not found.
bool ScreenHas(const TestConsole& tc, const std::string& text) {
  for (int row = 1; row <= 25; ++row)
    if (tc.Row(row).find(text) != std::string::npos) return true;
  return false;
}

// What a key did, read off the console: its state, or the window it left open when the
// script ended.
std::string WhatRan(TestConsole& tc, int viewBefore, int exitCode, int chatModeBefore) {
  const console::ConsoleState& s = tc.con->state;
  // Quitting needs both the zero exit code and the console's own request; either one alone falls
  // through to the checks below.
  if (exitCode == 0 && s.quitRequested) return "quit";
  if (s.helpShown) return "help";
  // The view and chat mode from before the key keep a state that was already there from counting
  // as something the key did.
  if (s.viewMode == console::kViewStats && viewBefore != console::kViewStats) return "stats";
  if (tc.Row(5, 4, 21) == "Viewing Log for node:") return "log";
  if (s.ChatMode == mvmon::kChatJoined && chatModeBefore != mvmon::kChatJoined) return "join";
  // Each window is known by a text it puts on the screen. The first match wins, so a text here
  // must not also appear in a view that is tested, or a key that does nothing would seem to open
  // that window.
  const struct {
    const char* text;
    const char* name;
  } windows[] = {{"Alarm Menu", "alarms"},
                 {"Select Action To Take", "flags"},
                 {"Callers Available", "callers"},
                 {"Chat Menu", "chat"},
                 {"Are you Sure ?", "reset"},
                 {"Active Events", "events"},
                 {"System Control Menu", "down"},
                 {"User Control Menu", "user"},
                 {"Select Program to Run", "programs"}};
  for (const auto& w : windows)
    if (ScreenHas(tc, w.text)) return w.name;
  // Nothing recognised, which is what the views table expects of slots without a function, such as
  // F5 in the node detail.
  return "";
}

TEST(KeyBar, EveryViewShowsItsLabels) {
  const struct {
    const char* name;
    int row;
    void (*enter)(platform::VirtualTerminal&);
    const char* labels[10];
  } bars[] = {
      {"node list",
       24,
       [](platform::VirtualTerminal&) {},
       {"Help!", "Stats", "Alarm", "Chat!", "Evnts", "Down ", "User ", "DOS  ", "A Log", "Exit"}},
      {"statistics",
       24,
       [](platform::VirtualTerminal& t) { t.Extended(sc::F(2)); },
       {"Help!", "", "Globl", "Reset", "", "", "", "DOS  ", "", "Exit"}},
      {"node detail",
       25,
       [](platform::VirtualTerminal& t) { t.Keys("\r"); },
       {"Help!", "Stat ", "Edit ", "Chat ", "", "Down ", "User ", "DOS  ", "A Log", "Exit"}},
      {"chat",
       25,
       [](platform::VirtualTerminal& t) {
         t.Extended(sc::F(4));  // watch node 1's chat
         t.Extended(sc::kDown);
         t.Extended(sc::kDown);
         t.Keys("\r");
       },
       {"Help!", "Join ", "List ", "Menu ", "Page ", "", "", "DOS  ", "", "Exit"}},
      {"configuration editor",
       25,
       [](platform::VirtualTerminal& t) { t.Extended(sc::kAltF4); },
       {"Help!", "Save ", "Quit ", "Saver", "", "", "", "", "", "Exit"}},
  };
  TestBbs bbs(2);
  bbs.dir.Write("CHAT.001", std::string(78, ' '));
  for (const auto& b : bars) {
    SCOPED_TRACE(b.name);
    // Every view gets a new console over the same board, because the keys that enter a view count
    // on starting from the node list.
    TestConsole tc(bbs);
    b.enter(*tc.vm.terminal);
    tc.Run();
    for (int k = 1; k <= 10; ++k) {
      // Slots are eight columns wide: F1 starts at column 1, F2 at 9 and F10 at 73. Only the first
      // seven columns are compared.
      const int col = 8 * k - 7;
      // Pads the label to five characters, so an unused slot must show its number and then blanks.
      // A label longer than five would make the unsigned count wrap and the string constructor
      // throw.
      const std::string label =
          std::string(b.labels[k - 1]) + std::string(5 - std::string(b.labels[k - 1]).size(), ' ');
      // The two digits of F10 cost the label a column: "Exit " is cut to "Exit", and "10 Exit" is
      // seven characters like "1 Help!".
      const std::string slot = k < 10 ? std::to_string(k) + " " + label : "10 " + label.substr(0, 4);
      EXPECT_EQ(tc.Row(b.row, col, 7), slot) << "F" << k;
      EXPECT_EQ(tc.Attr(b.row, col), tc.con->colours.value) << "F" << k;
      // The label starts after the number and a blank, two columns in for F1 to F9 and three for
      // F10. Its colour is checked even where the label is empty.
      EXPECT_EQ(tc.Attr(b.row, col + (k < 10 ? 2 : 3)), tc.con->colours.field) << "F" << k;
    }
  }
}

TEST(KeyBarClicks, BothEdgeColumnsOfEverySlotAreItsKey) {
  // An event that is never due, for the events list.
  TestBbs bbs(2, "EVENT=" + common::Pad("NEVER", 30) + "02:0002:30D0000000  NOTHING\r\n");
  // Gives node 1 an activity log, so that F9 has one to show and the viewer stays open for WhatRan
  // to see.
  bbs.dir.Write("ACTIVITY.001", "a line of node one\r\n");
  bbs.dir.Write("CHAT.001", std::string(78, ' '));
  const View views[] = {
      {"node list",
       console::kViewNodeList,
       24,
       [](TestConsole&) {},
       {"help", "stats", "alarms", "chat", "events", "down", "user", "programs", "log", "quit"}},
      {"node detail",
       console::kViewDetail,
       25,
       [](TestConsole& tc) { tc.vm.terminal->Keys("\r"); },
       {"help", "stats", "flags", "chat", "", "down", "user", "programs", "log", "quit"}},
      {"chat",
       console::kViewChat,
       25,
       [](TestConsole& tc) {
         tc.vm.terminal->Extended(sc::F(4));  // watch node 1's chat
         tc.vm.terminal->Extended(sc::kDown);
         tc.vm.terminal->Extended(sc::kDown);
         tc.vm.terminal->Keys("\r");
       },
       {"help", "join", "callers", "chat", "", "", "", "programs", "", "quit"}},
  };
  for (const View& v : views) {
    for (int k = 1; k <= 10; ++k) {
      // For F3 these are columns 17 and 24; column 16 still belongs to F2 and column 25 to F4.
      for (const int col : {8 * k - 7, 8 * k}) {
        SCOPED_TRACE(std::string(v.name) + " F" + std::to_string(k) + " column " + std::to_string(col));
        // A click can leave a window open, change the view or quit, so no console is used for a
        // second click.
        TestConsole tc(bbs);
        v.enter(tc);
        // The keys that enter the view are run to their end first, so the state taken below is
        // from before the click.
        tc.Run();
        ASSERT_EQ(tc.con->state.viewMode, v.viewMode);
        const int chatMode = tc.con->state.ChatMode;
        tc.vm.terminal->Click(col, v.row);
        const int rc = tc.Run();
        EXPECT_EQ(WhatRan(tc, v.viewMode, rc, chatMode), v.ran[k - 1]);
      }
    }
  }
}

}  // namespace
