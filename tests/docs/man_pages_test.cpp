// The man pages against the programs: every option --help prints and every key of the
// configuration table has its own entry, and the sample configurations read as they say.
#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "MVINIT/config_keys.h"
#include "MVINIT/config_parse.h"
#include "common/format.h"
#include "support/run_program.h"
#include "support/temp_dir.h"

namespace {

// A file that cannot be opened gives an empty string, so the tests fail later, on missing entries
// or an empty sample.
std::string ReadSource(const std::string& relative) {
  std::ifstream in(std::string(MV_SOURCE_DIR) + "/" + relative, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Roff escapes and quotes out of a line, as a reader sees it.
std::string Plain(std::string line) {
  line = std::regex_replace(line, std::regex(R"(\\f[BIRP])"), "");
  line = std::regex_replace(line, std::regex(R"(\\-)"), "-");
  // Comes after the font and hyphen passes. Done first, "\e-" would turn into "\-" and lose its
  // backslash.
  line = std::regex_replace(line, std::regex(R"(\\e)"), "\\");
  line = std::regex_replace(line, std::regex(R"(\\&)"), "");
  return std::regex_replace(line, std::regex("\""), "");
}

// The lines that head the entries (the line after each .TP) of one section.
std::vector<std::string> EntryHeads(const std::string& page, const std::string& section) {
  std::vector<std::string> heads;
  std::istringstream in(page);
  std::string line;
  bool inside = false, next = false;
  while (std::getline(in, line)) {
    // Every .SH line sets this anew, so the next section ends the search. The heading is compared
    // whole: quotes or a trailing blank would keep it from matching.
    if (line.rfind(".SH ", 0) == 0) inside = line == ".SH " + section;
    if (!inside) continue;
    if (next) heads.push_back(Plain(line));
    // Set after the current line has been handled, so it is the line following .TP that gets
    // collected. The prefix test also accepts .TP with an indent.
    next = line.rfind(".TP", 0) == 0;
  }
  return heads;
}

// The characters allowed on either side keep a word from matching inside a longer one: -h is not
// found in --help, nor --log in --log-file, while "KEY=value" still counts for KEY. Only slashes
// and hyphens are escaped, so a word with other regex characters would act as a pattern.
bool HasEntry(const std::vector<std::string>& heads, const std::string& word) {
  const std::regex whole("(^|[\\s,(\\[])" + std::regex_replace(word, std::regex(R"([/\-])"), R"(\$&)") +
                         "($|[\\s,=)\\]])");
  for (const std::string& head : heads)
    if (std::regex_search(head, whole)) return true;
  return false;
}

// Every option of a usage text's option lines (an indented -x, --long or /D, and its
// other spellings after a comma).
std::vector<std::string> OptionsOf(const std::string& usage) {
  std::vector<std::string> options;
  // The indent is required, so options named in running text or in an unindented usage line are
  // passed over. Group 2 holds all spellings: "  -h, --help  text" gives "-h, --help", which the
  // inner loop splits into two options.
  const std::regex line(R"((^|\n)[ \t]+((--?[a-z][a-z0-9-]*|/[A-Z])(, --?[a-z][a-z0-9-]*)*))");
  const std::regex word(R"(--?[a-z][a-z0-9-]*|/[A-Z])");
  for (std::sregex_iterator it(usage.begin(), usage.end(), line), end; it != end; ++it) {
    // Kept in a named string because the inner iterator points into it; a temporary would be gone
    // before the loop ran.
    const std::string spellings = (*it)[2];
    for (std::sregex_iterator w(spellings.begin(), spellings.end(), word); w != end; ++w)
      options.push_back(w->str());
  }
  return options;
}

// name is the program to run, page the path of its man page below the source folder.
struct Program {
  const char* name;
  const char* page;
};

class HelpOptions : public ::testing::TestWithParam<Program> {};

TEST_P(HelpOptions, EachHasAnEntryInTheManPage) {
  const Program& p = GetParam();
  testing_support::TempDir dir;
  const testing_support::RunResult help = testing_support::RunBuilt(dir.path(), p.name, "--help");
  ASSERT_EQ(help.code, 0) << help.err;
  const std::vector<std::string> options = OptionsOf(help.out);
  // Without a minimum, a usage text the patterns no longer match would give no options, and the
  // loop below would pass having checked nothing.
  ASSERT_GE(options.size(), 3u) << help.out;
  const std::vector<std::string> heads = EntryHeads(ReadSource(p.page), "OPTIONS");
  for (const std::string& option : options)
    EXPECT_TRUE(HasEntry(heads, option)) << option << " in " << p.page;
}

INSTANTIATE_TEST_SUITE_P(Programs, HelpOptions,
                         ::testing::Values(Program{"MVMON", "man/MVMON.1"},
                                           Program{"MVFRONT", "man/MVFRONT.1"},
                                           Program{"bbs-sim", "man/bbs-sim.1"}),
                         [](const auto& info) {
                           std::string name = info.param.name;
                           // GoogleTest does not accept a hyphen in a parameter name, so bbs-sim
                           // becomes bbssim.
                           std::erase(name, '-');
                           return name;
                         });

// Checks one way only: an entry on the page for a key the table lacks goes unnoticed.
TEST(ConfigurationPage, EveryKeyOfTheTableHasAnEntry) {
  const std::vector<std::string> heads = EntryHeads(ReadSource("man/MVMON.CFG.5"), "KEYS");
  for (const mvinit::ConfigKey& key : mvinit::ConfigKeys())
    EXPECT_TRUE(HasEntry(heads, std::string(key.name))) << key.name;
}

// The lines of the first example block that holds "MVDIR=": a roff .EX block or a fenced one.
std::string ExampleConfig(const std::string& text, const std::string& open, const std::string& close) {
  for (std::size_t at = text.find(open); at != std::string::npos; at = text.find(open, at + 1)) {
    // The opening marker itself begins with a newline, so this finds that same newline and the
    // block starts with the marker's own line, .EX or the fence. That line goes on to
    // ApplyConfigText with the settings.
    const std::size_t start = text.find('\n', at) + 1;
    // With fences the closing marker equals the opening one; searching from past the opening
    // newline keeps the block from ending where it began. With no closing marker the block runs to
    // the end of the text.
    const std::size_t end = text.find(close, start);
    const std::string block = text.substr(start, end - start);
    if (block.find("MVDIR=") != std::string::npos) return block;
  }
  return "";
}

// roff picks the block markers and also whether the escapes are taken out before parsing.
struct Sample {
  const char* name;
  const char* file;
  bool roff;
};

class SampleConfig : public ::testing::TestWithParam<Sample> {};

TEST_P(SampleConfig, ReadsAsWritten) {
  const Sample& s = GetParam();
  const std::string text = ReadSource(s.file);
  std::string config = s.roff ? ExampleConfig(text, "\n.EX", "\n.EE") : ExampleConfig(text, "\n```", "\n```");
  ASSERT_FALSE(config.empty());
  if (s.roff) {
    std::istringstream in(config);
    std::string line, plain;
    while (std::getline(in, line)) plain += Plain(line) + "\n";
    config = plain;
  }
  mvinit::Settings settings;
  mvinit::ApplyConfigText(settings, config);
  EXPECT_EQ(settings.mvDir, "C:\\BBS\\");
  EXPECT_EQ(settings.maxNode, 16);
  // Stops the test here, since events[0] on an empty list would be undefined.
  ASSERT_FALSE(settings.events.empty());
  const mvinit::Event& backup = settings.events[0];
  EXPECT_EQ(common::RTrim(backup.name), "NIGHTLY BACKUP");
  // A sample event has never run, so its date is blank but keeps its ten columns.
  EXPECT_EQ(backup.lastRan, std::string(10, ' '));
  EXPECT_EQ(backup.startTime, "03:00");
  EXPECT_EQ(backup.endTime, "03:30");
  EXPECT_EQ(backup.frequency, "D");
  EXPECT_EQ(backup.days, "1111111");
  EXPECT_EQ(common::RTrim(backup.command), "backup.sh");
  // A second event is optional in a sample; where there is one, it must be the monthly DOWN.
  if (settings.events.size() > 1) {
    const mvinit::Event& monthly = settings.events[1];
    EXPECT_EQ(monthly.frequency, "M");
    EXPECT_EQ(monthly.dayOfMonth, "01");
    EXPECT_EQ(common::RTrim(monthly.command), "DOWN");
  }
}

INSTANTIATE_TEST_SUITE_P(Docs, SampleConfig,
                         ::testing::Values(Sample{"ManPage", "man/MVMON.CFG.5", true},
                                           Sample{"Readme", "README.md", false}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
