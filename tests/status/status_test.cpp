// MVMON --status against a BBS folder written byte by byte: the JSON parsed back matches the
// records, the table shows the same, and nothing in the folder changes.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <regex>
#include <set>
#include <sstream>

#include "MVFILE/node_model.h"
#include "MVMON/status/status_json.h"
#include "support/run_program.h"
#include "support/test_bbs.h"

namespace {

using nlohmann::json;
using testing_support::RunMvmon;
using testing_support::RunResult;
using testing_support::TempDir;

// The system record has this length too and comes first, so node n starts at n * 238: node 1 at
// 238, node 2 at 476.
constexpr int kLength = 238;

// One record, byte by byte at the offsets of the file format.
struct Rec {
  // Bytes a test does not set stay zero, which gives status 0, empty texts and no flags.
  std::string b = std::string(kLength, '\0');
  Rec& Byte(std::size_t at, int v) {
    b[at] = static_cast<char>(v);
    return *this;
  }
  // A length byte, then the text, with no padding and no check against the width of the field. A
  // shorter text leaves the old tail behind it: SYSOP over NORMAL keeps the L, which the length 5
  // hides. A longer one runs into the next field, so that field has to be written afterwards.
  Rec& Str(std::size_t at, const std::string& text) {
    b[at] = static_cast<char>(text.size());
    b.replace(at + 1, text.size(), text);
    return *this;
  }
  // Low byte first: 28800 is 0x7080 and is stored as 80 70.
  Rec& U16(std::size_t at, int v) { return Byte(at, v & 0xFF).Byte(at + 1, (v >> 8) & 0xFF); }
  // Four bytes, lowest first: 1234 is 0x04D2 and is stored as D2 04 00 00.
  Rec& I32(std::size_t at, long v) {
    for (int i = 0; i < 4; ++i)
      Byte(at + static_cast<std::size_t>(i), static_cast<int>((v >> (8 * i)) & 0xFF));
    return *this;
  }
  // Six bytes: the day in two, then the seconds since midnight in four, so 36000 is 10:00:00.
  Rec& Stamp(std::size_t at, int storedDay, long seconds) { return U16(at, storedDay).I32(at + 2, seconds); }
};

// Today in the stored day count (01-01-1980 = 29219), by the local calendar.
int StoredToday(int plusDays = 0) {
  const std::time_t t = std::time(nullptr);
  std::tm tm{};
  localtime_r(&t, &tm);
  using namespace std::chrono;
  // tm counts years from 1900 and months from 0, while the calendar types take both as written.
  const sys_days d{year{tm.tm_year + 1900} / (tm.tm_mon + 1) / tm.tm_mday};
  return 29219 + static_cast<int>((d - sys_days{1980y / 1 / 1}).count()) + plusDays;
}

// A caller with nothing to raise an alarm: status 3, chat 0, activity 2, fourth code 1. The
// due-off time is 01:00 tomorrow, so the node is not hung at whatever hour the test runs; tests
// that want a hung node move that day to yesterday.
Rec OnLine(const std::string& name) {
  Rec r;
  r.Str(0, "NORMAL").Byte(11, 3).Byte(12, 0).Byte(13, 2).Byte(14, 1).Str(15, name).Str(41, "Springfield");
  r.Str(67, "Reading mail").U16(118, 28800).Stamp(122, StoredToday(), 36000).Stamp(134, StoredToday(1), 3600);
  r.Byte(142, 0x0C);  // flags 3 and 4
  return r.U16(150, 45).I32(152, 1234);
}

// The totals take four bytes each from 39 and the counts since the reset two bytes each from 55,
// both as calls, messages, uploads, downloads. 65535 is the most two bytes hold and would come out
// as -1 if they were read as signed.
std::string SystemRecord() {
  Rec r;
  r.I32(39, 1234567).I32(43, 2).I32(47, 3).I32(51, 4).U16(55, 65535).U16(57, 6).U16(59, 7).U16(61, 8);
  r.Stamp(191, 29219 + 17000, 45296);  // 07-18-2026 12:34:56
  return r.b;
}

class Status : public ::testing::Test {
 protected:
  // MAXNODE nodes configured; the records given are all the file holds after the system record.
  void Write(int maxNode, const std::vector<std::string>& records, const std::string& extra = "") {
    // Both folders of the configuration are the temporary one, so the program works on nothing but
    // the files written here.
    dir.Write("MVMON.CFG", "MVDIR=" + dir.path() + "\r\nMVLOGDIR=" + dir.path() +
                               "\r\nMAXNODE=" + std::to_string(maxNode) + "\r\n" + extra);
    std::string bbs(300, '\0');
    dir.Write("MAKEMORV.DAT", bbs);
    // The records follow the system record without gaps. Fewer records than maxNode, or a short
    // last one, give the missing and partial nodes some tests are about.
    std::string info = SystemRecord();
    for (const std::string& r : records) info += r;
    dir.Write("NODEINFO.DAT", info);
  }
  // Expects exit code 0, so it suits only runs that succeed, even if incomplete. The run time is
  // kept for the tests that limit the wait on locks; text that is not JSON makes parse throw and
  // fails the test.
  json Json() {
    const RunResult r = RunMvmon(dir.path(), "--status --json");
    EXPECT_EQ(r.code, 0) << r.err;
    seconds = r.seconds;
    return json::parse(r.out);
  }
  TempDir dir;
  double seconds = 0;
};

TEST_F(Status, JsonMatchesTheRecordsFieldByField) {
  // é ñ in CP437, then a box: ╔═╗
  const std::string name = "@Jos\x82 Mu\xA4oz \xC9\xCD\xBB";
  Rec paging = OnLine("ANN PAGE");
  paging.Byte(143, 0x04);  // flag 11
  Rec local = OnLine("Lou Local");
  // Speed 0 stands for a local caller, whose speed is then null in the JSON.
  local.U16(118, 0).Byte(140, 1);  // chats with node 1, which records none
  Rec hung = OnLine("Hal Hung");
  // Due off yesterday and still on line is what makes a node hung.
  hung.Stamp(134, StoredToday(-1), 3600);
  Write(7,
        {OnLine(name).b, paging.b, local.b, hung.b, Rec().Byte(11, 1).Str(15, "Nobody").b,
         std::string(kLength, ' '), std::string(100, '\0')},
        "USER=ANN PAGE\r\n");
  const json doc = Json();
  EXPECT_EQ(doc["version"], 2);
  EXPECT_TRUE(std::regex_match(doc["generated"].get<std::string>(),
                               std::regex(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d[+-]\d\d:\d\d)")));
  EXPECT_TRUE(doc["complete"].get<bool>());
  const json& sys = doc["system"];
  // Named, in the statistics screen's order; the record keeps calls, messages, uploads, downloads.
  EXPECT_EQ(sys["totals"], json({{"calls", 1234567}, {"downloads", 4}, {"uploads", 3}, {"messages", 2}}));
  EXPECT_EQ(sys["periods"], json({{"calls", 65535}, {"downloads", 8}, {"uploads", 7}, {"messages", 6}}));
  // Cut after the seconds, as the zone offset that follows depends on where the test runs.
  EXPECT_EQ(sys["periodReset"].get<std::string>().substr(0, 19), "2026-07-18T12:34:56");

  const json& nodes = doc["nodes"];
  ASSERT_EQ(nodes.size(), 7u);
  const json& n1 = nodes[0];
  EXPECT_EQ(n1["node"], 1);
  EXPECT_EQ(n1["state"], "ok");
  EXPECT_EQ(n1["caller"], "José Muñoz ╔═╗");  // first "@" removed, CP437 as UTF-8
  EXPECT_EQ(n1["from"], "Springfield");
  EXPECT_EQ(n1["secLevel"], "NORMAL");
  EXPECT_EQ(n1["activityDesc"], "Reading mail");
  EXPECT_EQ(n1["status"], json({{"code", 3}, {"text", "LOGG"}}));
  EXPECT_EQ(n1["chat"], json({{"code", 0}, {"text", "AVAL"}}));
  EXPECT_EQ(n1["activity"], json({{"code", 2}, {"text", "MSG"}}));
  EXPECT_EQ(n1["extra"], json({{"code", 1}, {"text", "ORIG"}}));
  EXPECT_EQ(n1["speed"], 28800);
  EXPECT_EQ(n1["local"], false);
  EXPECT_EQ(n1["loggedOn"].get<std::string>().substr(11, 8), "10:00:00");
  EXPECT_EQ(n1["dueOff"].get<std::string>().substr(11, 8), "01:00:00");
  EXPECT_EQ(n1["flags"], json({"Page allowed", "Bell Enable"}));
  EXPECT_EQ(n1["hung"], false);
  EXPECT_EQ(n1["chatWith"], 3);  // mirrored from node 3
  EXPECT_EQ(n1["minutesLeft"], 45);
  EXPECT_EQ(n1["totalCalls"], 1234);

  // The status shown is derived: the paging flag turns the stored 3 into 8, and storedStatus keeps
  // the byte of the record.
  EXPECT_EQ(nodes[1]["status"], json({{"code", 8}, {"text", "PSYS"}}));
  EXPECT_EQ(nodes[1]["storedStatus"], 3);
  EXPECT_TRUE(nodes[1]["paging"].get<bool>());
  EXPECT_TRUE(nodes[1]["vip"].get<bool>());
  EXPECT_EQ(nodes[1]["flags"], json({"Page allowed", "Bell Enable", "Paging Sysop"}));
  EXPECT_TRUE(nodes[2]["speed"].is_null());
  EXPECT_TRUE(nodes[2]["local"].get<bool>());
  EXPECT_EQ(nodes[2]["chatWith"], 1);
  EXPECT_TRUE(nodes[3]["hung"].get<bool>());
  EXPECT_EQ(nodes[3]["status"], json({{"code", 7}, {"text", "HUNG"}}));

  const json& up = nodes[4];  // waiting for calls: no caller, whatever the record says
  EXPECT_EQ(up["status"]["text"], "UP");
  EXPECT_EQ(up["caller"], "");
  EXPECT_TRUE(up["speed"].is_null());
  EXPECT_TRUE(up["loggedOn"].is_null());

  const json& blank = nodes[5];  // a record of blanks reads as the console reads it
  EXPECT_EQ(blank["state"], "ok");
  EXPECT_EQ(blank["status"], json({{"code", 32}, {"text", ""}}));
  // A blank is 0x20, which has only its sixth bit set: flag 6 in the first flag byte and flag 8 +
  // 6 = 14 in the second. Flags without a name are listed by number.
  EXPECT_EQ(blank["flags"], json({"Flag 6", "Flag 14"}));

  EXPECT_EQ(nodes[6]["state"], "partial");  // the file ends inside node 7's record
}

// The node's JSON, as every reader makes it from the record's bytes.
json NodeJsonOf(const Rec& r) {
  mvmon::NodeState n;
  n.number = 1;
  const mvfile::ConstRecordSpan bytes(reinterpret_cast<const std::uint8_t*>(r.b.data()), kLength);
  mvfile::DeriveNode(n, bytes, mvinit::Settings{}, {{2026, 12, 22}, 12 * 3600.0});
  return json::parse(mvmon::JsonText(mvmon::NodeJson(n)));
}

// Each field of the record changed alone (at its first or last byte) changes only its own
// members of the node's JSON, numbers to the value of their bytes.
TEST(StatusJson, EachRecordFieldChangedAloneChangesOnlyItsMembers) {
  using Keys = std::set<std::string>;
  // Each change touches a record that is otherwise OnLine("ANN"). Most name one member; speed 0
  // also turns local on, and the paging bit shows in the flags, in paging and in the derived
  // status.
  const struct {
    const char* name;
    std::function<void(Rec&)> change;
    Keys keys;
    // Worked from the bytes: 0x71 in the high byte over the 0x80 left in the low one is 0x7180,
    // and a 1 in the top byte of the calls adds 1 << 24 to 1234.
    json value = nullptr;  // the new value of the first member, where it is a number
  } cases[] = {
      {"security level", [](Rec& r) { r.Str(0, "SYSOP"); }, {"secLevel"}},
      {"chat code", [](Rec& r) { r.Byte(12, 3); }, {"chat"}},
      {"activity code", [](Rec& r) { r.Byte(13, 5); }, {"activity"}},
      {"fourth code", [](Rec& r) { r.Byte(14, 2); }, {"extra"}},
      {"caller", [](Rec& r) { r.Str(15, "BOB"); }, {"caller"}},
      {"from", [](Rec& r) { r.Str(41, "Shelbyville"); }, {"from"}},
      {"activity text", [](Rec& r) { r.Str(67, "Chatting"); }, {"activityDesc"}},
      {"speed, low byte", [](Rec& r) { r.Byte(118, 0x81); }, {"speed"}},
      {"speed, high byte", [](Rec& r) { r.Byte(119, 0x71); }, {"speed"}, 0x7180},
      {"speed 0", [](Rec& r) { r.U16(118, 0); }, {"speed", "local"}},
      {"logged on, day", [](Rec& r) { r.U16(122, StoredToday(-1)); }, {"loggedOn"}},
      {"logged on, seconds", [](Rec& r) { r.I32(124, 36001); }, {"loggedOn"}},
      {"due off, day", [](Rec& r) { r.U16(134, StoredToday(2)); }, {"dueOff"}},
      {"due off, seconds", [](Rec& r) { r.I32(136, 3601); }, {"dueOff"}},
      {"chat partner", [](Rec& r) { r.U16(140, 3); }, {"chatWith"}, 3},
      {"flag 1", [](Rec& r) { r.Byte(142, 0x0D); }, {"flags"}},
      {"flag 11, paging", [](Rec& r) { r.Byte(143, 0x04); }, {"flags", "paging", "status"}},
      {"flag 19", [](Rec& r) { r.Byte(144, 0x04); }, {"flags"}},
      {"minutes left", [](Rec& r) { r.U16(150, 46); }, {"minutesLeft"}, 46},
      {"total calls, top byte", [](Rec& r) { r.Byte(155, 1); }, {"totalCalls"}, (1 << 24) + 1234},
  };
  const Rec base = OnLine("ANN");
  const json was = NodeJsonOf(base);
  for (const auto& c : cases) {
    Rec r = base;
    c.change(r);
    const json now = NodeJsonOf(r);
    Keys changed;
    for (const auto& [key, value] : was.items())
      if (now[key] != value) changed.insert(key);
    // Compares whole sets, so a member that changed without being named fails just as one that was
    // named and did not change.
    EXPECT_EQ(changed, c.keys) << c.name;
    if (!c.value.is_null()) {
      // The set is sorted, so its first key is the one meant only where a case names a single
      // member; the cases with a value all do.
      EXPECT_EQ(now[*c.keys.begin()], c.value) << c.name;
    }
  }
}

TEST_F(Status, NodesPastTheEndOfTheFileAreMissingNotBlank) {
  // The file ends exactly between two records, so nodes 2 to 4 have no bytes at all and are
  // missing rather than partial.
  Write(4, {OnLine("Ann").b});
  const json nodes = Json()["nodes"];
  ASSERT_EQ(nodes.size(), 4u);
  EXPECT_EQ(nodes[0]["state"], "ok");
  for (int i = 1; i < 4; ++i) {
    EXPECT_EQ(nodes[i]["state"], "missing");
    EXPECT_FALSE(nodes[i].contains("status"));
  }
}

// A node writing its record is cut short for a moment: the first 100 bytes of a caller on line,
// whose due-off stamp past the cut would read as blanks (07-09-1922 INVLD: long past). It is
// no node, as the console shows it: no row, no alarm, no fields; node 2, hung for real, is.
TEST_F(Status, ARecordCutShortIsNoNodeAndRaisesNoAlarm) {
  Rec hung = OnLine("HAL HUNG");
  hung.Stamp(134, StoredToday(-1), 3600);
  // Node 3 gets 100 of its 238 bytes, which includes status 3 and the name but not the due-off
  // stamp at 134. The refresh of one second lets the watch below make several passes in its 3.5
  // seconds.
  Write(3, {OnLine("ANN").b, hung.b, OnLine("CUT SHORT").b.substr(0, 100)}, "REFRESH=1\r\n");

  const json nodes = Json()["nodes"];
  ASSERT_EQ(nodes.size(), 3u);
  EXPECT_EQ(nodes[1]["status"]["text"], "HUNG");
  // Comparing the whole object shows that no field besides these two is given.
  EXPECT_EQ(nodes[2], json({{"node", 3}, {"state", "partial"}}));
  const RunResult table = RunMvmon(dir.path(), "--status");
  ASSERT_EQ(table.code, 0) << table.err;
  EXPECT_NE(table.out.find("\n   3 (no record: NODEINFO.DAT ends inside it)\n"), std::string::npos)
      << table.out;
  EXPECT_EQ(table.out.find("CUT SHORT"), std::string::npos) << table.out;

  // --watch for three passes, each alarm running a command that notes it.
  TempDir out;
  // The inner single quotes keep this shell from expanding $MVMON_ALARM and $MVMON_NODE, leaving
  // them to the shell that runs the alarm command. The last wait returns the exit code of MVMON,
  // so the line ends with 0 only if the program ends well on TERM. What it prints goes to a second
  // folder, outside the watched one.
  const std::string command = "cd '" + dir.path() + "' && { '" + testing_support::BuiltPath("MVMON") +
                              "' --watch --alarm-command 'echo \"$MVMON_ALARM $MVMON_NODE\" >>" +
                              out.File("alarms") + "' >" + out.File("out") + " 2>" + out.File("err") +
                              " </dev/null & pid=$!; sleep 3.5; kill -TERM $pid; wait $pid; }";
  EXPECT_EQ(std::system(command.c_str()), 0) << out.Read("err");
  const std::string watched = out.Read("out");
  EXPECT_NE(watched.find(" hung Possible Hung Node # 2 Detected"), std::string::npos) << watched;
  EXPECT_EQ(watched.find("Node # 3"), std::string::npos) << watched;
  EXPECT_EQ(watched.find("Node 3"), std::string::npos) << watched;
  // One line in all: node 2 stays hung through every pass but runs the command once, and the cut
  // record never does.
  EXPECT_EQ(out.Read("alarms"), "hung 2\n");
}

// Locks bytes of NODEINFO.DAT as another program on the BBS would, until destroyed.
struct HeldLock {
  HeldLock(const std::string& path, off_t start, off_t length) : fd(open(path.c_str(), O_RDWR)) {
    // The empty braces zero the whole structure; a lock of this kind requires l_pid to be 0.
    struct flock fl {};
    fl.l_type = F_WRLCK;
    fl.l_whence = SEEK_SET;
    fl.l_start = start;
    // A length of 0 reaches to the end of the file, however long it is.
    fl.l_len = length;
    // A lock of the open file description, not of the process: it lasts until its own descriptor
    // is closed, even if the test opens and closes the same file elsewhere meanwhile.
    EXPECT_EQ(fcntl(fd, F_OFD_SETLK, &fl), 0);
  }
  ~HeldLock() { close(fd); }
  int fd;
};

TEST_F(Status, ALockedNodeIsUnreadableAndTheRestIsRead) {
  Write(3, {OnLine("Ann").b, OnLine("Bob").b, OnLine("Cy").b});
  // Bytes 476 to 713: the system record takes the first 238, so node 2 is the third record of the
  // file.
  HeldLock lock(dir.File("NODEINFO.DAT"), 2 * kLength, kLength);  // node 2
  const json nodes = Json()["nodes"];
  EXPECT_LT(seconds, 1.5);
  EXPECT_EQ(nodes[0]["caller"], "Ann");
  EXPECT_EQ(nodes[1], json({{"node", 2}, {"state", "unreadable"}}));
  EXPECT_EQ(nodes[2]["caller"], "Cy");
}

TEST_F(Status, AWhollyLockedFileEndsAtTheDeadline) {
  Write(254, std::vector<std::string>(254, OnLine("Ann").b));
  HeldLock lock(dir.File("NODEINFO.DAT"), 0, 0);  // the whole file
  // Json expects exit code 0, so running into the deadline still counts as a successful run; only
  // "complete" tells that the reading was cut off.
  const json doc = Json();
  EXPECT_LT(seconds, 5.0);  // 255 records at 50 ms each would take 13 s
  EXPECT_FALSE(doc["complete"].get<bool>());
  EXPECT_EQ(doc["system"]["state"], "unreadable");
  EXPECT_EQ(doc["nodes"].size(), 254u);
  EXPECT_EQ(doc["nodes"][253]["state"], "unreadable");
}

// MAKEMORV.DAT held locked by the BBS past the wait: the cause, with its DOS error in words.
TEST_F(Status, ALockedBbsConfigurationIsNamedWithTheErrorInWords) {
  Write(1, {OnLine("Ann").b});
  // All 300 bytes that Write gives this file.
  HeldLock lock(dir.File("MAKEMORV.DAT"), 0, 300);
  const RunResult r = RunMvmon(dir.path(), "--status");
  EXPECT_EQ(r.code, 2);
  EXPECT_TRUE(r.err.starts_with("MVMON: " + dir.path())) << r.err;
  EXPECT_TRUE(r.err.ends_with("/MAKEMORV.DAT could not be read (DOS error 70 (locked or write-protected))\n"))
      << r.err;
  EXPECT_EQ(r.out, "");
}

TEST_F(Status, TheTableFitsEightyColumnsWithLabelledTotalsAndWideHasEverything) {
  // The field has 25 characters between its length byte at 15 and the next field at 41, and this
  // name has 28. The overrun is covered by the text written at 41 afterwards, while the length
  // byte still says 28, so the reader has to limit it itself.
  Rec longer = OnLine("Maximilian Featherstonehaugh");  // 25 characters and more
  longer.Str(41, "Llanfairpwllgwyngyll, Wales");
  Write(4, {OnLine("Jos\x82").b, Rec().Byte(11, 1).b, longer.b, std::string(100, '\0')});
  const RunResult r = RunMvmon(dir.path(), "--status");
  ASSERT_EQ(r.code, 0) << r.err;
  std::istringstream lines(r.out);
  for (std::string line; std::getline(lines, line);) {
    std::size_t chars = 0;
    // Counts characters, not bytes: continuation bytes of UTF-8 have the form 10xxxxxx and are
    // skipped, so é, stored as C3 A9, counts once.
    for (const char c : line) chars += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    EXPECT_LE(chars, 80u) << line;
  }
  EXPECT_NE(r.out.find("   1 LOGG AVAL     MSG   28800 José                Springfield       NORMAL\n"),
            std::string::npos)
      << r.out;
  EXPECT_NE(r.out.find("   2  UP                       Waiting For Calls..\n"), std::string::npos) << r.out;
  // The narrow table cuts the name to 19 characters and the place to 17; the wide one below shows
  // the 25 the record can hold.
  EXPECT_NE(r.out.find("   3 LOGG AVAL     MSG   28800 Maximilian Feathers Llanfairpwllgwyng NORMAL\n"),
            std::string::npos)
      << r.out;
  EXPECT_NE(r.out.find("\n   4 (no record: NODEINFO.DAT ends inside it)\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("                          Calls      Downloads        Uploads       Messages\n"
                       "Totals                1,234,567              4              3              2\n"
                       "Since last reset         65,535              8              7              6\n"
                       "Last reset      07-18-2026 12:34\n"),
            std::string::npos)
      << r.out;

  const RunResult wide = RunMvmon(dir.path(), "--status --wide");
  ASSERT_EQ(wide.code, 0) << wide.err;
  EXPECT_NE(wide.out.find("Maximilian Featherstoneha Llanfairpwllgwyngyll, Wal NORMAL     "),
            std::string::npos)
      << wide.out;
  EXPECT_NE(wide.out.find("    45         1,234 Reading mail"), std::string::npos) << wide.out;
  EXPECT_NE(wide.out.find(" Page allowed, Bell Enable\n"), std::string::npos) << wide.out;
  EXPECT_NE(wide.out.find("Totals                1,234,567"), std::string::npos) << wide.out;
  // The wide layout belongs to the table, so asking for it together with JSON is a usage error.
  EXPECT_EQ(RunMvmon(dir.path(), "--status --json --wide").code, 2);
}

// The change time is compared as well as the modification time, since it moves on changes of mode
// or owner too and cannot be set back by a program that restores the other. Access time is left
// out, because reading may change it.
struct FileFacts {
  std::int64_t size;
  timespec mtime, ctime;
  bool operator==(const FileFacts& o) const {
    return size == o.size && mtime.tv_sec == o.mtime.tv_sec && mtime.tv_nsec == o.mtime.tv_nsec &&
           ctime.tv_sec == o.ctime.tv_sec && ctime.tv_nsec == o.ctime.tv_nsec;
  }
};

// Keyed by file name, so a file added or removed makes two maps differ as surely as one that was
// changed.
std::map<std::string, FileFacts> Facts(const std::string& dir) {
  std::map<std::string, FileFacts> facts;
  for (const auto& e : std::filesystem::directory_iterator(dir)) {
    struct stat st {};
    stat(e.path().c_str(), &st);
    facts[e.path().filename().string()] = {st.st_size, st.st_mtim, st.st_ctim};
  }
  return facts;
}

TEST_F(Status, WritesNothing) {
  Rec paging = OnLine("Ann Page");
  paging.Byte(143, 0x04);
  Rec hung = OnLine("Hal Hung");
  hung.Stamp(134, StoredToday(-1), 3600);
  // Everything the console would act on: a page, a hung node, a bad caller to log off.
  Write(3, {paging.b, hung.b, OnLine("BAD GUY").b}, "BADCALLER=BAD GUY\r\n");
  const auto before = Facts(dir.path());
  // Both forms of output run between the two looks at the folder, so one comparison covers them.
  for (const char* args : {"--status", "--status --json"}) EXPECT_EQ(RunMvmon(dir.path(), args).code, 0);
  EXPECT_EQ(Facts(dir.path()), before);
}

TEST_F(Status, MissingFilesAndBadUsageExitWithTwoNamingTheCause) {
  Write(1, {OnLine("Ann").b});
  struct Case {
    const char* args;
    const char* removed;
    const char* message;
  };
  // The order matters: a removed file stays away for the cases after it. The usage errors come
  // first, while the folder is whole, and MAKEMORV.DAT has to be named although NODEINFO.DAT is
  // gone by then too.
  const Case cases[] = {
      {"--status --config OTHER.CFG", nullptr, "OTHER.CFG was not found"},
      {"--json", nullptr, "--json works with --status or --watch"},
      {"--status --watch", nullptr, "cannot be used together"},
      {"--watch --alarm-timeout soon --alarm-command true", nullptr, "--alarm-timeout needs a number"},
      {"--status --config", nullptr, "--config needs a value"},
      {"--status", "NODEINFO.DAT", "NODEINFO.DAT was not found"},
      {"--status --json", "MAKEMORV.DAT", "MAKEMORV.DAT was not found"},
      {"--watch", "MVMON.CFG", "MVMON.CFG was not found"},
  };
  for (const Case& c : cases) {
    if (c.removed) std::filesystem::remove(dir.File(c.removed));
    const RunResult r = RunMvmon(dir.path(), c.args);
    EXPECT_EQ(r.code, 2) << c.args;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << c.args << ": " << r.err;
    // Nothing on standard output, so a script that reads it never takes an error message for data.
    EXPECT_EQ(r.out, "") << c.args;
  }
}

}  // namespace
