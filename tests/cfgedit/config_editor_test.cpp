// The configuration editor run headless inside the console: Alt-F4 opens it over a BBS
// directory, scripted keys edit the items, and the screen cells and MVMON.CFG's bytes are
// what is checked.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "cfgedit/editor_rig.h"
#include "common/format.h"

namespace {

using namespace editor_test;

TEST(ConfigEditor, ShowsEveryValueAtItsPlace) {
  EditorRun run;
  EXPECT_EQ(run.tc.Run(), -1);  // the script ends inside the editor
  const struct {
    int row, col;
    std::string text;
  } cells[] = {
      {5, 32, common::Pad(Upper(run.Dir()) + "/", 43)},
      {6, 32, common::Pad(Upper(run.Dir()) + "/", 43)},
      {8, 30, "OFF      "},
      {9, 30, "On - 7   "},
      {10, 30, "On - 9   "},
      {11, 30, "On - 5   "},
      {13, 30, "1 Active  "},
      {14, 30, "1 Active  "},
      {15, 30, "1 Active  "},
      {16, 30, "1 Active  "},
      {18, 30, "1 Active  "},
      {19, 30, "2 Active  "},  // the shell counts
      {21, 30, common::Pad("HELLO THERE", 43)},
      {22, 30, common::Pad("BYE NOW", 43)},
      {8, 71, "3  "},
      {9, 71, "5  "},
      {10, 71, "30 "},
      {11, 71, "NB   "},
      {16, 59, "Off"},
      {17, 59, "Off"},
      {18, 59, " On"},
      {19, 59, "Off"},
      {16, 68, " On"},
      {17, 68, "Off"},
      {18, 68, "Off"},
      {19, 68, " On"},
  };
  for (const auto& c : cells)
    EXPECT_EQ(run.Cell(c.row, c.col, c.text.size()), c.text) << c.row << "," << c.col;
  EXPECT_EQ(run.tc.Attr(8, 71), run.tc.con->colours.value);
  EXPECT_EQ(run.tc.con->state.viewMode, 4);
}

TEST(ConfigEditor, F2WritesTheFileInItsOrderAndKeepsTheOldOne) {
  EditorRun run;
  // Saving builds the file anew from the settings and does not edit the old text, so a line that
  // is no setting cannot survive in it. The backup must match the old file byte for byte.
  const std::string old = ";my notes\r\n" + KnownConfig(run.Dir());
  run.bbs.dir.Write("MVMON.CFG", old);
  run.Keys("h7\r");
  run.Key(kF2);
  EXPECT_EQ(run.tc.Run(), -1);
  EXPECT_EQ(run.Config(), KnownConfig(run.Dir(), "7"));  // the comment survives only in MVMON.CF1
  EXPECT_EQ(run.bbs.dir.Read("MVMON.CF1"), old);
  EXPECT_FALSE(run.bbs.dir.Exists("MVMON.CF$"));
  EXPECT_EQ(run.tc.con->settings.refresh, 7);  // read back after the editor
  EXPECT_EQ(run.tc.con->state.viewMode, 0);
}

TEST(ConfigEditor, AFailedWriteIsShownAndTheEditorStaysOpen) {
  EditorRun run;
  // A directory already holding the work file's name makes its creation fail while MVMON.CFG
  // itself could still be written. The old configuration must therefore come through whole, and
  // the edited value must stay in memory for another try.
  std::filesystem::create_directory(run.bbs.dir.File("MVMON.CF$"));  // the work file cannot be made
  run.Keys("h7\r");
  run.Key(kF2);
  EXPECT_EQ(run.tc.Run(), -1);
  EXPECT_EQ(run.Config(), KnownConfig(run.Dir()));
  EXPECT_NE(run.tc.Row(13).find("MVMON.CFG could not be written (DOS error"), std::string::npos)
      << run.tc.Row(13);
  EXPECT_EQ(run.tc.con->state.viewMode, 4);
  EXPECT_EQ(run.tc.con->settings.refresh, 7);  // the change is not lost
}

TEST(ConfigEditor, F3WritesNothingAndTheFileComesBack) {
  EditorRun run;
  // One number and one text are changed. Both must be back at the file's values afterwards, so
  // leaving with F3 has to undo the edits in memory as well as skip the write.
  run.Keys("h7\rjAB\r");
  run.Key(kF3);
  EXPECT_EQ(run.tc.Run(), -1);
  EXPECT_EQ(run.Config(), KnownConfig(run.Dir()));
  EXPECT_FALSE(run.bbs.dir.Exists("MVMON.CF1"));
  EXPECT_EQ(run.tc.con->settings.refresh, 5);
  EXPECT_EQ(run.tc.con->settings.nodeBatPref, "NB");
}

// Opened by the start because a file is missing, the editor says why over its first row,
// also after its help, until it is left.
TEST(ConfigEditor, OpenedForAMissingFileItSaysWhich) {
  TestBbs bbs(3);
  std::filesystem::remove(bbs.dir.File("MVMON.CFG"));
  TestConsole tc(bbs);
  // F1 covers the screen and the next key brings the editor back, so the message has to be drawn
  // again and not just once at the start.
  tc.vm.terminal->Extended(kF1);
  tc.vm.terminal->Keys("x");
  tc.Run();
  EXPECT_EQ(tc.Row(1, 1, 44), "Morvane! Monitor Configuration file Missing!");
  EXPECT_EQ(tc.con->state.viewMode, console::kViewConfig);
}

TEST(ConfigEditor, F1ShowsTheHelpUntilAKey) {
  EditorRun run;
  run.Key(kF1);
  EXPECT_EQ(run.tc.Run(), -1);
  EXPECT_TRUE(run.Shows("Help: Configuration Editor"));
  EXPECT_TRUE(run.Shows("F2   Save MVMON.CFG and leave"));
  EXPECT_EQ(run.Cell(25, 1, 8), "1 Help! ");
}

TEST(ConfigEditor, TheKeyLeavingTheHelpOrTheSaverOnlyWakesTheEditor) {
  // The help and the saver follow the same rule: the first h is used up by closing them, and only
  // the second one opens REFRESH, where 7 and Enter set the value.
  for (const std::uint8_t key : {kF1, kF4}) {
    EditorRun run;
    run.Key(key);
    run.Keys("h");  // would open REFRESH
    run.Keys("h7\r");
    run.Key(kF2);
    EXPECT_EQ(run.tc.Run(), -1);
    EXPECT_EQ(run.Config(), KnownConfig(run.Dir(), "7")) << int(key);
  }
}

TEST(ConfigEditor, F4StartsTheSaverAndAKeyOrTheMouseEndsIt) {
  EditorRun run;
  run.Key(kF4);
  run.tc.vm.terminal->Pass(3);
  EXPECT_EQ(run.tc.Run(), -1);
  EXPECT_TRUE(run.tc.con->state.SaverActive);
  EXPECT_TRUE(run.Shows("Screen Saver Active..."));
  EXPECT_FALSE(run.Shows("Configuration Editor"));

  // Moving the mouse is enough to end the saver, without a click. The editor must then be redrawn
  // with its values, not only its frame.
  EditorRun moved;
  moved.Key(kF4);
  moved.tc.vm.terminal->Pass(3);
  moved.tc.vm.terminal->MouseMove(20, 12);
  EXPECT_EQ(moved.tc.Run(), -1);
  EXPECT_FALSE(moved.tc.con->state.SaverActive);
  EXPECT_TRUE(moved.Shows("Configuration Editor"));
  EXPECT_EQ(moved.Cell(9, 71, 3), "5  ");  // the values are back
}

TEST(ConfigEditor, TheSaverNeverStartsByItselfInTheEditor) {
  EditorRun run;  // SAVER=30
  // Only the idle timer is off in the editor; F4 can still start the saver by hand, as the test
  // above shows.
  run.tc.vm.terminal->Pass(120);
  EXPECT_EQ(run.tc.Run(), -1);
  EXPECT_FALSE(run.tc.con->state.SaverActive);
  EXPECT_TRUE(run.Shows("Configuration Editor"));
}

TEST(ConfigEditor, F10EndsTheProgramWithoutWriting) {
  EditorRun run;
  run.Keys("h7\r");
  run.Key(sc::kF10);
  // A result of 0 means the program ended by itself, whereas -1 means it was still running when
  // the script ran out. The accepted edit is dropped without a question.
  EXPECT_EQ(run.tc.Run(), 0);
  EXPECT_EQ(run.Config(), KnownConfig(run.Dir()));
  EXPECT_EQ(run.tc.con->state.viewMode, 0);
}

// The number items and their limits; NODEINFO.DAT holds the system record and three nodes.
TEST(ConfigEditor, NumberItemsKeepTheirLimits) {
  const struct {
    std::string keys;
    std::string line;
  } cases[] = {
      {"g0\r", "MAXNODE=1\r\n"}, {"g50\r", "MAXNODE=3\r\n"}, {"g2\r", "MAXNODE=2\r\n"},
      {"g1\r", "MAXNODE=1\r\n"}, {"g3\r", "MAXNODE=3\r\n"},  {"g4\r", "MAXNODE=3\r\n"},
      {"h0\r", "REFRESH=1\r\n"}, {"h1\r", "REFRESH=1\r\n"},  {"h2\r", "REFRESH=2\r\n"},
      {"i5\r", "SAVER=10\r\n"},  {"i45\r", "SAVER=45\r\n"},  {"i9\r", "SAVER=10\r\n"},
      {"i10\r", "SAVER=10\r\n"}, {"i11\r", "SAVER=11\r\n"},
  };
  for (const auto& c : cases) {
    EditorRun run;
    run.Keys(c.keys);
    run.Key(kF2);
    run.tc.Run();
    EXPECT_NE(run.Config().find(c.line), std::string::npos) << c.keys;
  }
}

TEST(ConfigEditor, TextItemsLoseTrailingBlanksAndABlankPrefixWritesNoLine) {
  EditorRun run;
  // Five blanks trim to an empty prefix, and an empty prefix is left out of the file altogether,
  // not written as a key without a value.
  run.Keys("j     \r");
  run.Keys("qHow are you\x1b");  // not accepted: HELLOCHAT stays
  run.Keys("rsee you later\r");
  run.Key(kF2);
  run.tc.Run();
  const std::string cfg = run.Config();
  EXPECT_EQ(cfg.find("NODEBATPREF"), std::string::npos);
  EXPECT_NE(cfg.find("HELLOCHAT=HELLO THERE\r\n"), std::string::npos);
  EXPECT_NE(cfg.find("BYECHAT=See You Later\r\n"), std::string::npos);  // capitalised words
}

// A host path gets a "/" (and keeps "/" throughout) where a DOS path gets its "\".
TEST(ConfigEditor, HostDirectoryTypedWithOrWithoutSeparatorEndsWithSlash) {
  for (const std::string end : {"", "/", "\\"}) {
    EditorRun run;
    std::filesystem::create_directory(run.bbs.dir.File("LOGS"));
    for (const char* f : {"MAKEMORV.DAT", "SECLEVEL.DAT"})
      if (run.bbs.dir.Exists(f))
        std::filesystem::copy_file(run.bbs.dir.File(f), run.bbs.dir.File(std::string("LOGS/") + f));
    run.Keys("b");
    for (int i = 0; i < 60; ++i) run.Key(sc::kDel);
    run.Keys(run.Dir() + "/LOGS" + end + "\r");
    run.Key(kF2);
    run.tc.Run();
    const std::string want = run.Dir() + "/LOGS/";  // the case as typed
    EXPECT_NE(run.Config().find("MVLOGDIR=" + want + "\r\n"), std::string::npos) << end << run.Config();
  }
}

TEST(ConfigEditor, EscapeOnTheBbsDirectoryKeepsItWhileItsFileIsThere) {
  EditorRun run;
  // Escape throws away the typed letters and just leaves the item, because the old directory still
  // has its file. With the file missing, the same key ends the program, as a later test shows.
  run.Keys("aXYZ\x1b");
  run.Key(kF2);
  EXPECT_EQ(run.tc.Run(), -1);
  EXPECT_EQ(run.Config(), KnownConfig(run.Dir()));
}

TEST(ConfigEditor, NodeInfoFoundInTheLogDirectoryBecomesTheBbsDirectory) {
  EditorRun run;
  std::filesystem::create_directory(run.bbs.dir.File("EMPTY"));
  std::string cfg = KnownConfig(run.Dir());
  cfg.replace(0, cfg.find("\r\n"), "MVDIR=" + run.Dir() + "/EMPTY");
  run.bbs.dir.Write("MVMON.CFG", cfg);
  // The loader misses NODEINFO.DAT and opens the editor itself; the Alt-F4 key is drained.
  run.Key(kF2);
  EXPECT_EQ(run.tc.Run(), -1);
  EXPECT_EQ(run.Config(), KnownConfig(run.Dir()));
  EXPECT_EQ(run.tc.con->settings.bbsDir, Upper(run.Dir()) + "/");
}

TEST(ConfigEditor, EscapeOnADirectoryWhoseFileIsMissingEndsTheProgram) {
  EditorRun run;
  std::string cfg = KnownConfig(run.Dir());
  const std::size_t at = cfg.find("MVLOGDIR=");
  // Only the text up to this line's end is replaced, so the other settings stay valid and the
  // missing log folder is the only reason for the editor to open.
  cfg.replace(at, cfg.find("\r\n", at) - at, "MVLOGDIR=" + run.Dir() + "/NOWHERE\\");
  run.bbs.dir.Write("MVMON.CFG", cfg);
  run.Keys("\x1b");  // the check opens item B; this leaves it
  EXPECT_EQ(run.tc.Run(), 0);
  EXPECT_EQ(run.Config(), cfg);
}

// Commands and directories are written back in the case they were read in; every other
// value in upper case.
TEST(ConfigEditor, F2WritesCommandsAndDirectoriesInTheirOwnCase) {
  EditorRun run;
  const std::string event = "EVENT=" + common::Pad("Clean up", 30) + "03:0004:00D1111111  rm -f old/*.tmp";
  const std::string mixed = "MVDIR=" + run.Dir() + "/\r\nMVLOGDIR=" + run.Dir() +
                            "/\r\nMAXNODE=3\r\nPROG=Disk Space;df -h .\r\n" + event + "\r\n";
  run.bbs.dir.Write("MVMON.CFG", mixed);
  run.Key(kF2);
  EXPECT_EQ(run.tc.Run(), -1);
  const std::string cfg = run.Config();
  for (const std::string& line : {"MVDIR=" + run.Dir() + "/\r\n", "MVLOGDIR=" + run.Dir() + "/\r\n",
                                  std::string("PROG=DISK SPACE;df -h .\r\n"),
                                  "EVENT=" + common::Pad("CLEAN UP", 30) + "03:0004:00D1111111  " +
                                      common::Pad("rm -f old/*.tmp", 20) + "\r\n"})
    EXPECT_NE(cfg.find(line), std::string::npos) << line << cfg;
}

// While a field is open the frame's bottom line names it and the keys that end it; F10 in
// the field ends it as Escape does, then the program as F10 does, writing nothing.
TEST(ConfigEditor, TheBottomLineNamesTheOpenFieldAndF10EndsIt) {
  const std::string prompt = "Press the letter of an item to change it.";
  const std::string keys = "Enter: keep it  Esc: old value  F10: end MVMON";
  const struct {
    std::string typed;
    std::string bottom;  // row 23 from column 3 when the script ends
  } open[] = {
      {"h7", common::Pad("H) seconds between refreshes", 30) + keys},
      {"a", common::Pad("A) BBS folder (NODEINFO.DAT)", 30) + keys},
      {"q", common::Pad("Q) chat greeting, %N% you", 30) + keys},
      {"h7\r", common::Pad(prompt, 76)},  // closed again
  };
  for (const auto& c : open) {
    EditorRun run;
    run.Keys(c.typed);
    EXPECT_EQ(run.tc.Run(), -1);
    EXPECT_EQ(run.Cell(23, 3, 76), c.bottom) << c.typed;
  }
  for (const std::string typed : {"h7", "qHi there", "b"}) {
    EditorRun run;
    run.Keys(typed);
    run.Key(sc::kF10);
    EXPECT_EQ(run.tc.Run(), 0) << typed;
    EXPECT_EQ(run.Config(), KnownConfig(run.Dir())) << typed;
  }
}

// A first start in an empty folder opens item B: the bottom line says that Escape ends
// MVMON there, and F10 does what its label says.
TEST(ConfigEditor, AFirstStartSaysWhatItsOpenFieldWants) {
  for (const bool f10 : {false, true}) {
    testing_support::TempDir empty;
    TestConsole tc(empty, testing_support::Time::kScripted);
    std::filesystem::copy_file(std::string(MV_BUILD_DIR) + "/MVMON.SLB", tc.programFolder.File("MVMON.SLB"));
    tc.vm.terminal->Pass(1);
    if (f10) tc.vm.terminal->Extended(sc::kF10);
    EXPECT_EQ(tc.Run(), f10 ? 0 : -1);
    if (f10) {
      EXPECT_FALSE(empty.Exists("MVMON.CFG"));
      continue;
    }
    EXPECT_EQ(tc.Row(23, 3, 76), common::Pad(common::Pad("B) log folder (MAKEMORV.DAT)", 30) +
                                                 "Enter: keep it  Esc or F10: end MVMON",
                                             76));
    EXPECT_EQ(tc.Attr(6, 33), tc.con->colours.highlight);        // item B's field is open
    EXPECT_EQ(tc.Row(24, 1, 20), "\xC0\xC4 F2 Save and leave");  // the frame is on show
  }
}

TEST(ConfigEditor, MissingFileStartsTheEditorWithDefaultsAndF2LetsTheConsoleStart) {
  TestBbs bbs(3);
  std::filesystem::remove(bbs.dir.File("MVMON.CFG"));
  TestConsole tc(bbs);
  tc.vm.terminal->Pass(1);
  tc.vm.terminal->Extended(kF2);
  EXPECT_EQ(tc.Run(), -1);
  const std::string dir = bbs.dir.path() + "/";
  // The whole file is compared, so a changed default or a new key must be entered here too. There
  // is no MVDIR line when the editor starts without a file. MAXNODE stays 10 although the BBS has
  // three nodes: saving does not apply the limit that typing a number does.
  EXPECT_EQ(bbs.dir.Read("MVMON.CFG"),
            "MVLOGDIR=" + dir +
                "\r\nMAXNODE=10\r\nREFRESH=10\r\nSAVER=30\r\nCALLERALARM=5\r\nPAGEALARM=5\r\nHUNGALARM=5\r\n"
                "HUNGTOLERANCE=600\r\nSECALARM=5\r\nHELLOCHAT=Hi, this is %N% breaking in to chat\r\n"
                "BYECHAT=It was nice chatting with you\r\nUPBELL=OFF\r\nUPPRINTER=OFF\r\nUPPAGE=ON\r\n"
                "UPKEYBOARD=ON\r\nDNBELL=ON\r\nDNPRINTER=OFF\r\nDNPAGE=OFF\r\nDNKEYBOARD=ON\r\n");
  // With no earlier file there is nothing to keep, so no backup may appear.
  EXPECT_FALSE(bbs.dir.Exists("MVMON.CF1"));
  EXPECT_EQ(tc.con->state.viewMode, 0);  // the node list: the loader found everything
  EXPECT_EQ(tc.con->settings.refresh, 10);
}

}  // namespace
