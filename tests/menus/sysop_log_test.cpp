// What the sysop does at the keyboard leaves one line in MVMON.LOG, once it is done: scripted
// keys in the headless console, the log's lines checked byte for byte.
#include <gtest/gtest.h>

#include <functional>
#include <regex>
#include <string>

#include "MVINIT/bbs_files.h"
#include "common/files.h"
#include "support/held_lock.h"
#include "support/test_bbs.h"

namespace {

using testing_support::Caller;
using testing_support::TestBbs;
using testing_support::TestConsole;
using Term = platform::VirtualTerminal;
namespace sc = platform::scan;

void Downs(Term& term, int n) {
  for (int i = 0; i < n; ++i) term.Extended(sc::kDown);
}

// A menu key and one of its items, then the keys that answer what it asks.
void Menu(Term& term, int fkey, int item, std::string_view answer = "") {
  term.Extended(sc::F(fkey));
  Downs(term, item - 1);
  term.Keys("\r");
  if (!answer.empty()) term.Keys(answer);
}

// The message of the log's last "Sysop:" line, each line "mm-dd-yyyy hh:mm:ss " on the
// virtual clock's day, the message, CR LF; "(none)" when there is none.
std::string LastAction(const std::string& log) {
  static const std::regex line(R"(12-22-2026 \d\d:\d\d:\d\d (.*)\r\n)");
  std::string last = "(none)";
  std::size_t start = log.find("\r\n") + 2;  // after the creation line
  for (std::size_t end; (end = log.find("\r\n", start)) != std::string::npos; start = end + 2) {
    std::smatch m;
    const std::string text = log.substr(start, end + 2 - start);
    if (!std::regex_match(text, m, line)) return "(a line without its date and time: " + text + ")";
    if (m[1].str().starts_with("Sysop: ")) last = m[1].str();
  }
  return start == log.size() ? last : "(the log does not end with CR LF)";
}

struct Case {
  const char* name;
  std::function<void(Term&)> keys;
  std::string logged;    // the log's last "Sysop:" message afterwards
  int lockedRecord = 0;  // a record another program keeps locked meanwhile
};

void PrintTo(const Case& c, std::ostream* os) {
  *os << c.name;
}

class SysopLog : public ::testing::TestWithParam<Case> {};

TEST_P(SysopLog, OneLineForTheActionOnceItIsDone) {
  const Case& c = GetParam();
  TestBbs bbs(3);
  bbs.WriteNode(1, Caller("ANN LEE"));
  std::string level(mvinit::kSecLevelRecordLength, '\0');
  level.replace(0, 6, "\x05SYSOP");
  bbs.dir.Write("SECLEVEL.DAT", level);
  TestConsole tc(bbs);
  tc.Run();  // started and refreshed: the caller is on the node list
  const auto lock = c.lockedRecord ? std::make_unique<testing_support::HeldLock>(bbs.dir.File("NODEINFO.DAT"),
                                                                                 c.lockedRecord)
                                   : nullptr;
  c.keys(*tc.vm.terminal);
  tc.vm.terminal->Pass(20);  // longer than two writes wait for a lock
  tc.Run();
  EXPECT_EQ(LastAction(bbs.Log()), c.logged) << bbs.Log();
  if (lock) {
    EXPECT_LT(bbs.Log().rfind("FILE LOCK FAILED"), bbs.Log().rfind("Sysop: "));  // after the tries
  }
}

const std::string kLocked = " (" + common::DosErrorText(70) + ")";

INSTANTIATE_TEST_SUITE_P(
    Actions, SysopLog,
    ::testing::Values(
        Case{"NodeDownAfterLogoff", [](Term& t) { Menu(t, 6, 1); },
             "Sysop: node 1 down when its caller logs off"},
        Case{"NodeDownNow", [](Term& t) { Menu(t, 6, 2); }, "Sysop: node 1 down now"},
        Case{"NodeDownAndReboot", [](Term& t) { Menu(t, 6, 3); },
             "Sysop: node 1 down now and marked for a reboot"},
        Case{"EveryNodeDownAfterLogoff", [](Term& t) { Menu(t, 6, 4, "Y"); },
             "Sysop: every node down as its caller logs off"},
        Case{"EveryNodeDownNow", [](Term& t) { Menu(t, 6, 5, "y"); }, "Sysop: every node down now"},
        Case{"EveryNodeDownAndReboot", [](Term& t) { Menu(t, 6, 6, "Y"); },
             "Sysop: every node down now and marked for a reboot"},
        Case{"NodeUp", [](Term& t) { Menu(t, 6, 7); }, "Sysop: node 1 up"},
        Case{"EveryNodeUp", [](Term& t) { Menu(t, 6, 8); }, "Sysop: every node up"},
        Case{"NotConfirmedIsNotLogged", [](Term& t) { Menu(t, 6, 5, "N"); }, "(none)"},
        Case{"EscapeIsNotLogged", [](Term& t) { Menu(t, 7, 3, "\x1b"); }, "(none)"},
        Case{"SecurityLevel", [](Term& t) { Menu(t, 7, 1, "\r"); },
             "Sysop: security level of ANN LEE on node 1 set to SYSOP"},
        Case{"DueOffTime",
             [](Term& t) {
               Menu(t, 7, 2);
               t.Extended(sc::kPgUp);
               t.Keys("\r");
             },
             "Sysop: due-off time of ANN LEE on node 1 set to 23:05:00 12-22-2026"},
        Case{"CallerLoggedOff", [](Term& t) { Menu(t, 7, 3, "Y"); }, "Sysop: ANN LEE on node 1 logged off"},
        Case{"FlagOfOneNode",
             [](Term& t) {
               t.Keys("\r");  // the node's detail
               Menu(t, 3, 2);
             },
             "Sysop: flag Printer Present set on node 1"},
        Case{"FlagOfEveryNode",
             [](Term& t) {
               t.Extended(sc::F(2));  // the statistics
               Menu(t, 3, 3, "n");
             },
             "Sysop: flag Page allowed cleared on every node"},
        Case{"TotalCallsOfEveryNode",
             [](Term& t) {
               t.Extended(sc::F(2));
               Menu(t, 3, 17, "Y");
             },
             "Sysop: total calls of every node reset"},
        Case{"StatisticsReset",
             [](Term& t) {
               t.Extended(sc::F(2));
               t.Extended(sc::F(4));
               t.Keys("Y");
             },
             "Sysop: system statistics reset"},
        // A write that could not be made is said in the same line, after the file's own lines.
        Case{"LockedNode", [](Term& t) { Menu(t, 6, 2); }, "Sysop: node 1 down now failed" + kLocked, 2},
        Case{"LockedNodeOfEvery", [](Term& t) { Menu(t, 6, 5, "Y"); },
             "Sysop: every node down now failed for node 2" + kLocked, 3},
        Case{"LockedSystemRecord",
             [](Term& t) {
               t.Extended(sc::F(2));
               t.Extended(sc::F(4));
               t.Keys("Y");
             },
             "Sysop: system statistics reset failed" + kLocked, 1}),
    [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

// The time editor writes nothing when the caller has left while it was open, and says so.
TEST(SysopLog, ADueOffTimeForACallerWhoHasLeftIsNotSet) {
  TestBbs bbs(2);
  bbs.WriteNode(1, Caller("ANN LEE"));
  TestConsole tc(bbs);
  tc.Run();
  mvfile::NodeRecord gone;
  gone.statusCode = mvfile::kStatusUp;
  bbs.WriteNode(1, gone);  // the node list still shows the caller
  Menu(*tc.vm.terminal, 7, 2);
  tc.vm.terminal->Extended(sc::kUp);
  tc.vm.terminal->Keys("\r");
  tc.Run();
  EXPECT_EQ(LastAction(bbs.Log()),
            "Sysop: due-off time of ANN LEE on node 1 set to 23:01:00 12-22-2026 failed: the caller has left "
            "the node");
  EXPECT_EQ(bbs.ReadNode(1).dueOffStamp.seconds, 0);
}

}  // namespace
