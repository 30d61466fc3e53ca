// The command lines of both programs: the option table parser, the whole-word switches.
#include "common/options.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "MVMON/options.h"
#include "support/run_program.h"
#include "support/test_bbs.h"

namespace {

// An empty third field makes a plain flag, so "--help=yes" is an error. "--config" must get a
// value, and its "FILE" turns up again in the missing-value error and in the help text.
constexpr common::OptionSpec kTable[] = {
    {"--help", "-h", "", "help"},
    {"--config", "", "FILE", "a file"},
};

// One row of the parser table. The words, config and help fields are compared only when error is
// empty, so the rows that expect an error leave them at placeholder values.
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
  // After an error only its text is checked; what else the result holds then is left open here.
  if (!c.error.empty()) return;
  EXPECT_EQ(r.words, c.words);
  EXPECT_EQ(r.Value("--config"), c.config);
  EXPECT_EQ(r.Has("--help"), c.help);
}

// Each name becomes part of a gtest name, so it must be unique and hold no spaces or dashes. The
// value is split at the first "=": "--config=x=y" gives "x=y". "--nope=1" is reported without its
// "=1". "-x" stays a word here because no DashWords argument is passed. The "--" itself is
// dropped, and what follows it is never matched against the table.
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

// Texts start in one column, two blanks after the longest left part: "  --config FILE" takes 15
// columns, so "  -h, --help" with its 12 is padded with five. An option without a short name
// starts at the margin, not under the other long names.
TEST(OptionHelp, OneAlignedLinePerOption) {
  EXPECT_EQ(common::OptionHelp(kTable),
            "  -h, --help     help\n"
            "  --config FILE  a file\n");
}

// A program that takes no "-x" words refuses one as it refuses "--x"; after "--" it is a word.
TEST(OptionParse, DashWordsRefusedWhenTheProgramAsks) {
  using common::DashWords;
  // "/D" is a word in both modes; only the leading dash of "-V" makes the difference.
  const std::vector<std::string> args = {"/D", "-V"};
  EXPECT_EQ(common::ParseArguments(kTable, args, DashWords::kRefuse).error, "unknown option -V");
  EXPECT_EQ(common::ParseArguments(kTable, args, DashWords::kKeep).words, args);
  const common::ParsedArguments r =
      common::ParseArguments(kTable, std::vector<std::string>{"-h", "-", "--", "-x"}, DashWords::kRefuse);
  // A lone "-" counts as a word even under kRefuse, and a known short option such as "-h" is still
  // taken as an option.
  EXPECT_EQ(r.error, "");
  EXPECT_TRUE(r.Has("--help"));
  EXPECT_EQ(r.words, (std::vector<std::string>{"-", "-x"}));
}

// Each program as a script starts it: help and version print and end with 0, a single-dash
// word that is no switch is refused with one line and 2 (for MVFRONT 1: its batch file
// takes 2 for a reboot), and nothing is written.
TEST(ProgramCommandLines, HelpVersionAndUnknownShortOptions) {
  // The text in out is a prefix, so the empty string matches whatever was printed, and version
  // rows carry their line end to pin the whole number. The text in err must match in full, which
  // also proves that the successful runs print nothing there.
  struct Case {
    const char* program;
    const char* args;
    int code;
    const char* out;  // the start of standard output
    const char* err;  // the whole of standard error
  } cases[] = {
      {"MVMON", "-V", 2, "", "MVMON: unknown option -V (MVMON --help lists the options)\n"},
      {"MVMON", "/D -x", 2, "", "MVMON: unknown option -x (MVMON --help lists the options)\n"},
      {"MVMON", "-h", 0, "Usage: MVMON [/D] [/U]", ""},
      {"bbs-sim", "--version", 0, "bbs-sim 2.16\n", ""},
      {"bbs-sim", "--help", 0, "usage: bbs-sim init DIR", ""},
      {"bbs-sim", "init . -x", 2, "", "bbs-sim: unknown option -x (bbs-sim --help lists the options)\n"},
      {"bbs-sim", "init", 2, "",
       "bbs-sim: a command and a directory are needed (bbs-sim --help lists the options)\n"},
      {"bbs-sim", "init . --nodes 255", 2, "",
       "bbs-sim: '--nodes 255' is not understood (nodes 1-254, speed up to 10000) (bbs-sim --help lists the "
       "options)\n"},
      {"mvplay", "--help", 0, "Usage: mvplay [-b NAME] MML...", ""},
      {"mvplay", "--version", 0, "mvplay 2.16\n", ""},
      {"mvplay", "-q C", 2, "", "mvplay: unknown option -q (mvplay --help lists the options)\n"},
      {"mvplay", "-b silent -- T255L64C", 0, "backend: silent\nT255L64C: 1 notes", ""},
      {"MVFRONT", "--help", 0, "Usage: MVFRONT NODE", ""},
      {"MVFRONT", "-v", 1, "", "MVFRONT: unknown option -v (MVFRONT --help lists the options)\n"},
      {"MVFRONT", "3 --sond alsa", 1, "",
       "MVFRONT: unknown option --sond (MVFRONT --help lists the options)\n"},
      {"MVFRONT", "3 --sound", 1, "",
       "MVFRONT: option --sound needs a value (NAME) (MVFRONT --help lists the options)\n"},
      {"MVFRONT", "3 --sound loud", 1, "",
       "MVFRONT: unknown sound backend loud (MVFRONT --help lists them)\n"},
  };
  // A new directory for each row lets the emptiness check below blame one command line. The "init
  // ." rows need it most: a bad option after a valid command must be found before init creates its
  // first file.
  for (const Case& c : cases) {
    const testing_support::TempDir dir;
    const testing_support::RunResult r = testing_support::RunBuilt(dir.path(), c.program, c.args);
    const std::string what = std::string(c.program) + " " + c.args;
    EXPECT_EQ(r.code, c.code) << what;
    EXPECT_TRUE(r.out.starts_with(c.out)) << what << ": " << r.out;
    EXPECT_EQ(r.err, c.err) << what;
    EXPECT_TRUE(std::filesystem::is_empty(dir.path())) << what;
  }
}

// HasSwitch compares whole arguments and minds case: "/Users" only begins with "/U", "x/D" only
// ends in "/D", and "/d" is not "/D". The place of the switch among the arguments doesn't matter.
TEST(ConsoleSwitches, OnlyWholeArgumentsCount) {
  const std::vector<std::string> args = {"/home/sysop/Downloads", "/Users", "/d", "x/D"};
  EXPECT_FALSE(mvmon::HasSwitch(args, "/D"));
  EXPECT_FALSE(mvmon::HasSwitch(args, "/U"));
  EXPECT_TRUE(mvmon::HasSwitch({"~/Downloads", "/U", "/D"}, "/D"));
}

// A path that holds "/D" and "/U" brings nothing down or up.
TEST(ConsoleSwitches, PathArgumentLeavesTheNodesAlone) {
  // The two nodes start in opposite states so that either switch would leave a trace: "/D" taken
  // from the first path would show as a new MVMDN.1, "/U" taken from the second as a missing
  // MVMDN.2.
  testing_support::TestBbs bbs(2);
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
