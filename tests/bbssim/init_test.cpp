// bbs-sim init: the files of a BBS directory in the layouts the console reads.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <sstream>

#include "MVFILE/node_record.h"
#include "sim_rig.h"

namespace bbssim_test {
namespace {

using testing_support::TempDir;

// The braces pick the vector's iterator-pair constructor, since string iterators cannot be list
// elements of type uint8_t. Bytes above 127 come out as 128 to 255, so sizes and offsets read from
// them cannot go negative.
std::vector<std::uint8_t> Bytes(const std::string& s) {
  return {s.begin(), s.end()};
}

// Reads a length-prefixed string: f[at] is the length and the text starts at at + 1. A 5 at offset
// 6 gives bytes 7 to 11. There is no bounds check, so callers assert the file size first.
std::string Short(const std::vector<std::uint8_t>& f, std::size_t at) {
  return std::string(f.begin() + static_cast<long>(at) + 1, f.begin() + static_cast<long>(at) + 1 + f[at]);
}

// The lines of a CR LF text file; false when a line ends otherwise.
bool CrLfLines(const std::string& text, std::vector<std::string>& lines) {
  // An empty text returns true with no lines. Text after the last CR LF makes the find fail and
  // returns false, and a bare LF inside a line does the same; lines read before the failure stay
  // in the vector.
  std::size_t at = 0;
  while (at < text.size()) {
    const std::size_t end = text.find("\r\n", at);
    if (end == std::string::npos || text.substr(at, end - at).find('\n') != std::string::npos) return false;
    lines.push_back(text.substr(at, end - at));
    at = end + 2;
  }
  return true;
}

// The folder as the BBS's files name it: a host path, ending with "/".
std::string BbsDir(const TempDir& dir) {
  return dir.path() + "/";
}

// A fresh directory of three nodes for each test. The fixed seed keeps the generated names the
// same from run to run, and the helpers read the files anew at each call.
class Init : public ::testing::Test {
 protected:
  // A fatal failure here makes GoogleTest skip the test body, so no test goes on to read files
  // that init did not write.
  void SetUp() override { ASSERT_EQ(RunSim({"init", dir.path(), "--nodes", "3", "--seed", "7"}), 0); }
  std::vector<std::uint8_t> File(const std::string& name) const { return Bytes(dir.Read(name)); }
  std::vector<std::string> CfgLines() const {
    std::vector<std::string> lines;
    // EXPECT, because the ASSERT macros return without a value and so do not compile in a function
    // that returns one.
    EXPECT_TRUE(CrLfLines(dir.Read("MVMON.CFG"), lines));
    return lines;
  }
  std::vector<std::string> Values(const std::string& key) const {
    std::vector<std::string> out;
    // The key must start the line and be followed at once by "=". A key that occurs several times
    // gives its values in file order, which the tests that take front() depend on.
    for (const auto& l : CfgLines())
      if (l.rfind(key + "=", 0) == 0) out.push_back(l.substr(key.size() + 1));
    return out;
  }
  TempDir dir;
};

// The configuration editor's chat fields hold 45 characters.
TEST_F(Init, ChatTextsFitTheEditorsFields) {
  for (const char* key : {"HELLOCHAT", "BYECHAT"}) {
    const std::vector<std::string> values = Values(key);
    ASSERT_EQ(values.size(), 1u) << key;
    EXPECT_FALSE(values[0].empty()) << key;
    EXPECT_LE(values[0].size(), 45u) << key << "=" << values[0];
  }
}

TEST_F(Init, MakemorvHoldsSysopAndDirectoryWhereTheConsoleReadsThem) {
  const auto f = File("MAKEMORV.DAT");
  ASSERT_GE(f.size(), 300u);
  // The two names lie 16 bytes apart: one length byte and up to 15 characters. A longer first name
  // would run into the last name's length byte at 22, hence the limit below.
  const std::string first = Short(f, 6), last = Short(f, 22);
  EXPECT_FALSE(first.empty());
  EXPECT_LE(first.size(), 15u);
  EXPECT_EQ(Values("SYSNAME").front(), first + " " + last);  // the sysop's own name is a SYSNAME
  EXPECT_EQ(Short(f, 231), BbsDir(dir));
}

TEST_F(Init, SeclevelRecordsAndTheAlarmLevelsExist) {
  const auto f = File("SECLEVEL.DAT");
  // An empty file would pass this too; the count of at least five names further down rules that
  // out.
  ASSERT_EQ(f.size() % 592, 0u);
  std::vector<std::string> names;
  int empty = 0;
  for (std::size_t at = 0; at < f.size(); at += 592) {
    // A zero length byte marks a record without a name. Exactly one such record is expected, and
    // its minutes are not looked at.
    if (f[at] == 0) {
      ++empty;
      continue;
    }
    names.push_back(Short(f, at));
    EXPECT_LE(names.back().size(), 10u) << "a level name must fit the node record";
    // A 16-bit number, low byte first: bytes 224 and 1 give 224 + 256 = 480 minutes.
    const int minutes = f[at + 578] | f[at + 579] << 8;
    EXPECT_GT(minutes, 0) << names.back();
  }
  EXPECT_GE(names.size(), 5u);
  EXPECT_EQ(empty, 1);
  for (const auto& trap : Values("SECURITY"))
    EXPECT_NE(std::find(names.begin(), names.end(), trap), names.end()) << trap;
}

TEST_F(Init, NodeinfoHasPlausibleTotalsAndNoZerosWhereTheConsoleDoesNotLook) {
  const auto f = File("NODEINFO.DAT");
  // One system record, then one for each of the three nodes, 238 bytes apiece.
  ASSERT_EQ(f.size(), 4u * 238);
  mvfile::RecordBytes rec;
  std::copy_n(f.begin(), 238, rec.begin());
  const auto sys = mvfile::DecodeSystemRecord(rec);
  EXPECT_GT(sys.totalCount[0], 1000);
  for (int i = 0; i < 4; ++i) {
    EXPECT_GT(sys.totalCount[static_cast<std::size_t>(i)], 0);
    EXPECT_GT(sys.periodCount[static_cast<std::size_t>(i)], 0);
  }
  EXPECT_GT(mvfile::ConsoleDay(sys.periodResetStamp.day), 16000);  // after 2023
  EXPECT_LT(sys.periodResetStamp.seconds, 86400);
  struct Range {
    std::size_t from, to;  // 0-based, inclusive
  };
  const std::array<Range, 3> systemUnused = {{{0, 38}, {63, 190}, {197, 237}}};
  const std::array<Range, 3> nodeUnused = {{{120, 121}, {145, 149}, {156, 237}}};
  // The system record opens the file, so its offsets index f directly. A node's offsets count from
  // its own record, so the loop further down indexes rec instead.
  for (const Range& r : systemUnused)
    for (std::size_t i = r.from; i <= r.to; ++i) EXPECT_NE(f[i], 0) << "system record byte " << i;
  for (int n = 1; n <= 3; ++n) {
    // Node n starts at 238 * n, behind the system record: node 3 fills bytes 714 to 951, the end
    // of the file.
    std::copy_n(f.begin() + 238 * n, 238, rec.begin());
    const auto node = mvfile::DecodeNodeRecord(rec);
    EXPECT_EQ(node.statusCode, 0) << "a node not running is down";
    EXPECT_GT(node.totalCalls, 0);
    EXPECT_FALSE(node.flags[9] || node.flags[10] || node.flags[11]);
    for (const Range& r : nodeUnused)
      for (std::size_t i = r.from; i <= r.to; ++i) EXPECT_NE(rec[i], 0) << "node " << n << " byte " << i;
  }
}

TEST_F(Init, TextFilesHaveCrLfLinesAndChatFilesWholeRecords) {
  for (const char* name : {"ACTIVITY.001", "ACTIVITY.003", "MVFRONT.CFG"}) {
    std::vector<std::string> lines;
    EXPECT_TRUE(CrLfLines(dir.Read(name), lines)) << name;
    EXPECT_GE(lines.size(), 3u) << name;
  }
  for (const char* name : {"CHAT.001", "CHAT.003", "CHAT.GRP"}) {
    const auto f = File(name);
    EXPECT_FALSE(f.empty()) << name;
    EXPECT_EQ(f.size() % 78, 0u) << name;
    for (std::size_t at = 0; at < f.size(); at += 78) EXPECT_LE(f[at + 1], 16) << name;
  }
  EXPECT_NE(dir.Read("MVFRONT.CFG").find("MVDIR=" + BbsDir(dir) + "\r\n"), std::string::npos);
}

// The console runs a node's batch file from its home folder, this one, as a program of this
// machine: it shows the node's latest activity and returns after Enter.
TEST_F(Init, NodeBatchFilesRunHere) {
  // Starting from / shows that the batch file does not depend on the caller's current directory.
  // The printf supplies the Enter it waits for, and 2>&1 brings error output into the text shown
  // on failure.
  const std::string command = "cd / && printf '\\n' | '" + dir.path() + "/NODE2.BAT' 2>&1";
  FILE* pipe = popen(command.c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  std::string out;
  char buf[4096];
  for (std::size_t n; (n = fread(buf, 1, sizeof buf, pipe)) > 0;) out.append(buf, n);
  // The shell returns the status of the last command in the pipeline, so this is the batch file's
  // own result.
  EXPECT_EQ(pclose(pipe), 0) << out;
  const std::string log = dir.Read("ACTIVITY.002");
  // The search starts at size - 3 to step over the CR LF that ends the log. For "a\r\nbc\r\n", 7
  // bytes, it starts at 4 and finds the break at 1, so the last line begins at 3.
  const std::size_t lastLine = log.rfind("\r\n", log.size() - 3);
  EXPECT_NE(out.find("Node 2 of the Morvane! BBS"), std::string::npos) << out;
  EXPECT_NE(out.find(log.substr(lastLine + 2)), std::string::npos) << out;
  EXPECT_NE(out.find("Press Enter to return to the console."), std::string::npos) << out;
}

// Each line of the MVMON.CFG bbs-sim writes names one key, exactly, ahead of its "=".
TEST_F(Init, MvmonCfgLinesEachFeedOnlyTheirOwnKey) {
  const std::array<std::string, 27> keys = {
      "MVLOGDIR",    "MVDIR",     "MAXNODE",   "REFRESH",   "PROG",          "SYSNAME",    "SECURITY",
      "CALLERALARM", "SECALARM",  "PAGEALARM", "HUNGALARM", "HUNGTOLERANCE", "USER",       "BADCALLER",
      "SAVER",       "BYECHAT",   "HELLOCHAT", "EVENT",     "UPPRINTER",     "UPPAGE",     "UPBELL",
      "UPKEYBOARD",  "DNPRINTER", "DNPAGE",    "DNBELL",    "DNKEYBOARD",    "NODEBATPREF"};
  int settings = 0;
  for (const auto& line : CfgLines()) {
    const std::size_t eq = line.find('=');
    // A ";" ahead of the "=" makes the line a comment, while one behind it belongs to the value.
    if (eq == std::string::npos || line.substr(0, eq).find(';') != std::string::npos) continue;
    ++settings;
    std::string upper = line;
    // toupper is undefined for negative values, which a plain char above 127 may be; hence the
    // cast.
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    std::vector<std::string> found;
    for (const auto& k : keys)
      if (upper.find(k) != std::string::npos) found.push_back(k);
    // The keys are looked for in the whole line, value included. An EVENT line whose text held
    // "Refresh" would find two keys and fail, as a reader that searches lines for key names could
    // take it for either.
    ASSERT_EQ(found.size(), 1u) << line;
    EXPECT_EQ(line.substr(0, eq), found.front()) << line;
  }
  // Without a minimum, a file with no settings would pass the loop unchecked.
  EXPECT_GE(settings, 25);
  EXPECT_EQ(Values("MVDIR"), std::vector<std::string>{BbsDir(dir)});
  EXPECT_EQ(Values("MVLOGDIR"), std::vector<std::string>{BbsDir(dir)});
  EXPECT_EQ(Values("MAXNODE"), std::vector<std::string>{"3"});
  EXPECT_EQ(Values("USER").size(), 3u);
  EXPECT_EQ(Values("BADCALLER").size(), 2u);
  for (const auto& e : Values("EVENT")) EXPECT_EQ(e.size(), 70u) << e;
  EXPECT_EQ(Values("PROG").size(), 2u);
}

TEST(InitSeed, TheSameSeedGivesTheSameBoardAndAnotherSeedAnother) {
  TempDir a, b, c;
  ASSERT_EQ(RunSim({"init", a.path(), "--seed", "42"}), 0);
  ASSERT_EQ(RunSim({"init", b.path(), "--seed", "42"}), 0);
  ASSERT_EQ(RunSim({"init", c.path(), "--seed", "43"}), 0);
  // Compares just the name lists, because MVDIR and MVLOGDIR hold each directory's own path and
  // differ even for equal seeds.
  auto lists = [](const TempDir& d) {
    std::string cfg = d.Read("MVMON.CFG");
    std::string out;
    std::istringstream in(cfg);
    for (std::string l; std::getline(in, l);)
      if (l.rfind("USER=", 0) == 0 || l.rfind("BADCALLER=", 0) == 0 || l.rfind("SYSNAME=", 0) == 0) out += l;
    return out;
  };
  EXPECT_EQ(lists(a), lists(b));
  EXPECT_NE(lists(a), lists(c));
  EXPECT_EQ(a.Read("SECLEVEL.DAT"), b.Read("SECLEVEL.DAT"));
  EXPECT_EQ(a.Read("NODEINFO.DAT").size(), 5u * 238);  // four nodes unless told
}

// Exit code 2 stands for a command line that makes no sense, 1 for a proper command that cannot be
// carried out on this directory.
TEST(InitArgs, BadArgumentsAreRefusedWithUsage) {
  TempDir d;
  EXPECT_EQ(RunSim({"init", d.path(), "--nodes", "0"}), 2);
  EXPECT_EQ(RunSim({"init", d.path(), "--nodes", "255"}), 2);
  EXPECT_EQ(RunSim({"init", d.path(), "--nodes"}), 2);
  EXPECT_EQ(RunSim({"walk", d.path()}), 2);
  // Has to come before the first successful init below, while the directory still holds no board.
  EXPECT_EQ(RunSim({"run", d.path(), "--duration", "1"}), 1) << "run without init";
  ASSERT_EQ(RunSim({"init", d.path(), "--nodes", "2"}), 0);
  const std::string before = d.Read("NODEINFO.DAT");
  EXPECT_EQ(RunSim({"init", d.path(), "--nodes", "5"}), 1) << "an existing BBS is not written over";
  EXPECT_EQ(d.Read("NODEINFO.DAT"), before);
  EXPECT_EQ(RunSim({"init", d.path(), "--nodes", "5", "--force"}), 0);
  // The forced init replaces the three records of the two-node board with six: the system record
  // and five nodes.
  EXPECT_EQ(d.Read("NODEINFO.DAT").size(), 6u * 238);
}

}  // namespace
}  // namespace bbssim_test
