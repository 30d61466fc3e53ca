// The chat headless: the chat menu, watching and following a chat file, scrolling, taking
// part (the sysop's records byte for byte), and another process appending to the same file.
#include "MVMON/chat.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <memory>

#include "MVFILE/refresh.h"
#include "MVFILE/shared_io.h"
#include "MVMON/chat_callers.h"
#include "MVMON/redraw.h"
#include "support/test_bbs.h"

namespace {

using testing_support::TestBbs;
using testing_support::TestConsole;
namespace sc = platform::scan;

constexpr std::size_t kRec = 78;
const std::string kConfig = "HELLOCHAT=HI %N% AND %N%, HOW ARE YOU\r\nBYECHAT=SO LONG\r\n";

// A caller's line as the BBS writes it.
std::string NodeRecord(int node, const std::string& name, const std::string& text) {
  std::string r(kRec, ' ');
  r[0] = static_cast<char>(node);
  r[1] = static_cast<char>(std::min<std::size_t>(name.size(), 16));
  r.replace(2, std::min<std::size_t>(name.size(), 15), name.substr(0, 15));
  r[17] = static_cast<char>(std::min<std::size_t>(text.size(), 255));
  r.replace(18, std::min<std::size_t>(text.size(), 60), text.substr(0, 60));
  return r;
}

std::string Lines(int from, int to, int node = 2) {
  std::string bytes;
  for (int i = from; i <= to; ++i) bytes += NodeRecord(node, "CALLER", "LINE " + std::to_string(i));
  return bytes;
}

std::vector<std::string> Records(const std::string& bytes) {
  std::vector<std::string> out;
  for (std::size_t at = 0; at + kRec <= bytes.size(); at += kRec) out.push_back(bytes.substr(at, kRec));
  return out;
}

void Menu(TestConsole& tc, int item) {
  tc.vm.terminal->Extended(sc::F(4));
  for (int i = 1; i < item; ++i) tc.vm.terminal->Extended(sc::kDown);
  tc.vm.terminal->Keys("\r");
}

std::string Rule(int n) {
  return std::string(static_cast<std::size_t>(n), '\xC4');
}

TEST(ChatWatch, NodeChatShowsLastFifteenLinesAndScrolls) {
  TestBbs bbs(3);
  bbs.dir.Write("CHAT.002", Lines(1, 40));
  TestConsole tc(bbs);
  tc.vm.terminal->Extended(sc::kDown);  // node 2
  Menu(tc, 3);
  tc.Run();
  EXPECT_EQ(tc.con->state.viewMode, console::kViewChat);
  EXPECT_EQ(tc.Row(4, 4, 12), "Live! Node 2");
  EXPECT_EQ(tc.Attr(4, 4), tc.con->colours.window);
  EXPECT_EQ(tc.Row(5, 4, 31), "Watching Node 2 Chat" + Rule(11));
  EXPECT_EQ(tc.Row(6, 2, 77), std::string("  2 CALLER          LINE 26") + std::string(50, ' '));
  EXPECT_EQ(tc.Row(20, 2, 27), "  2 CALLER          LINE 40");
  EXPECT_EQ(tc.Attr(6, 2), 14);
  EXPECT_EQ(tc.Row(25, 11, 5), "Join ");
  const struct {
    std::uint8_t scan;
    int top;
  } keys[] = {{sc::kEnd, 26},  {sc::kPgUp, 12}, {sc::kUp, 11},   {sc::kHome, 1}, {sc::kUp, 1},
              {sc::kPgDn, 15}, {sc::kDown, 16}, {sc::kPgDn, 26}, {sc::kDown, 26}};
  for (const auto& k : keys) {
    tc.vm.terminal->Extended(k.scan);
    tc.Run();
    const std::string want = "LINE " + std::to_string(k.top);
    EXPECT_EQ(tc.Row(6, 22, 8), want + std::string(8 - want.size(), ' ')) << int(k.scan);
  }
}

TEST(ChatWatch, ShortFileShowsEveryLineWhateverTheKey) {
  TestBbs bbs(2);
  bbs.dir.Write("CHAT.GRP", Lines(1, 5, 1));
  TestConsole tc(bbs);
  Menu(tc, 4);
  tc.Run();
  for (std::uint8_t scan : {sc::kEnd, sc::kPgDn, sc::kDown, sc::kPgUp, sc::kUp, sc::kHome}) {
    tc.vm.terminal->Extended(scan);
    tc.Run();
    EXPECT_EQ(tc.Row(6, 22, 6), "LINE 1") << int(scan);
    EXPECT_EQ(tc.Row(10, 22, 6), "LINE 5") << int(scan);
    EXPECT_EQ(tc.Row(11, 2, 77), std::string(77, ' ')) << int(scan);
  }
  EXPECT_EQ(tc.Row(5, 4, 28), "Watching Group Chat" + Rule(9));
  EXPECT_EQ(tc.Row(4, 4, 18), "Live! Group       ");
}

TEST(ChatWatch, LongTextLengthShowsTheSixtyCharactersHeld) {
  const std::string text(70, 'X');
  const auto line = mvdisp::FormatChatRecord(
      {reinterpret_cast<const std::uint8_t*>(NodeRecord(12, "A NAME OF SIXTEEN", text).data()), kRec});
  EXPECT_EQ(line.text, " 12 A NAME OF SIXTE " + std::string(57, 'X'));
  EXPECT_EQ(line.attr, 14);
  // Length bytes past the record read only what it holds.
  std::string odd(kRec, '\xFF');
  odd[0] = 0;
  const auto wild = mvdisp::FormatChatRecord({reinterpret_cast<const std::uint8_t*>(odd.data()), kRec});
  EXPECT_EQ(wild.text.size(), 77u);
  EXPECT_EQ(wild.attr, 15);
}

TEST(ChatLog, NewGroupFileGetsCreationRecordAndIsNotFollowedUntilJoined) {
  TestBbs bbs(2, kConfig);
  TestConsole tc(bbs);
  tc.vm.clock->Set({2026, 3, 4}, 9 * 3600 + 5 * 60 + 30);
  Menu(tc, 6);
  tc.Run();
  const std::string created = bbs.dir.Read("CHAT.GRP");
  ASSERT_EQ(created.size(), kRec);
  EXPECT_EQ(created.substr(0, 18), std::string("\0\x0e", 2) + "03/04/26 09:05 " + "\x27");
  EXPECT_EQ(created.substr(18, 39), "File created by Morvane! System Monitor");
  EXPECT_EQ(created.substr(57), std::string(21, ' '));
  EXPECT_EQ(tc.Row(4, 4, 20), "Viewing Group       ");
  EXPECT_EQ(tc.Row(6, 2, 56), " 03/04/26 09:05  File created by Morvane! System Monitor");
  EXPECT_EQ(tc.Attr(6, 2), 15);

  bbs.dir.Write("CHAT.GRP", created + Lines(1, 20, 3));
  tc.vm.terminal->Pass(3);
  tc.Run();
  EXPECT_EQ(tc.Row(7, 2, 77), std::string(77, ' '));  // a log view does not follow

  tc.vm.terminal->Extended(sc::F(2));
  tc.Run();
  EXPECT_EQ(tc.Row(25, 11, 5), "Stop ");
  const std::vector<std::string> recs = Records(bbs.dir.Read("CHAT.GRP"));
  ASSERT_EQ(recs.size(), 22u);
  // No name was chosen for a log view: the sysop's own from MAKEMORV.DAT.
  EXPECT_EQ(recs[21].substr(0, 17), std::string("\0\x09", 2) + "MARA VOSS      ");
  EXPECT_EQ(tc.Row(20, 2, 30), " MARA VOSS       HI MARA VOSS ");
  EXPECT_EQ(tc.Row(19, 22, 7), "LINE 20");
  tc.vm.terminal->Extended(sc::F(2));
  tc.Run();
  EXPECT_EQ(tc.Row(25, 11, 5), "Join ");
  EXPECT_EQ(Records(bbs.dir.Read("CHAT.GRP")).back().substr(17, 9), "\x07SO LONG ");
}

TEST(ChatLive, WatchedChatFollowsTheGrowingFile) {
  TestBbs bbs(2);
  bbs.dir.Write("CHAT.001", Lines(1, 3, 1));
  TestConsole tc(bbs);
  Menu(tc, 3);
  tc.Run();
  EXPECT_EQ(tc.Row(8, 22, 6), "LINE 3");
  bbs.dir.Write("CHAT.001", Lines(1, 30, 1));
  tc.vm.terminal->Pass(1.5);
  tc.Run();
  EXPECT_EQ(tc.Row(6, 22, 7), "LINE 16");
  EXPECT_EQ(tc.Row(20, 22, 7), "LINE 30");
}

// A chat file removed or replaced while it is open (a clean-up of the chat logs) is opened
// again by its name: the sysop's lines reach the file the callers write to, and theirs show.
TEST(ChatLive, ARemovedOrReplacedChatFileIsOpenedAgain) {
  for (const bool replaced : {false, true}) {
    SCOPED_TRACE(replaced ? "replaced" : "removed");
    TestBbs bbs(2, kConfig);
    bbs.dir.Write("CHAT.001", Lines(1, 3, 1));
    TestConsole tc(bbs);
    Menu(tc, 1);
    tc.Run();
    const std::string path = bbs.dir.File("CHAT.001");
    std::remove(path.c_str());
    if (replaced) {
      bbs.dir.Write("CHAT.NEW", Lines(7, 8, 1));
      std::rename(bbs.dir.File("CHAT.NEW").c_str(), path.c_str());
      tc.vm.terminal->Pass(1.5);  // followed once a second
      tc.Run();
      EXPECT_EQ(tc.Row(6, 22, 6), "LINE 7");
    }
    tc.vm.terminal->Keys("STILL HERE\r");
    tc.Run();
    const std::vector<std::string> recs = Records(bbs.dir.Read("CHAT.001"));
    ASSERT_EQ(recs.size(), replaced ? 3u : 2u);  // removed: made anew with its first record
    EXPECT_EQ(recs.back().substr(18, 10), "STILL HERE");
    EXPECT_NE(tc.Row(replaced ? 8 : 7).find("STILL HERE"), std::string::npos);
  }
}

TEST(ChatJoin, HelloTypedLineAndByeAreSysopRecords) {
  TestBbs bbs(3, kConfig + "SYSNAME=SYSOP\r\nSYSNAME=SIXTEEN CHARS OK\r\n");
  bbs.dir.Write("CHAT.001", Lines(1, 2, 1));
  TestConsole tc(bbs);
  Menu(tc, 1);
  tc.vm.terminal->Extended(sc::kDown);  // the second name
  tc.vm.terminal->Keys("\r");
  tc.Run();
  EXPECT_EQ(tc.Row(25, 11, 5), "Stop ");
  tc.vm.terminal->Keys("HOW CAN I HELP?\r");
  tc.Run();
  EXPECT_EQ(tc.Row(22, 2, 15), "HOW CAN I HELP?");
  EXPECT_EQ(tc.Row(23, 2, 75), std::string(75, ' '));
  tc.vm.terminal->Keys("\x1b");
  tc.Run();
  EXPECT_EQ(tc.con->state.viewMode, console::kViewNodeList);
  EXPECT_EQ(tc.con->state.ChatMode, mvmon::kChatViewLog);

  const std::vector<std::string> recs = Records(bbs.dir.Read("CHAT.001"));
  ASSERT_EQ(recs.size(), 5u);
  const std::string name = "SIXTEEN CHARS OK";
  const std::string hello = "HI " + name + " AND %N%, HOW ARE YOU";
  const std::string head = std::string("\0\x10", 2) + name.substr(0, 15);
  EXPECT_EQ(recs[2], (head + static_cast<char>(hello.size()) + hello + std::string(78, ' ')).substr(0, kRec));
  EXPECT_EQ(recs[3], (head + "\x0fHOW CAN I HELP?" + std::string(78, ' ')).substr(0, kRec));
  EXPECT_EQ(recs[4], (head + "\x07SO LONG" + std::string(78, ' ')).substr(0, kRec));
}

// The sysop's lines of CHAT.001 after the creation record.
std::vector<std::string> SysopTexts(const TestBbs& bbs) {
  std::vector<std::string> texts;
  for (const std::string& r : Records(bbs.dir.Read("CHAT.001")))
    if (r[0] == 0) texts.push_back(r.substr(18, std::min<std::size_t>(static_cast<std::uint8_t>(r[17]), 60)));
  texts.erase(texts.begin());
  return texts;
}

// Leaving the joined chat's view for the configuration editor ends the chat as Escape does,
// so that typing on the node list never reaches the caller; a program run with F8 and the
// saver come back to the chat and keep it.
TEST(ChatJoin, OnlyLeavingTheChatViewEndsTheChat) {
  const std::string config = "HELLOCHAT=WELCOME\r\nBYECHAT=BYE\r\nSYSNAME=SYSOP\r\nSAVER=10\r\n";
  const std::string typing = "TYPED ON THE NODE LIST, A SENTENCE LONG ENOUGH TO WRAP THE LINE ";
  {
    SCOPED_TRACE("the editor, and F3 back");
    TestBbs bbs(2, config);
    TestConsole tc(bbs);
    Menu(tc, 1);
    tc.vm.terminal->Keys("HALF");
    tc.vm.terminal->Extended(sc::kAltF4);
    tc.vm.terminal->Pass(1);
    tc.vm.terminal->Extended(sc::F(3));
    tc.vm.terminal->Keys(typing);
    tc.Run();
    EXPECT_EQ(tc.con->state.viewMode, console::kViewNodeList);
    EXPECT_EQ(tc.con->state.ChatMode, mvmon::kChatViewLog);
    EXPECT_EQ(SysopTexts(bbs), (std::vector<std::string>{"WELCOME", "BYE"}));
    EXPECT_EQ(tc.Row(23).find("WRAP THE LINE"), std::string::npos) << tc.Row(23);  // the typing line
  }
  {
    SCOPED_TRACE("a program, then the saver");
    TestBbs bbs(2, config);
    TestConsole tc(bbs);
    Menu(tc, 1);
    tc.vm.terminal->Extended(sc::F(8));
    tc.vm.terminal->Keys("\r");  // Shell To Dos
    tc.vm.terminal->Pass(1);
    tc.vm.terminal->Keys("BACK\r");
    tc.vm.terminal->Pass(30);
    tc.Run();
    EXPECT_EQ(tc.vm.shell->commands.size(), 1u);
    EXPECT_TRUE(tc.con->state.SaverActive);
    tc.vm.terminal->Keys("!");  // wakes the saver
    tc.vm.terminal->Keys("AGAIN\r");
    tc.Run();
    EXPECT_EQ(tc.con->state.viewMode, console::kViewChat);
    EXPECT_EQ(tc.con->state.ChatMode, mvmon::kChatJoined);
    EXPECT_EQ(SysopTexts(bbs), (std::vector<std::string>{"WELCOME", "BACK", "!AGAIN"}));
  }
}

TEST(ChatConcurrency, AnotherProcessAppendingLosesNoLine) {
  constexpr int kEach = 300;
  TestBbs bbs(2, kConfig);
  TestConsole tc(bbs);
  tc.Run();
  mvmon::DrawAgain(*tc.con, mvmon::ChatMenuItem(*tc.con, 6));  // creates the group chat file
  const std::string path = bbs.dir.File("CHAT.GRP");
  // Machines whose sleeps take real time, so that the pause between two lock attempts gives
  // the other process the time it has on a real machine.
  TestConsole paced(bbs.dir, testing_support::Time::kReal);
  TestConsole nodeRig(bbs.dir, testing_support::Time::kReal);
  const pid_t pid = fork();
  if (pid == 0) {
    // A node of the BBS: its own process, handle and locks.
    console::Console& node = *nodeRig.con;
    int handle = -1;
    if (node.pf.files().Open(path, platform::Access::kReadWrite, platform::Share::kDenyNone, handle) != 0)
      _exit(2);
    int failures = 0;
    for (int i = 1; i <= kEach; ++i) {
      std::string rec = NodeRecord(1, "NODE ONE", "NODE " + std::to_string(i));
      std::int32_t recno = 0;
      failures += mvfile::ChatRecordAccess(node, handle, rec, recno, mvfile::kModeAppend) != 0;
      usleep(100);  // a caller types
    }
    _exit(failures == 0 ? 0 : 1);
  }
  ASSERT_GT(pid, 0);
  // The console taking part in the group chat, on a platform whose lock pauses are real.
  console::Console& con = *paced.con;
  con.settings = tc.con->settings;
  con.colours = tc.con->colours;
  con.state.viewMode = console::kViewChat;
  con.state.ChatMode = mvmon::kChatJoined;
  ASSERT_TRUE(mvdisp::OpenChatFile(con, con.chat.window));
  for (int i = 1; i <= kEach; ++i) mvmon::SendChatLine(con, "SYSOP " + std::to_string(i));
  int status = 0;
  waitpid(pid, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);

  const std::string bytes = bbs.dir.Read("CHAT.GRP");
  ASSERT_EQ(bytes.size(), (1u + 2u * kEach) * kRec);  // the creation record and every line
  const std::vector<std::string> recs = Records(bytes);
  int sysopNext = 1, nodeNext = 1, switches = 0;
  for (std::size_t i = 1; i < recs.size(); ++i) {
    const std::string& r = recs[i];
    const std::string text = r.substr(18, static_cast<std::uint8_t>(r[17]));
    switches += i > 1 && recs[i - 1][0] != r[0];
    // Each writer's lines stay whole and in the order written.
    if (r[0] == 0) {
      EXPECT_EQ(text, "SYSOP " + std::to_string(sysopNext++));
    } else {
      EXPECT_EQ(text, "NODE " + std::to_string(nodeNext++));
    }
  }
  EXPECT_EQ(sysopNext, kEach + 1);
  EXPECT_EQ(nodeNext, kEach + 1);
  EXPECT_GT(switches, 10);  // the two writers did meet
}

}  // namespace

namespace {

struct Joined {
  TestBbs bbs{2, "HELLOCHAT=WELCOME\r\nBYECHAT=\r\n"};
  TestConsole tc{bbs};
  Joined() {
    tc.Run();
    mvmon::DrawAgain(*tc.con, mvmon::ChatMenuItem(*tc.con, 1));
  }
  std::vector<std::string> Sent() const {
    std::vector<std::string> texts;
    for (const std::string& r : Records(bbs.dir.Read("CHAT.001")))
      texts.push_back(r.substr(18, std::min<std::size_t>(static_cast<std::uint8_t>(r[17]), 60)));
    return texts;
  }
  void Type(const std::string& keys) {
    for (char c : keys) mvmon::ChatTypeKey(*tc.con, static_cast<std::uint8_t>(c));
  }
};

TEST(ChatTyping, LineEditorWrapsAtTheLastBlankAndEditsKeys) {
  const std::string words = "THE QUICK BROWN FOX JUMPS OVER THE LAZY DOG AND SO ON X";  // 55
  const std::string solid(55, 'Z');
  const struct {
    std::string keys;
    std::vector<std::string> sent;  // after the creation record and WELCOME
    std::string line;
  } cases[] = {
      {words + "Y", {"THE QUICK BROWN FOX JUMPS OVER THE LAZY DOG AND SO ON "}, "XY"},
      {solid + "Q", {solid}, "Q"},
      {"A\b", {}, ""},
      {"AB\bC", {}, "AC"},
      {"ABC\x1b"
       "D",
       {},
       "D"},
  };
  for (const auto& c : cases) {
    Joined j;
    j.Type(c.keys);
    std::vector<std::string> sent = j.Sent();
    ASSERT_GE(sent.size(), 2u);
    EXPECT_EQ(sent[1], "WELCOME");
    sent.erase(sent.begin(), sent.begin() + 2);
    EXPECT_EQ(sent, c.sent) << c.keys;
    EXPECT_EQ(j.tc.con->chat.typing, c.line) << c.keys;
    EXPECT_EQ(j.tc.Row(23, 2, 75), c.line + std::string(75 - c.line.size(), ' ')) << c.keys;
  }
}

// A line typed and left unsent belongs to its chat: joining another chat starts empty, so
// it can never be sent to another caller by mistake.
TEST(ChatTyping, ALineLeftUnsentStaysWithItsChat) {
  TestBbs bbs(2, kConfig);
  bbs.dir.Write("CHAT.001", Lines(1, 2, 1));
  TestConsole tc(bbs);
  Menu(tc, 1);
  tc.vm.terminal->Keys("HALF A LINE");
  tc.vm.terminal->Keys("\x1b");  // leaves the chat
  Menu(tc, 2);                   // the group chat
  tc.vm.terminal->Keys("\r");
  tc.Run();
  EXPECT_EQ(tc.Row(23, 2, 75), std::string(75, ' '));
  EXPECT_EQ(bbs.dir.Read("CHAT.GRP").find("HALF A LINE"), std::string::npos);
  EXPECT_EQ(bbs.dir.Read("CHAT.001").find("HALF A LINE"), std::string::npos);
}

TEST(ChatTyping, ControlCodesNeverReachTheChatFile) {
  TestBbs bbs{2, "HELLOCHAT=WELCOME\r\nBYECHAT=\r\n"};
  TestConsole tc{bbs};
  tc.Run();
  mvmon::DrawAgain(*tc.con, mvmon::ChatMenuItem(*tc.con, 1));
  platform::VirtualTerminal& term = *tc.vm.terminal;
  term.Keys("A\tB");
  const platform::Key controls[] = {{2, 48}, {7, 34}, {12, 38}, {127, 14}, {0x1F, 12}};  // ^B ^G ^L DEL ^_
  for (const platform::Key& k : controls) term.Key(k);
  term.Keys("C\x80\r");
  tc.Run();
  const std::vector<std::string> recs = Records(bbs.dir.Read("CHAT.001"));
  ASSERT_EQ(recs.size(), 3u);  // the creation record, WELCOME and the typed line
  EXPECT_EQ(recs[2].substr(17, 6), std::string("\x04") + "ABC\x80 ");
  EXPECT_EQ(tc.Row(22, 2, 5), "ABC\x80 ");
}

TEST(ChatTyping, HelpAndBackRestoresTheWholeChatScreen) {
  Joined j;
  j.Type("HALF A LINE");
  j.tc.vm.terminal->Extended(sc::F(1));
  j.tc.Run();
  ASSERT_TRUE(j.tc.con->state.helpShown);
  const std::string help = j.tc.Row(5, 1, 80);
  j.bbs.dir.Write("CHAT.001", j.bbs.dir.Read("CHAT.001") + Lines(1, 1, 1));
  j.tc.vm.terminal->Pass(2);
  j.tc.Run();
  EXPECT_EQ(j.tc.Row(5, 1, 80), help);  // new lines wait under the help screen
  j.tc.vm.terminal->Keys("!");
  j.tc.vm.terminal->Pass(1.5);
  j.tc.Run();
  EXPECT_EQ(j.tc.Row(4, 4, 12), "Live! Node 1");
  EXPECT_EQ(j.tc.Row(5, 4, 20), "Watching Node 1 Chat");
  EXPECT_EQ(j.tc.Row(8, 22, 6), "LINE 1");
  EXPECT_EQ(j.tc.Row(22, 2, 8), "WELCOME ");
  EXPECT_EQ(j.tc.Row(23, 2, 13), "HALF A LINE! ");
}

TEST(ChatMenu, QuitSendsByeAndEmptyByeIsAnEmptyRecord) {
  Joined j;
  mvmon::DrawAgain(*j.tc.con, mvmon::ChatMenuItem(*j.tc.con, 7));
  const std::vector<std::string> recs = Records(j.bbs.dir.Read("CHAT.001"));
  ASSERT_EQ(recs.size(), 3u);
  EXPECT_EQ(recs[2],
            std::string("\0\x09", 2) + "MARA VOSS" + std::string(6, ' ') + '\0' + std::string(60, ' '));
  EXPECT_EQ(j.tc.con->state.viewMode, console::kViewNodeList);
  EXPECT_EQ(j.tc.con->state.ChatMode, mvmon::kChatViewLog);
  // Quitting again, not taking part, sends nothing.
  mvmon::DrawAgain(*j.tc.con, mvmon::ChatMenuItem(*j.tc.con, 7));
  EXPECT_EQ(Records(j.bbs.dir.Read("CHAT.001")).size(), 3u);
}

TEST(ChatMenu, MenuFromNodeDetailAndBackingOutDoNothingElse) {
  TestBbs bbs(2);
  TestConsole tc(bbs);
  tc.vm.terminal->Keys("\r");  // node detail
  tc.vm.terminal->Extended(sc::F(4));
  tc.vm.terminal->Keys("\x1b");
  tc.Run();
  EXPECT_EQ(tc.con->state.viewMode, console::kViewDetail);
  EXPECT_FALSE(bbs.dir.Exists("CHAT.001"));
  Menu(tc, 5);
  tc.Run();
  EXPECT_EQ(tc.con->state.viewMode, console::kViewChat);
  EXPECT_EQ(tc.Row(4, 4, 14), "Viewing Node 1");
  EXPECT_TRUE(bbs.dir.Exists("CHAT.001"));
}

}  // namespace

namespace {

// F3 on the chat screen: the menu of callers, as it stands on the screen (title row 8).
struct CallersMenu {
  explicit CallersMenu(int nodes) : bbs(nodes) {}
  void Open() {
    mvmon::DrawAgain(*tc->con, mvmon::ChatMenuItem(*tc->con, 6));  // the group chat log: the chat screen
    tc->vm.terminal->Extended(sc::F(3));
    tc->Run();  // ends with the menu open
  }
  std::unique_ptr<TestConsole> Start() { return std::make_unique<TestConsole>(bbs); }
  TestBbs bbs;
  std::unique_ptr<TestConsole> tc;
};

TEST(ChatCallers, EveryNodeWithACallerWhoCanChatIsListed) {
  CallersMenu m(5);
  m.bbs.WriteNode(1, testing_support::Caller("ADA LOVELACE"));
  mvfile::NodeRecord hung = testing_support::Caller("BOB HUNG");
  hung.dueOffStamp.day -= 1;  // due off yesterday
  m.bbs.WriteNode(2, hung);
  m.bbs.WriteNode(5, mvfile::NodeRecord{});  // down; node 4 waits for a caller
  m.tc = m.Start();
  m.tc->Run();
  // The console clears every paging mark at its first refresh: this caller pages after it.
  mvfile::NodeRecord paging = testing_support::Caller("CARL PAGING");
  paging.flags[mvfile::kFlagPagingSysop] = true;
  m.bbs.WriteNode(3, paging);
  mvfile::RefreshNodeInfo(*m.tc->con);
  const int statuses[] = {3, 7, 8, 1, 0};
  for (int n = 1; n <= 5; ++n) ASSERT_EQ(m.tc->con->nodes[n].statusCode, statuses[n - 1]) << "node " << n;

  m.Open();
  const char* names[] = {"001 ADA LOVELACE", "002 BOB HUNG", "003 CARL PAGING"};
  for (int i = 0; i < 3; ++i) EXPECT_EQ(m.tc->Row(9 + i, 27, 29).substr(0, std::strlen(names[i])), names[i]);
  EXPECT_EQ(mvmon::ChatCallerEntries(*m.tc->con).size(), 3u);
}

TEST(ChatCallers, NoCallersBoxHoldsItsTitleAndPrompt) {
  CallersMenu m(2);
  m.tc = m.Start();
  m.tc->Run();
  m.Open();
  // As wide as the 29-character prompt: columns 25 to 57.
  const TestConsole& tc = *m.tc;
  EXPECT_EQ(tc.vm.platform->video.at(8, 25).ch, 0xDA);
  EXPECT_EQ(tc.Row(8, 27, 26), "Callers Available for chat");
  EXPECT_EQ(tc.vm.platform->video.at(8, 57).ch, 0xBF);
  EXPECT_EQ(tc.Row(9, 27, 29), "No Caller's Chat Status      ");
  EXPECT_EQ(tc.Row(10, 25, 33), "\xC3" + Rule(31) + "\xB4");
  EXPECT_EQ(tc.Row(11, 25, 33), "\xB3Node| User Name         |Stat  \xB3");
  EXPECT_EQ(tc.vm.platform->video.at(12, 57).ch, 0xD9);
}

}  // namespace
