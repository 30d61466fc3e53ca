// The command lines of both programs: the option table parser, the whole-word switches.
#include "common/options.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "MVMON/options.h"
#include "support/test_bbs.h"

namespace {

// An empty third field makes an option a flag that takes no value. A name such as FILE makes it
// take one, and that name also appears in the missing-value error and the help text.
constexpr common::OptionSpec kTable[] = {
    {"--help", "-h", "", "help"},
    {"--config", "", "FILE", "a file"},
};

struct ParseCase {
  const char* name;
  std::vector<std::string> args;
  std::string error;  // expected error text, empty for none
  std::vector<std::string> words;
  std::string config;  // value of --config
  bool help = false;
};

class OptionParse : public ::testing::TestWithParam<ParseCase> {};

TEST_P(OptionParse, GivesOptionsWordsOrOneError) {
  const ParseCase& c = GetParam();
  const common::ParsedArguments r = common::ParseArguments(kTable, c.args);
  EXPECT_EQ(r.error, c.error);
  // When an error is expected, only its text is compared. UnknownLongOption has the word 3 before
  // the bad option, but its empty words list says nothing about what the parser keeps.
  if (!c.error.empty()) return;
  EXPECT_EQ(r.words, c.words);
  EXPECT_EQ(r.Value("--config"), c.config);
  EXPECT_EQ(r.Has("--help"), c.help);
}

// ValueAfterEquals shows that only the first equals sign splits: --config=x=y gives x=y. The
// lambda turns each name into part of a test name, so names must be unique and made of letters and
// digits.
INSTANTIATE_TEST_SUITE_P(
    Cases, OptionParse,
    ::testing::Values(
        ParseCase{"WordsStayInOrder", {"/D", "3", "-x", "/U"}, "", {"/D", "3", "-x", "/U"}, "", false},
        ParseCase{"ShortAndLongHelp", {"-h"}, "", {}, "", true},
        ParseCase{"ValueAsNextWord", {"--config", "a b.cfg", "7"}, "", {"7"}, "a b.cfg", false},
        ParseCase{"ValueAfterEquals", {"--config=x=y"}, "", {}, "x=y", false},
        ParseCase{"LastValueWins", {"--config=a", "--config", "b"}, "", {}, "b", false},
        ParseCase{"DoubleDashEndsOptions", {"--", "--help", "--nope"}, "", {"--help", "--nope"}, "", false},
        ParseCase{"UnknownLongOption", {"3", "--nope=1"}, "unknown option --nope", {}, "", false},
        ParseCase{"MissingValue", {"--config"}, "option --config needs a value (FILE)", {}, "", false},
        ParseCase{"ValueOnAFlag", {"--help=yes"}, "option --help takes no value", {}, "", false}),
    [](const ::testing::TestParamInfo<ParseCase>& info) { return std::string(info.param.name); });

// The longest left part, "--config FILE" with 13 characters, sets the column. "-h, --help" has 10,
// so it gets five blanks where the other gets two.
TEST(OptionHelp, OneAlignedLinePerOption) {
  EXPECT_EQ(common::OptionHelp(kTable),
            "  -h, --help     help\n"
            "  --config FILE  a file\n");
}

TEST(ConsoleSwitches, OnlyWholeArgumentsCount) {
  // Each argument comes close to a switch without equalling it: /D inside a path, /U starting a
  // longer word, the wrong case, and /D ending a word.
  const std::vector<std::string> args = {"/home/sysop/Downloads", "/Users", "/d", "x/D"};
  EXPECT_FALSE(mvmon::HasSwitch(args, "/D"));
  EXPECT_FALSE(mvmon::HasSwitch(args, "/U"));
  EXPECT_TRUE(mvmon::HasSwitch({"~/Downloads", "/U", "/D"}, "/D"));
}

// A path that holds "/D" and "/U" brings nothing down or up.
TEST(ConsoleSwitches, PathArgumentLeavesTheNodesAlone) {
  testing_support::TestBbs bbs(2);
  // Node 2's file exists beforehand so that a mistaken /U could show by its removal, as a mistaken
  // /D could by creating MVMDN.1.
  bbs.dir.Write("MVMDN.2", "");
  testing_support::TestConsole tc(bbs, "/home/sysop/Downloads /srv/Uploads");
  tc.vm.terminal->Pass(2);
  EXPECT_EQ(tc.Run(), -1);
  EXPECT_FALSE(bbs.dir.Exists("MVMDN.1"));
  EXPECT_TRUE(bbs.dir.Exists("MVMDN.2"));
  EXPECT_FALSE(bbs.ReadNode(1).flags[9]);
  EXPECT_EQ(tc.con->state.SystemDownState, console::SystemDown::kNormal);
}

}  // namespace
