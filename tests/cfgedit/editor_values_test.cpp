// Values through the editor and back to MVMON.CFG: a line of the known configuration is set,
// keys are typed, F2 saves, and the same line of the new file is compared. Values longer
// than their fields, invalid times and dates, a ";" in a program name, "+" in a date.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "cfgedit/editor_rig.h"
#include "common/format.h"

namespace {

using namespace editor_test;

std::string Repeat(const std::string& key, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += key;
  return out;
}

struct LineCase {
  const char* what;
  std::string key;     // the line's key
  std::string before;  // the line as MVMON.CFG holds it; empty: as the known file has it
  std::string keys;    // typed in the editor before F2
  std::string after;   // the line F2 writes
};

// One run per case: the line set, the keys, F2, the line read back.
void ExpectLines(const std::vector<LineCase>& cases) {
  for (const LineCase& c : cases) {
    EditorRun run;
    std::string config = KnownConfig(run.Dir());
    if (!c.before.empty()) config = WithLine(config, c.key, c.before);
    ASSERT_EQ(LineOf(config, c.key), c.before.empty() ? LineOf(config, c.key) : c.before) << c.what;
    run.bbs.dir.Write("MVMON.CFG", config);
    run.Keys(c.keys);
    run.Key(kF2);
    EXPECT_EQ(run.tc.Run(), -1) << c.what;
    EXPECT_EQ(run.tc.con->state.viewMode, 0) << c.what << ": the editor did not save";
    EXPECT_EQ(LineOf(run.Config(), c.key), c.after) << c.what;
  }
}

TEST(EditorValues, NumbersAboveThreeDigitsKeepEveryDigit) {
  ExpectLines({
      {"Enter on an hour's saver", "SAVER", "SAVER=3600", "i\r", "SAVER=3600"},
      {"Escape on it", "SAVER", "SAVER=3600", "i\x1b", "SAVER=3600"},
      {"a new four-digit saver", "SAVER", "SAVER=3600", "i7200\r", "SAVER=7200"},
      {"Enter on a long refresh", "REFRESH", "REFRESH=1000", "h\r", "REFRESH=1000"},
      {"Enter through a 20-minute tolerance", "HUNGTOLERANCE", "HUNGTOLERANCE=1200", "e\r\r\r",
       "HUNGTOLERANCE=1200"},
      {"Escape on the tolerance", "HUNGTOLERANCE", "HUNGTOLERANCE=1200", "e\r\r\x1b", "HUNGTOLERANCE=1200"},
      {"a five-digit tolerance typed", "HUNGTOLERANCE", "HUNGTOLERANCE=1200", "e\r\r30000\r",
       "HUNGTOLERANCE=30000"},
      {"Escape on a duration keeps the old one", "HUNGALARM", "HUNGALARM=9", "e\r4\x1b\r", "HUNGALARM=9"},
      {"a duration above 999 from the file", "CALLERALARM", "CALLERALARM=1500", "c\r\r", "CALLERALARM=1500"},
  });
}

// An item's letter and its value typed in one burst, as a sysop who knows the editor types
// them: the value reaches the field.
TEST(EditorValues, AnItemAndItsValueTypedInOneBurstAreAllTaken) {
  EditorRun run;
  run.Keys("h7\r");
  run.tc.vm.terminal->OneRead(3);
  run.Key(kF2);
  run.tc.Run();
  EXPECT_EQ(LineOf(run.Config(), "REFRESH"), "REFRESH=7");
  // Alt-F4 and the item in the same burst.
  TestBbs bbs(3);
  bbs.dir.Write("MVMON.CFG", KnownConfig(bbs.dir.path()));
  TestConsole tc(bbs);
  tc.Run();
  tc.vm.terminal->Extended(sc::kAltF4);
  tc.vm.terminal->Keys("h8\r");
  tc.vm.terminal->OneRead(4);
  tc.vm.terminal->Extended(kF2);
  tc.Run();
  EXPECT_EQ(LineOf(bbs.dir.Read("MVMON.CFG"), "REFRESH"), "REFRESH=8");
}

TEST(EditorValues, TheScreenShowsWholeNumbers) {
  EditorRun run;
  run.bbs.dir.Write("MVMON.CFG", WithLine(WithLine(WithLine(KnownConfig(run.Dir()), "SAVER", "SAVER=3600"),
                                                   "REFRESH", "REFRESH=1000"),
                                          "HUNGTOLERANCE", "HUNGTOLERANCE=1200"));
  run.Keys("e\r\r");  // on to the tolerance prompt
  run.tc.Run();
  EXPECT_EQ(run.Cell(9, 71, 6), "1000  ");
  EXPECT_EQ(run.Cell(10, 71, 6), "3600  ");
  EXPECT_TRUE(run.Shows("Enter The Hung Tolerance Duration   1200")) << run.tc.Row(14);
}

// What the sysop does not change is never cut, however long the file has it.
TEST(EditorValues, TextsLongerThanTheirFieldsAreKeptWhenLeftAlone) {
  const std::string hello = "HELLO %N%, THE SYSOP IS HERE. WHAT CAN I DO FOR YOU?";  // 52
  const std::string bye = "THANKS FOR THE CHAT, BACK TO THE BOARD YOU GO!";          // 46
  const std::string command = "C:\\TOOLS\\REPORTS\\MAKE-REPORT.EXE /ALL /QUIET /OUT=C:\\BBS\\R.TXT";
  const std::string event = "EVENT=" + kEvent.substr(0, 50);
  ExpectLines({
      {"Enter on a long greeting", "HELLOCHAT", "HELLOCHAT=" + hello, "q\r", "HELLOCHAT=" + hello},
      {"Escape on it", "HELLOCHAT", "HELLOCHAT=" + hello, "q\x1b", "HELLOCHAT=" + hello},
      {"Enter on a long good-bye", "BYECHAT", "BYECHAT=" + bye, "r\r", "BYECHAT=" + bye},
      {"a change at its end", "BYECHAT", "BYECHAT=" + bye, "r" + Repeat("{Right}", 45) + "?",
       "BYECHAT=" + bye.substr(0, 45) + "?"},
      {"Enter on a long batch prefix", "NODEBATPREF", "NODEBATPREF=NODEBATCH", "j\r",
       "NODEBATPREF=NODEBATCH"},
      {"Enter on a long program command", "PROG", "PROG=EDITOR;" + command, "p\r\rb\r\x1b\x1b",
       "PROG=EDITOR;" + command},
      {"a long event command left alone", "EVENT", event + command, "", event + command},
      {"Enter on it", "EVENT", event + command, "o\r\rf\r\x1b\x1b", event + command},
  });
}

// An event command runs to the end of its line, however long it is typed.
TEST(EditorValues, AnEventCommandTypedLongIsWrittenWhole) {
  const std::string event = "EVENT=" + kEvent.substr(0, 50);
  ExpectLines({
      {"typed over the old one", "EVENT", "", "o\r\rftouch AAAAAAAAAAAAAA.RAN BBBBBBBBBB.RAN\r\x1b\x1b",
       event + "touch AAAAAAAAAAAAAA.RAN BBBBBBBBBB.RAN"},
      {"a short one keeps the column's width", "EVENT", "",
       "o\r\rf" + Repeat("{Del}", 20) + "run.sh\r\x1b\x1b", event + common::Pad("run.sh", 20)},
  });
}

TEST(EditorValues, ADirectoryLongerThanItsFieldIsKept) {
  EditorRun run;
  const std::string deep = std::string("BBS-FILES-ON-THE-SHARED-DRIVE-OF-THE-OFFICE-") + std::string(30, 'X');
  std::filesystem::create_directory(run.bbs.dir.File(deep));
  std::filesystem::copy_file(run.bbs.dir.File("NODEINFO.DAT"), run.bbs.dir.File(deep + "/NODEINFO.DAT"));
  const std::string mvdir = "MVDIR=" + Upper(run.Dir()) + "/" + deep + "/";
  ASSERT_GT(mvdir.size(), 66u);
  run.bbs.dir.Write("MVMON.CFG", WithLine(KnownConfig(run.Dir()), "MVDIR", mvdir));
  run.Keys("a\r");
  run.Key(kF2);
  run.tc.Run();
  EXPECT_EQ(LineOf(run.Config(), "MVDIR"), mvdir);
}

// A ";" ends the name in a PROG line: the name field does not take it.
TEST(EditorValues, AProgramNameTakesNoSemicolon) {
  ExpectLines({
      {"; typed into a name", "PROG", "", "p\r\ra" + std::string("a;b\r") + "\x1b\x1b",
       "PROG=ABITOR;EDIT.COM /X"},
      {"+ and other marks are taken", "PROG", "", "p\r\ra" + std::string("c++\r") + "\x1b\x1b",
       "PROG=C++TOR;EDIT.COM /X"},
  });
}

// The event form, on the known file's one event.
TEST(EditorValues, EventTimesAndDatesAreValidOrKeepTheOldValue) {
  const std::string known = "EVENT=" + kEvent;
  const auto with = [&](std::size_t at, const std::string& text) {
    std::string line = known;
    line.replace(6 + at, text.size(), text);
    return line;
  };
  const std::string open = "o\r\r";      // the list's first entry, "M" for modify
  const std::string close = "\x1b\x1b";  // the form, then the list
  ExpectLines({
      {"hours deleted from the start time", "EVENT", "", open + "c{Del}{Del}\r" + close, known},
      {"a valid start time typed", "EVENT", "", open + "c0415" + close, with(30, "04:15")},
      {"the end time emptied", "EVENT", "", open + "d{Del}{Del}{Del}{Del}{Del}\r" + close, known},
      {"+ in the start time", "EVENT", "", open + "c+\r" + close, known},
      {"+ in the last-ran date", "EVENT", "", open + "b+\r" + close, known},
      {"Enter on a blank last-ran date", "EVENT", with(20, std::string(10, ' ')), open + "b\r" + close,
       with(20, std::string(10, ' '))},
      {"the last-ran date emptied", "EVENT", "", open + "b" + Repeat("{Del}", 10) + "\r" + close,
       with(20, std::string(10, ' '))},
      {"a partly typed date", "EVENT", with(20, std::string(10, ' ')), open + "b12\r" + close,
       with(20, std::string(10, ' '))},
      {"a whole date typed", "EVENT", "", open + "b01022027" + close, with(20, "01-02-2027")},
  });
}

}  // namespace

namespace {

TEST(EditorValues, ARefusedTimeOrDateIsToldOnTheFormForTwoSeconds) {
  const struct {
    std::string keys, message;
  } cases[] = {
      {"c{Del}{Del}\r", "Time must be hh:mm, 00:00 to 23:59"},
      {"d{Del}{Del}{Del}{Del}{Del}\r", "Time must be hh:mm, 00:00 to 23:59"},
      {"b1" + Repeat("{Del}", 9) + "\r", "Date must be mm-dd-yyyy, or blank"},
  };
  for (const auto& c : cases) {
    for (const bool waited : {false, true}) {
      EditorRun run;
      run.Keys("o\r\r" + c.keys);
      if (waited) run.tc.vm.terminal->Pass(2.1);
      EXPECT_EQ(run.tc.Run(), -1);
      const std::string row = run.tc.Row(17);
      EXPECT_EQ(row.find(c.message) != std::string::npos, !waited)
          << c.keys << (waited ? " after 2 s" : "") << row;
      if (waited) {
        EXPECT_TRUE(run.Shows("C - Event Start Time: 02:00")) << c.keys;  // the form again
      }
    }
  }
}

}  // namespace
