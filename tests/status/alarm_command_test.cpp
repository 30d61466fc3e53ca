// The alarm command: what it gets (the environment only), what it cannot do (run a caller's
// name), its limits (four at once, a time limit with its process group), what it logs, and
// the console raising it once per occasion without ever waiting for it.
#include "MVMON/alarm/alarm_command.h"

#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "MVFILE/node_record.h"
#include "MVMON/mvmon.h"
#include "common/dates.h"
#include "common/format.h"
#include "console/console.h"
#include "platform/keyboard.h"
#include "support/test_bbs.h"

namespace {

using mvmon::AlarmCommand;
using testing_support::Caller;
using testing_support::TempDir;
using testing_support::TestBbs;
using testing_support::TestConsole;

// Collects what an AlarmCommand logs. The sink holds a pointer to this object, so the Log must be
// declared before the command and outlive it; a command still writes lines while it is being
// destroyed.
struct Log {
  std::vector<std::string> lines;
  AlarmCommand::LogSink Sink() {
    return [this](std::string_view line) { lines.emplace_back(line); };
  }
  bool Has(const std::string& text) const {
    for (const std::string& l : lines)
      if (l.find(text) != std::string::npos) return true;
    return false;
  }
};

// Tests the condition every 10 ms until it holds or the time is up. The condition comes before the
// clock, so one that already holds succeeds even with 0 seconds.
bool WaitFor(const std::function<bool()>& pred, double seconds) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (!pred()) {
    if (std::chrono::steady_clock::now() > until) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return true;
}

// Calls Poll before each look at Running and gives true once no command is left. On false some
// were still running, and their output and log lines may be incomplete.
bool Finish(AlarmCommand& a, double seconds = 5) {
  return WaitFor(
      [&] {
        a.Poll();
        return a.Running() == 0;
      },
      seconds);
}

// Makes the path one word for the shell. A path with a single quote in it would end the quoting
// early.
std::string Quoted(const std::string& path) {
  return "'" + path + "'";
}

// A command that appends one line of its four variables to the file "got". The double quotes keep
// each value one argument whatever is in it, and the values never stand in the printf format.
std::string RecordLine(const TempDir& dir) {
  return "printf '%s|%s|%s|%s\\n' \"$MVMON_ALARM\" \"$MVMON_NODE\" \"$MVMON_CALLER\" \"$MVMON_TEXT\" >>" +
         Quoted(dir.File("got"));
}

TEST(AlarmCommand, GetsTheDetailsOnlyInItsEnvironmentAndAShellNameRunsNothing) {
  TempDir dir;
  Log log;
  AlarmCommand a(RecordLine(dir), 30, log.Sink());
  // Tries command substitution, a semicolon, backquotes, both kinds of quote and a pipe. Each of
  // the four touch commands names a file of its own, so a file that appears tells which one was
  // run.
  const std::string evil = "$(touch " + dir.File("p1") + "); touch " + dir.File("p2") + " `touch " +
                           dir.File("p3") + "` ' \" |touch " + dir.File("p4");
  a.Raise("page", 3, evil, "User " + evil + " Paged the sysop!");
  a.Raise("systemdown", 0, "", "Every node is down");
  ASSERT_TRUE(Finish(a));
  const std::string got = dir.Read("got");
  // The two commands run side by side and may write in either order, so each line is searched for
  // by itself.
  EXPECT_NE(got.find("page|3|" + evil + "|User " + evil + " Paged the sysop!\n"), std::string::npos) << got;
  // Node 0 stands for no node and reaches the command as an empty value, as does the empty caller.
  EXPECT_NE(got.find("systemdown|||Every node is down\n"), std::string::npos) << got;
  for (const char* f : {"p1", "p2", "p3", "p4"}) EXPECT_FALSE(dir.Exists(f)) << f;
  EXPECT_TRUE(log.lines.empty());
}

TEST(AlarmCommand, OneThatHangsIsKilledWithItsProcessGroupAtItsLimit) {
  TempDir dir;
  Log log;
  // The shell leaves a sleep in the background, notes its process id and waits. Killing the shell
  // alone would let that sleep run on.
  AlarmCommand a("sleep 30 & echo $! >" + Quoted(dir.File("bg")) + "; wait", 0.3, log.Sink());
  const auto start = std::chrono::steady_clock::now();
  a.Raise("hung", 2, "Hal", "Possible Hung Node # 2 Detected");
  // The process id must be on file before the command is killed, or there would be nothing to
  // check afterwards.
  ASSERT_TRUE(WaitFor([&] { return dir.Exists("bg") && !dir.Read("bg").empty(); }, 5));
  ASSERT_TRUE(Finish(a));
  const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  EXPECT_GE(took, 0.3);
  // Far below the 30 seconds of the sleep, so the command cannot have ended by itself.
  EXPECT_LT(took, 2.0);
  EXPECT_TRUE(log.Has("Alarm command (hung, node 2) killed after 0.3 s")) << log.lines.size();
  const pid_t bg = std::stoi(dir.Read("bg"));
  // Signal 0 sends nothing and only asks whether the process exists. A killed process can be found
  // until it has been reaped, hence the wait.
  EXPECT_TRUE(WaitFor([&] { return kill(bg, 0) != 0; }, 2)) << "the background sleep outlived its command";
}

TEST(AlarmCommand, AtMostFourRunAndTheOccasionsDroppedAreCountedInOneLine) {
  Log log;
  {
    AlarmCommand a("sleep 30", 30, log.Sink());
    // Six occasions against a limit of four: nodes 1 to 4 get a command, 5 and 6 are dropped.
    for (int n = 1; n <= 6; ++n) a.Raise("vip", n, "Vic", "VIP caller Vic detected on system");
    EXPECT_EQ(a.Running(), 4);
    EXPECT_TRUE(log.lines.empty());
  }
  // Both lines were written when the block ended and destroyed the command; the log lives outside
  // the block to receive them.
  ASSERT_EQ(log.lines.size(), 2u);
  EXPECT_EQ(log.lines[0], "Alarm command: 2 occasions dropped while 4 commands were running");
  EXPECT_EQ(log.lines[1], "Alarm command: 4 still running at the end, stopped");
}

TEST(AlarmCommand, ItsOutputIsLoggedCleanedAndCutAndAFailureIsNamed) {
  Log log;
  // The first line has an escape character, a tab and a carriage return, the second is 300
  // characters long, and 30 short lines follow before exit code 3.
  AlarmCommand a(
      "printf 'a\\033[31mred\\tx\\r\\n'; head -c 300 /dev/zero | tr '\\000' y; echo; "
      "for i in $(seq 30); do echo line$i; done; exit 3",
      30, log.Sink());
  a.Raise("sectrap", 5, "Sy", "Security Trap caller Sy At level TWIT detected on system");
  ASSERT_TRUE(Finish(a));
  ASSERT_GE(log.lines.size(), 3u);
  // Only the escape character itself goes, so "[31m" stays as plain text; the tab becomes a blank
  // and the carriage return is dropped.
  EXPECT_EQ(log.lines[0], "Alarm command: a[31mred x");
  EXPECT_EQ(log.lines[1], "Alarm command: " + std::string(200, 'y'));
  EXPECT_TRUE(log.Has("Alarm command (sectrap, node 5): further output not logged"));
  // The two lines above and line1 to line18 make 20, so line19 would be the 21st.
  EXPECT_FALSE(log.Has("line19"));
  EXPECT_EQ(log.lines.back(), "Alarm command (sectrap, node 5) ended with exit code 3");
}

// A command that started, said a line and ended with the shell's "not found" code is still
// one that ran.
TEST(AlarmCommand, OneThatRanAndExited127IsLoggedWithItsCodeAndLine) {
  Log log;
  AlarmCommand a("echo 'notifier: no such recipient'; exit 127", 30, log.Sink());
  a.Raise("page", 1, "Ann", "User Ann Paged the sysop!");
  ASSERT_TRUE(Finish(a));
  EXPECT_EQ(log.lines, (std::vector<std::string>{"Alarm command: notifier: no such recipient",
                                                 "Alarm command (page, node 1) ended with exit code 127"}));
}

TEST(AlarmCommand, OneThatCannotStartGivesOneLogLine) {
  Log log;
  // The path does not exist, so the failure to start must be the single thing logged, with no exit
  // code line after it.
  AlarmCommand a("/no/such/notifier --urgent", 30, log.Sink());
  a.Raise("page", 1, "Ann", "User Ann Paged the sysop!");
  ASSERT_TRUE(Finish(a));
  ASSERT_EQ(log.lines.size(), 1u);
  // rfind from position 0 matches only at the beginning, so this tests how the line starts.
  EXPECT_EQ(log.lines[0].rfind("Alarm command could not start (page, node 1): ", 0), 0u) << log.lines[0];
  EXPECT_NE(log.lines[0].find("/no/such/notifier"), std::string::npos) << log.lines[0];
}

// Starts the console of tc with the alarm command, as the program does.
void StartWith(TestConsole& tc, AlarmCommand& alarm) {
  mvmon::StartConsole(*tc.con, &alarm);
  // The console was started here directly, so the flag is set by hand to tell tc.
  tc.started = true;
}

// A console on the virtual machine with the alarm command.
struct ConsoleRig {
  ConsoleRig(int nodes, const std::string& config, const std::string& command)
      : bbs(nodes, config), tc(bbs), alarm(command, 30, log.Sink()) {
    StartWith(tc, alarm);
  }
  // Moves the terminal's virtual time on and lets the console work through it, so 30 seconds of
  // refreshes do not take 30 real ones.
  void Passes(double seconds) {
    tc.vm.terminal->Pass(seconds);
    tc.Run();
  }
  // The order matters: tc is built on bbs, and alarm takes its sink from log. Destruction goes the
  // other way, so the console and the log are still there when alarm stops its commands.
  TestBbs bbs;
  TestConsole tc;
  Log log;
  AlarmCommand alarm;
};

// Splits at newlines and drops whatever follows the last one, so a line still being written is not
// counted.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t pos = 0;
  for (std::size_t end; (end = text.find('\n', pos)) != std::string::npos; pos = end + 1)
    lines.push_back(text.substr(pos, end - pos));
  return lines;
}

TEST(AlarmCommandInTheConsole, RunsOncePerOccasion) {
  TempDir out;
  const std::string command = "echo \"$MVMON_ALARM $MVMON_NODE $MVMON_CALLER\" >>" + Quoted(out.File("got")) +
                              "; echo \"$MVMON_TEXT\" >>" + Quoted(out.File("texts"));
  // VIC is listed as a VIP and also has the TWIT level, so node 2 raises two alarms; with the page
  // and the hung node that makes four, just what may run at once.
  ConsoleRig rig(3, "USER=VIC\r\nBADCALLER=BAD GUY\r\nSECURITY=TWIT\r\n", command);
  mvfile::NodeRecord paging = Caller("ANN");
  paging.flags[mvfile::kFlagPagingSysop] = true;
  rig.bbs.WriteNode(1, paging);
  mvfile::NodeRecord vip = Caller("VIC");
  vip.secLevel = "TWIT";
  rig.bbs.WriteNode(2, vip);
  mvfile::NodeRecord hung = Caller("HAL");
  hung.dueOffStamp.day -= 1;  // due off yesterday
  rig.bbs.WriteNode(3, hung);
  rig.Passes(30);  // several refreshes and a new minute
  ASSERT_TRUE(Finish(rig.alarm));
  std::vector<std::string> got = Lines(out.Read("got"));
  // The commands run in parallel and append in any order, so the lines are sorted before they are
  // compared.
  std::sort(got.begin(), got.end());
  EXPECT_EQ(got, (std::vector<std::string>{"hung 3 HAL", "page 1 ANN", "sectrap 2 VIC", "vip 2 VIC"}));
  // The text is the alarm's one line, naming the node, as --watch gives it.
  std::vector<std::string> texts = Lines(out.Read("texts"));
  std::sort(texts.begin(), texts.end());
  EXPECT_EQ(texts, (std::vector<std::string>{
                       "Node 1: User ANN Paged the sysop!",
                       "Node 2: Security Trap caller VIC At level TWIT detected on system",
                       "Node 2: VIP caller VIC detected on system",
                       "Possible Hung Node # 3 Detected;  HAL was due off system at 23:00 On 12-21-2026"}));

  // The same caller paging again is the same occasion; after a log-off, a new caller is a
  // new one, and so is a bad caller.
  paging.flags[mvfile::kFlagPagingSysop] = true;
  rig.bbs.WriteNode(1, paging);
  rig.Passes(12);
  // A record with no caller between the two callers, so that the page that follows is a new
  // occasion.
  mvfile::NodeRecord waiting;
  waiting.statusCode = mvfile::kStatusUp;
  rig.bbs.WriteNode(1, waiting);
  rig.Passes(6);
  mvfile::NodeRecord bad = Caller("BAD GUY");
  bad.flags[mvfile::kFlagPagingSysop] = true;
  rig.bbs.WriteNode(1, bad);
  rig.Passes(12);
  ASSERT_TRUE(Finish(rig.alarm));
  got = Lines(out.Read("got"));
  // Four from the first round and two for BAD GUY. A seventh line would mean that ANN's repeated
  // page had been raised again.
  ASSERT_EQ(got.size(), 6u);
  // The first four lines were complete before this round began, so only the two new ones need
  // sorting.
  std::sort(got.begin() + 4, got.end());
  EXPECT_EQ(got[4], "badcaller 1 BAD GUY");
  EXPECT_EQ(got[5], "page 1 BAD GUY");
  EXPECT_TRUE(rig.log.lines.empty());
}

TEST(AlarmCommandInTheConsole, RunsWhenTheWholeSystemIsDown) {
  TempDir out;
  TestBbs bbs(2);
  mvfile::NodeRecord down;
  for (int n = 1; n <= 2; ++n) bbs.WriteNode(n, down);
  TestConsole tc(bbs, "/D");
  Log log;
  AlarmCommand alarm("echo \"$MVMON_ALARM|$MVMON_NODE|$MVMON_TEXT\" >>" + Quoted(out.File("got")), 30,
                     log.Sink());
  StartWith(tc, alarm);
  tc.vm.terminal->Pass(20);
  tc.Run();
  ASSERT_TRUE(Finish(alarm));
  // Exactly one line for both nodes and for the whole 20 seconds, with the node left empty.
  EXPECT_EQ(out.Read("got"), "systemdown||Every node is down\n");
}

TEST(AlarmCommandInTheConsole, RunsWhenAScheduledEventStarts) {
  TempDir out;
  using common::Pad;
  // The fields have fixed widths, with no separators: the name is padded to 20, 10 blanks follow,
  // then the two times, so a wrong padding would shift all that comes after it.
  const std::string event = "EVENT=" + Pad("Nightly up", 20) + Pad("", 10) + "11:00" + "13:00" + "D" +
                            "SMTWTFS" + "  " + Pad("UP", 20) + "\r\n";
  ConsoleRig rig(2, event, "echo \"$MVMON_ALARM|$MVMON_NODE|$MVMON_TEXT\" >>" + Quoted(out.File("got")));
  rig.Passes(70);  // past the top of a minute: the events are checked again
  ASSERT_TRUE(Finish(rig.alarm));
  EXPECT_EQ(out.Read("got"), "event||Event NIGHTLY UP started: UP\n");
}

TEST(AlarmCommandInTheConsole, AKeyIsHandledWhileFourCommandsHang) {
  ConsoleRig rig(4, "", "sleep 30");
  // Four nodes page at once, one command each, which fills the limit with commands that sleep for
  // 30 seconds.
  for (int n = 1; n <= 4; ++n) {
    mvfile::NodeRecord paging = Caller("P" + std::to_string(n));
    paging.flags[mvfile::kFlagPagingSysop] = true;
    rig.bbs.WriteNode(n, paging);
  }
  rig.Passes(6);
  ASSERT_EQ(rig.alarm.Running(), 4);
  const auto start = std::chrono::steady_clock::now();
  rig.tc.vm.terminal->Extended(60);  // F2: statistics
  rig.tc.Run();
  const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  EXPECT_EQ(rig.tc.con->state.viewMode, console::kViewStats);
  // This is real time, unlike the virtual time of Passes. Waiting for even one of the commands
  // would go far over it.
  EXPECT_LT(took, 0.5);
  // All four are still there, so the key was not handled at the cost of stopping them.
  EXPECT_EQ(rig.alarm.Running(), 4);
}

}  // namespace
