// The console's input headless: keys typed faster than the 15-key buffer takes them, pasted
// text, mouse presses that each reader sees once, the window too small, and the due-off
// editor's clicks. Mouse reports come as a terminal sends them, press and release apart.
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <string>
#include <vector>

#include "MVMON/caller_control.h"
#include "MVMON/chat.h"
#include "MVMON/redraw.h"
#include "support/test_bbs.h"

namespace {

using testing_support::Caller;
using testing_support::TestBbs;
using testing_support::TestConsole;
namespace sc = platform::scan;
constexpr std::uint8_t kF2 = 60;

std::string Upper(std::string text) {
  for (char& ch : text) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
  return text;
}

// A click as two reports some 80 ms apart, the way a terminal sends it.
void SlowClick(platform::VirtualTerminal& term, int col, int row, int button = platform::kLeftButton) {
  term.Press(col, row, button);
  term.Pass(0.08);
  term.Release(col, row);
  term.Pass(0.08);
}

// The configuration editor opened over a 3-node BBS.
struct Editor {
  Editor() {
    tc.vm.terminal->Extended(sc::kAltF4);
    tc.vm.terminal->Pass(1);  // the editor is open before the test types
  }
  platform::VirtualTerminal& term() { return *tc.vm.terminal; }
  // MVMON.CFG after F2, with the BBS folder written as DIR.
  std::string Saved() {
    term().Extended(kF2);
    tc.Run();
    std::string cfg = bbs.dir.Read("MVMON.CFG");
    const std::string dir = Upper(bbs.dir.path());
    for (std::size_t at; (at = Upper(cfg).find(dir)) != std::string::npos;)
      cfg.replace(at, dir.size(), "DIR");
    return cfg;
  }
  TestBbs bbs{3};
  TestConsole tc{bbs};
};

TEST(TypeAhead, KeysBeyondTheFifteenthWaitTheirTurn) {
  {
    TestBbs bbs(25);
    TestConsole tc(bbs);
    for (int i = 0; i < 20; ++i) tc.vm.terminal->Extended(sc::kDown);
    tc.vm.terminal->OneRead(20);
    tc.Run();
    EXPECT_EQ(tc.con->state.currentNode, 21);
  }
  Editor e;
  e.term().Keys("q");
  e.term().Pass(0.2);
  const std::string typed = "the quick brown fox jumps over\r";
  e.term().Keys(typed);
  e.term().OneRead(typed.size());
  EXPECT_NE(e.Saved().find("HELLOCHAT=The Quick Brown Fox Jumps Over\r\n"), std::string::npos);
}

TEST(Paste, FillsOnlyTheFieldItLandsInAndRunsNoCommand) {
  Editor typed;
  typed.term().Keys("j");
  typed.term().Pass(0.2);
  typed.term().Keys("ABCDE");  // the field ends full
  const std::string want = typed.Saved();
  ASSERT_NE(want.find("NODEBATPREF=ABCDE\r\n"), std::string::npos);

  Editor pasted;
  pasted.term().Keys("j");
  pasted.term().Pass(0.2);
  pasted.term().Paste("ABCDEFGH");  // typed, F would open the security-level alarm item
  EXPECT_EQ(pasted.Saved(), want);
}

TEST(Paste, PlusEscapeAndLineEndsAreOnlyCharactersInAField) {
  Editor e;
  e.term().Keys("q");
  e.term().Pass(0.2);
  e.term().Paste("hi+there\x1b you\n");
  e.term().Keys("\r");
  EXPECT_NE(e.Saved().find("HELLOCHAT=Hi+there You\r\n"), std::string::npos);
}

TEST(Paste, SixtyCharactersFillTheBbsDirectory) {
  Editor e;
  std::string dir = e.bbs.dir.path() + "/";
  dir += std::string(60 - dir.size(), 'n');
  ASSERT_EQ(dir.size(), 60u);
  std::filesystem::create_directory(dir);
  std::filesystem::copy_file(e.bbs.dir.File("NODEINFO.DAT"), dir + "/NODEINFO.DAT");
  e.term().Keys("a");
  e.term().Pass(0.2);
  e.term().Paste(dir + "TOO LONG");
  const std::string tail(60 - e.bbs.dir.path().size() - 1, 'N');
  EXPECT_NE(Upper(e.Saved()).find("MVDIR=DIR/" + tail + "/\r\n"), std::string::npos);
}

// A console whose sysop has joined the group chat.
struct GroupChat {
  GroupChat() {
    tc.Run();
    mvmon::DrawAgain(*tc.con, mvmon::ChatMenuItem(*tc.con, 2));
  }
  std::vector<std::string> Sent() const {
    std::vector<std::string> texts;
    const std::string bytes = bbs.dir.Read("CHAT.GRP");
    for (std::size_t at = 0; at + 78 <= bytes.size(); at += 78)
      texts.push_back(
          bytes.substr(at + 18, std::min<std::size_t>(static_cast<std::uint8_t>(bytes[at + 17]), 60)));
    return texts;
  }
  TestBbs bbs{2, "HELLOCHAT=WELCOME\r\n"};
  TestConsole tc{bbs};
};

TEST(Paste, IntoTheChatLineEveryCharacterGoesOutAndALineEndSends) {
  GroupChat chat;
  std::string sixty;
  for (int i = 0; i < 6; ++i) sixty += "ABCDEFGHI" + std::to_string(i);
  chat.tc.vm.terminal->Paste(sixty + "\r\nSECOND+\x1b LINE");
  chat.tc.Run();
  std::vector<std::string> sent = chat.Sent();
  ASSERT_GE(sent.size(), 4u);
  EXPECT_EQ(sent[1], "WELCOME");
  EXPECT_EQ(sent[2] + sent[3], sixty);  // the line goes out full, as typing does, then the rest
  EXPECT_EQ(sent.size(), 4u);
  EXPECT_EQ(chat.tc.con->chat.typing, "SECOND+ LINE");  // no Escape cleared it
  EXPECT_EQ(chat.tc.con->state.viewMode, console::kViewChat);
}

TEST(Paste, ElsewhereDoesNothing) {
  TestBbs bbs(3);
  TestConsole tc(bbs);
  tc.vm.terminal->Paste("\r ");
  tc.Run();
  EXPECT_EQ(tc.con->state.viewMode, console::kViewNodeList);
  tc.vm.terminal->Keys("\r");
  tc.vm.terminal->Paste("\x1b\r");
  tc.Run();
  EXPECT_EQ(tc.con->state.viewMode, console::kViewDetail);
  EXPECT_FALSE(tc.vm.platform->keys.HasAny());
}

TEST(Clicks, ARightClickThatClosesTheMenuIsNotTakenByTheScreenBelow) {
  TestBbs bbs(8);
  {
    TestConsole tc(bbs);
    tc.vm.terminal->Extended(sc::F(6));
    SlowClick(*tc.vm.terminal, 76, 24, platform::kRightButton);  // over the key bar's "10 Exit"
    EXPECT_EQ(tc.Run(), -1);
    EXPECT_FALSE(tc.con->state.quitRequested);
    EXPECT_NE(tc.Row(8, 18, 19), "System Control Menu");  // the menu closed
  }
  TestConsole tc(bbs);
  tc.vm.terminal->Extended(sc::F(6));
  SlowClick(*tc.vm.terminal, 40, 10, platform::kRightButton);  // a menu row over list row 5
  tc.vm.terminal->Pass(1);
  tc.Run();
  EXPECT_EQ(tc.con->state.viewMode, console::kViewNodeList);
  EXPECT_EQ(tc.con->state.currentNode, 1);
}

TEST(Clicks, NoInTheYesNoBoxDoesNotMoveTheNodeCursor) {
  TestBbs bbs(8);
  TestConsole tc(bbs);
  tc.vm.terminal->Extended(sc::F(6));
  for (int i = 1; i < 4; ++i) tc.vm.terminal->Extended(sc::kDown);
  tc.vm.terminal->Keys("\r");          // the system down as callers log off: "Are you Sure ?"
  SlowClick(*tc.vm.terminal, 45, 11);  // "No", over list row 6
  tc.vm.terminal->Pass(1);
  tc.Run();
  EXPECT_EQ(tc.con->state.SystemDownState, console::SystemDown::kNormal);
  EXPECT_EQ(tc.con->state.currentNode, 1);
}

TEST(Clicks, AClickWhileTheViewerIsOpenDoesNotActAfterIt) {
  TestBbs bbs(8);
  bbs.dir.Write("ACTIVITY.001", "one\r\ntwo\r\n");
  TestConsole tc(bbs);
  tc.vm.terminal->Extended(sc::F(9));
  SlowClick(*tc.vm.terminal, 40, 8);  // over list row 3
  tc.vm.terminal->Keys("\x1b");
  tc.vm.terminal->Pass(1);  // the main loop's next passes
  tc.Run();
  EXPECT_EQ(tc.con->state.currentNode, 1);
}

TEST(Clicks, ADoubleClickOfFourReportsChoosesTheMenuItem) {
  TestBbs bbs(3);
  TestConsole tc(bbs);
  tc.vm.terminal->Extended(sc::F(6));
  SlowClick(*tc.vm.terminal, 40, 9);  // "Down This node when user logs off"
  SlowClick(*tc.vm.terminal, 40, 9);  // the same cell, no motion between
  tc.Run();
  EXPECT_TRUE(bbs.dir.Exists("MVMDN.1"));
}

TEST(TooSmall, KeysAndClicksDoNothingUntilTheWindowIsLargeAgain) {
  TestBbs bbs(3);
  TestConsole tc(bbs);
  tc.vm.terminal->Resize(70, 20);
  tc.vm.terminal->Extended(sc::F(2));
  tc.vm.terminal->Extended(sc::F(10));
  tc.vm.terminal->Click(76, 24);  // the key bar's "10 Exit"
  tc.vm.terminal->Key({12, 38});  // Ctrl-L repaints the message
  tc.vm.terminal->Resize(80, 25);
  EXPECT_EQ(tc.Run(), -1);
  EXPECT_EQ(tc.con->state.viewMode, console::kViewNodeList);
  EXPECT_EQ(tc.vm.terminal->repaints, 1);
  tc.vm.terminal->Extended(sc::F(2));
  tc.Run();
  EXPECT_EQ(tc.con->state.viewMode, console::kViewStats);
}

TEST(Pointer, NoneIsDrawnBeforeTheFirstMouseReport) {
  TestBbs bbs(3);
  TestConsole tc(bbs);
  tc.Run();
  EXPECT_FALSE(tc.vm.platform->mouse.Visible());
  tc.vm.terminal->MouseMove(40, 12);
  tc.Run();
  EXPECT_TRUE(tc.vm.platform->mouse.Visible());
}

// The due-off editor on node 1's caller (due off at 23:00): the seconds saved.
struct DueOffEditor {
  DueOffEditor() {
    bbs.WriteNode(1, Caller("ADA LOVELACE"));
    tc.Run();
    term().Extended(sc::F(7));
    term().Extended(sc::kDown);
    term().Keys("\r");
  }
  platform::VirtualTerminal& term() { return *tc.vm.terminal; }
  long Saved() {
    term().Pass(0.5);
    term().Keys("\r");
    tc.Run();
    return bbs.ReadNode(1).dueOffStamp.seconds - 23 * 3600;
  }
  TestBbs bbs{2};
  TestConsole tc{bbs};
};

TEST(DueOffClicks, OneClickIsOneStep) {
  const struct {
    int col, row;
    long step;
  } hints[] = {{30, 11, 300}, {29, 10, 60}, {48, 10, -60}, {48, 11, -300}};
  for (const auto& h : hints) {
    DueOffEditor e;
    SlowClick(e.term(), h.col, h.row);
    EXPECT_EQ(e.Saved(), h.step) << h.col << "," << h.row;
  }
  DueOffEditor twice;
  SlowClick(twice.term(), 29, 10);
  SlowClick(twice.term(), 29, 10);
  EXPECT_EQ(twice.Saved(), 120);
}

TEST(DueOffClicks, AHeldButtonRepeatsAtASteadyRate) {
  // One step on the press, the next after kHoldDelay, then one every kHoldRepeat.
  const struct {
    double held;
    long steps;
  } cases[] = {{0.3, 1}, {0.7, 2}, {1.0, 3}, {2.0, 6}};
  for (const auto& c : cases) {
    DueOffEditor e;
    e.term().Press(29, 10);
    e.term().Pass(c.held);
    e.term().Release(29, 10);
    EXPECT_EQ(e.Saved(), 60 * c.steps) << c.held;
  }
  DueOffEditor away;  // moved off the hint: no more repeats
  away.term().Press(29, 10);
  away.term().Pass(0.2);
  away.term().MouseMove(29, 12, platform::kLeftButton);
  away.term().Pass(1.5);
  away.term().Release(29, 12);
  EXPECT_EQ(away.Saved(), 60);
}

}  // namespace
