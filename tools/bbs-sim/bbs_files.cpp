// Writers and readers of the BBS's files. Everything a new file holds is believable: the
// bytes the console never reads carry the BBS's own data, never zeros, so that a reader that
// loses or moves them shows.
#include "bbs_files.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdio>

#include "names.h"

namespace bbssim {
namespace {

// Builds the board's files in memory, as byte records or as text, and reads two kinds of them
// back; no file is opened here. MakeBoard turns a seed into a Board, whose names and levels then
// feed the record makers, the activity history and the console's configuration. Binary records
// start from a uniform fill and fields are laid over it at fixed offsets, so the order matters
// where a later write changes a byte of an earlier one. ReadSeclevel and ReadCfgList parse the
// formats of MakeSeclevel and MakeMvmonCfg, so a change of layout has to be made on both sides.
constexpr std::string_view kCrLf = "\r\n";

std::string Upper(std::string_view s) {
  std::string out(s);
  // Without the cast to unsigned char, a byte of 0x80 or more could reach toupper as a negative
  // number, which is undefined behaviour.
  for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

// Cuts blanks only, so a tab or CR at the end stays and shields the blanks before it; text that is
// all blanks becomes empty.
std::string RTrim(std::string_view s) {
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  return std::string(s);
}

// The width is a minimum: 7 at width 3 gives "007", but 12345 at width 3 keeps its five digits.
// Callers have to keep the value in range where the field or file name is fixed.
std::string Digits(long value, int width) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%0*ld", width, value);
  return buf;
}

// MM-DD-YY, the 8 bytes of the birthday field. The day stops at 28 so that it exists in any month
// drawn.
std::string Birthday(Rng& rng) {
  return Digits(rng.Between(1, 12), 2) + "-" + Digits(rng.Between(1, 28), 2) + "-" +
         Digits(rng.Between(45, 79), 2);
}

// Gives exactly width characters, cutting longer text as well as filling shorter, so that the
// columns after it in an EVENT value never shift.
std::string Pad(std::string_view text, std::size_t width) {
  std::string out(text.substr(0, width));
  out.resize(width, ' ');
  return out;
}

// The 70 columns of an EVENT value; "last ran" is left blank (never run).
std::string EventValue(std::string_view name, std::string_view start, std::string_view end, char frequency,
                       std::string_view days, std::string_view dayOfMonth, std::string_view command) {
  // Columns from 0: name 0, last ran 20, start 30, end 35, frequency 40, days 41, day of month 48,
  // command 50.
  return Pad(name, 20) + Pad("", 10) + Pad(start, 5) + Pad(end, 5) + frequency + Pad(days, 7) +
         Pad(dayOfMonth, 2) + Pad(command, 20);
}

}  // namespace

// MakeSeclevel writes the levels in this order, and MakeActivityHistory picks by index, so order
// and number both matter. The securities also give NodeSim at least one level for each range it
// asks for: 5 for bad callers, 20 to 90 for ordinary ones, 200 for VIPs and 255 for the sysop.
std::vector<Level> DefaultLevels() {
  return {{"TWIT", 5, 10},        {"NEW", 20, 30},        {"VISITOR", 30, 45},
          {"NORMAL", 50, 60},     {"REGULAR", 60, 90},    {"SUBSCRIBER", 80, 120},
          {"PREFERRED", 90, 180}, {"CO-SYSOP", 200, 480}, {"SYSOP", 255, 999}};
}

Board MakeBoard(std::uint64_t seed) {
  // One generator serves the whole board, so a draw added or moved here changes what comes after
  // it for the same seed.
  Rng rng(seed);
  Board b;
  b.bbsName = PickBbsName(rng);
  const Person sysop = MakePerson(rng);
  // Split at the first blank: "JOHN Q PUBLIC" gives "JOHN" and "Q PUBLIC". A name with no blank
  // lands whole in both fields, because npos + 1 wraps to 0.
  b.sysopFirst = sysop.name.substr(0, sysop.name.find(' '));
  b.sysopLast = sysop.name.substr(sysop.name.find(' ') + 1);
  b.levels = DefaultLevels();
  // A name may stand in just one of the three lists, or one caller would be VIP and bad caller at
  // once. The sysop's names are pushed before the loops so that this check sees them.
  auto fresh = [&b](const std::string& name) {
    const auto taken = [&name](const std::vector<std::string>& v) {
      return std::find(v.begin(), v.end(), name) != v.end();
    };
    return !taken(b.vipCallers) && !taken(b.badCallers) && !taken(b.sysopNames);
  };
  b.sysopNames.push_back(sysop.name);
  b.sysopNames.push_back("SYSOP");
  // Counts accepted names, not attempts: a duplicate is thrown away and another person drawn.
  while (b.vipCallers.size() < 3) {
    const std::string name = MakePerson(rng).name;
    if (fresh(name)) b.vipCallers.push_back(name);
  }
  while (b.badCallers.size() < 2) {
    const std::string name = MakePerson(rng).name;
    if (fresh(name)) b.badCallers.push_back(name);
  }
  // These have to be spelled as in DefaultLevels, since the SECURITY lines name a level by its
  // text.
  b.trapLevels = {"TWIT", "NEW"};
  return b;
}

std::vector<std::uint8_t> MakeMakemorv(const Board& board, std::string_view bbsDir) {
  std::vector<std::uint8_t> f(kMakemorvLength, ' ');
  PutText(f, 0, 6, "MV410 ");  // the BBS's own version mark
  // A short string takes one length byte plus its capacity, which is why the fields meet: 39 + 41
  // = 80, 80 + 41 = 121, 121 + 41 = 162, 162 + 31 = 193. The 38 bytes of text at 193 end at 231,
  // where the BBS directory starts, and its 60 bytes end at 291.
  PutShortPadded(f, makemorv::kSysopFirst, 15, board.sysopFirst);
  PutShortPadded(f, makemorv::kSysopLast, 15, board.sysopLast);
  PutShortPadded(f, makemorv::kBbsName, 40, board.bbsName);
  PutShortPadded(f, 80, 40, "C:\\BBS\\FILES\\");
  PutShortPadded(f, 121, 40, "C:\\BBS\\MSGS\\");
  PutShortPadded(f, 162, 30, "ATZ|ATM0S0=0|");
  PutText(f, 193, 38, "COM1 38400 8N1 RTS/CTS  NODES 01-16   ");
  PutShortPadded(f, makemorv::kBbsDirectory, 59, bbsDir);
  PutText(f, 291, kMakemorvLength - 291, "REG#4417-2290 MORVANE! BULLETIN BOARD SYSTEM");
  return f;
}

std::vector<std::uint8_t> MakeSeclevel(const std::vector<Level>& levels) {
  std::vector<std::uint8_t> f;
  for (std::size_t i = 0; i < levels.size(); ++i) {
    std::array<std::uint8_t, kSeclevelLength> r{};
    const Level& l = levels[i];
    PutShortPadded(r, seclevel::kName, 15, l.name);
    PutLe16(r, seclevel::kSecurity, l.security);
    // Security 50 gives 50 / 5 + 1 = 11 MB and a ratio of 1:8. At 255 the ratio works out as 10 -
    // 10 = 0, which max lifts to 1.
    PutText(r, 18, 40,
            "Downloads " + std::to_string(l.security / 5 + 1) +
                " MB/day, ratio 1:" + std::to_string(std::max(1, 10 - l.security / 25)));
    PutLe16(r, seclevel::kMinutes, l.minutesPerDay);
    f.insert(f.end(), r.begin(), r.end());
    // The slot follows the third level, so there are real levels behind it and a reader has to
    // skip it, not stop at it. The nine default levels thus make ten records.
    if (i == 2) f.insert(f.end(), kSeclevelLength, 0);  // an unused slot, as the BBS leaves one
  }
  return f;
}

Record MakeSystemRecord(const Board& board, Rng& rng, std::time_t now) {
  Record r;
  r.fill(' ');
  PutShortPadded(r, sys::kBbsName, 30, board.bbsName);
  PutText(r, sys::kVersion, 8, "v4.10 MV");
  // The other totals are derived from the number of calls so that they stay in proportion: 30000
  // calls give 90000 to 90999 in the second counter and 60000 to 60999 in the fourth.
  const int calls = rng.Between(20000, 90000);
  mvfile::PutInt32(r, mvfile::system_offset::kTotalCount1, calls);
  mvfile::PutInt32(r, mvfile::system_offset::kTotalCount1 + 4, calls * 3 + rng.Between(0, 999));
  mvfile::PutInt32(r, mvfile::system_offset::kTotalCount1 + 8, calls / 9 + rng.Between(0, 99));
  mvfile::PutInt32(r, mvfile::system_offset::kTotalCount1 + 12, calls * 2 + rng.Between(0, 999));
  for (int i = 0; i < 4; ++i)
    mvfile::PutInt16(r, mvfile::system_offset::kPeriodCount1 + 2 * static_cast<std::size_t>(i),
                     rng.Between(40, 900));
  const Person last = MakePerson(rng);
  PutShortPadded(r, sys::kLastCaller, 25, last.name);
  PutShortPadded(r, sys::kLastCity, 25, last.city);
  PutText(r, sys::kUsers, 6, Digits(rng.Between(800, 4000), 6));
  // The same calls * 3 that the second counter starts from, so the highest message number is never
  // above that total. At most 270000, it fits the eight digits.
  PutText(r, sys::kHighMsg, 8, Digits(calls * 3, 8));
  PutShortPadded(r, sys::kLastPoster, 25, MakePerson(rng).name);
  PutShortPadded(r, sys::kNewestFile, 12, PickFileName(rng));
  PutShortPadded(r, sys::kUploader, 22, MakePerson(rng).name);
  mvfile::PutStamp(r, mvfile::system_offset::kPeriodResetStamp,
                   LocalStamp(now - rng.Between(2, 30) * 86400 - rng.Between(0, 86399)));
  PutShortPadded(r, sys::kSysopName, 30, board.sysopFirst + " " + board.sysopLast);
  PutText(r, sys::kSerial, 10, "MV-" + Digits(rng.Between(1000000, 9999999), 7));
  return r;
}

Record MakeNodeRecord(int nodeNumber, Rng& rng, std::time_t now) {
  Record r;
  r.fill(' ');
  const Person last = MakePerson(rng);
  // Down since last night: the texts still hold the last caller's bytes behind empty lengths.
  PutShortPadded(r, off::kSecLevel.offset, 10, "NORMAL");
  // Has to come after the text is written, since it overwrites the length byte only: the field
  // reads as empty while its old characters stay behind it.
  r[off::kSecLevel.offset] = 0;
  r[off::kStatusCode] = kStatusDown;
  r[off::kChatCode] = kChatAvailable;
  r[off::kActivityCode] = kActNone;
  r[off::kExtraCode] = kExtraNone;
  PutShortPadded(r, off::kCallerName.offset, 25, last.name);
  r[off::kCallerName.offset] = 0;
  PutShortPadded(r, off::kCallerExtra.offset, 25, last.city);
  r[off::kCallerExtra.offset] = 0;
  PutShortPadded(r, off::kActivityDesc.offset, 50, "Node down for the night");
  mvfile::PutInt16(r, off::kSpeed, 0);
  PutText(r, node::kTerminal, 2, "AN");
  // The stamps hang together: the call before is 1 to 20 days earlier than this one, and the
  // due-off time 20 to 60 minutes later, which is still at least five hours before now.
  const std::time_t lastOn = now - rng.Between(6, 14) * 3600;
  mvfile::PutStamp(r, off::kStamp1, LocalStamp(lastOn));
  mvfile::PutStamp(r, off::kStamp2, LocalStamp(lastOn - rng.Between(1, 20) * 86400));
  mvfile::PutStamp(r, off::kDueOffStamp, LocalStamp(lastOn + rng.Between(20, 60) * 60));
  mvfile::PutInt16(r, off::kChatWith, 0);
  r[off::kNodeFlags] = 0x1C;  // page allowed, bell, keyboard
  r[off::kNodeFlags + 1] = 0;
  r[off::kNodeFlags + 2] = 0;
  r[node::kFlagByte4] = 0x05;  // the BBS's own bits: ANSI menus, hot keys
  PutText(r, node::kMinutesUsed, 4, Digits(rng.Between(5, 60), 4));
  // 2 to 3999 is also the range UserNumber in caller.cpp gives; number 1 is kept for the sysop.
  mvfile::PutInt16(r, off::kDetailNumber, rng.Between(2, 3999));
  mvfile::PutInt32(r, off::kTotalCalls, rng.Between(1500, 9000));
  PutShortPadded(r, node::kPhone, 12, last.phone);
  PutShortPadded(r, node::kLastCaller, 25, last.name);
  PutText(r, node::kBirthday, 8, Birthday(rng));
  PutShortPadded(r, node::kComment, 34,
                 "Node " + std::to_string(nodeNumber) + " USR Courier HST Dual Standard");
  return r;
}

std::string ActivityName(int node) {
  // The modulo keeps the extension at three digits, so node 1007 shares the name of node 7.
  return "ACTIVITY." + Digits(node % 1000, 3);
}
std::string ChatName(int node) {
  // Node 0 is tested before the modulo, so only 0 itself means the group chat; node 1000 would get
  // CHAT.000.
  return node == 0 ? "CHAT.GRP" : "CHAT." + Digits(node % 1000, 3);
}
std::string DownFileName(int node) {
  return "MVMDN." + std::to_string(node);
}

std::string ActivityLine(std::time_t when, std::string_view text) {
  const mvfile::Stamp s = LocalStamp(when);
  // Two blanks part the time from the text. Texts for what a caller did start with two more, which
  // indents them under the caller's log-on line.
  return StampDate(s) + " " + StampTime(s) + "  " + std::string(text) + std::string(kCrLf);
}

std::string MakeActivityHistory(int node, const Board& board, Rng& rng, std::time_t now) {
  std::string out;
  // The clock t only moves forward, so the lines are in time order. At the longest, 12 callers of
  // 5400 seconds each and the pauses at both ends take 18 hours 25 minutes, so the log still ends
  // more than seven hours before now.
  std::time_t t = now - 26 * 3600 + rng.Between(0, 600);
  out += ActivityLine(t, "Node " + std::to_string(node) + " up, waiting for calls");
  const int callers = rng.Between(6, 12);
  for (int i = 0; i < callers; ++i) {
    t += rng.Between(120, 1800);
    const Person p = MakePerson(rng);
    // Indexes 1 to 6 need a board of at least seven levels; with the default ones they run from
    // NEW to PREFERRED.
    const Level& lvl = board.levels[static_cast<std::size_t>(rng.Between(1, 6))];
    out += ActivityLine(t, p.name + " of " + p.city + " on at " +
                               std::to_string(std::array{2400, 9600, 14400, 28800}[rng.Between(0, 3)]) +
                               " (" + lvl.name + ")");
    const int minutes = rng.Between(3, 40);
    for (int k = rng.Between(1, 3); k > 0; --k) {
      t += rng.Between(30, 400);
      switch (rng.Between(0, 2)) {
        case 0:
          out += ActivityLine(t, "  Downloaded " + PickFileName(rng));
          break;
        case 1:
          out += ActivityLine(t, "  Posted a message in " + PickConference(rng));
          break;
        default:
          out += ActivityLine(t, "  Opened door " + PickDoor(rng));
          break;
      }
    }
    t += minutes * 60;
    out += ActivityLine(t, p.name + " off after " + std::to_string(minutes) + " minutes");
  }
  out += ActivityLine(t + rng.Between(60, 900), "Node " + std::to_string(node) + " down");
  return out;
}

std::string MakeMvmonCfg(const Board& board, std::string_view bbsDir, int nodes) {
  std::string c;
  auto line = [&c](std::string_view key, std::string_view value) {
    c += std::string(key) + "=" + std::string(value) + std::string(kCrLf);
  };
  // The semicolon stands before any = that the board's name might hold, so ReadCfgList still skips
  // the line.
  c += "; Morvane! Monitor configuration, written by bbs-sim for " + board.bbsName + std::string(kCrLf);
  line("MVDIR", bbsDir);
  line("MVLOGDIR", bbsDir);
  line("MAXNODE", std::to_string(nodes));
  line("REFRESH", "3");
  line("SAVER", "600");
  line("CALLERALARM", "5");
  line("SECALARM", "5");
  line("PAGEALARM", "8");
  line("HUNGALARM", "10");
  line("HUNGTOLERANCE", "60");
  // A list key is repeated, one line for each entry, and ReadCfgList collects them in the order
  // written here.
  for (const auto& n : board.vipCallers) line("USER", n);
  for (const auto& n : board.badCallers) line("BADCALLER", n);
  for (const auto& n : board.sysopNames) line("SYSNAME", n);
  for (const auto& n : board.trapLevels) line("SECURITY", n);
  // The semicolon between title and command comes after the =, so it does not turn the line into a
  // comment for ReadCfgList.
  line("PROG", "Disk Space;df -h .");
  line("PROG", "Todays Callers;cat ACTIVITY.001");
  // A daily event fills the seven day columns and leaves the day of the month blank; the monthly
  // one below does the reverse.
  line("EVENT", EventValue("NIGHTLY MAINTENANCE", "04:00", "04:15", 'D', "1111111", "  ", "DOWN"));
  line("EVENT", EventValue("BOARD BACK ON LINE", "04:30", "04:45", 'D', "1111111", "  ", "UP"));
  line("EVENT", EventValue("MONTHLY REBOOT", "05:00", "05:10", 'M', "       ", "01", "REBOOT"));
  // Both within the 45 characters the configuration editor's chat fields hold.
  line("HELLOCHAT", "Hello %N%, the sysop is here. How can I help?");
  line("BYECHAT", "Thanks for the chat. Back to the board!");
  line("UPPRINTER", "OFF");
  line("UPPAGE", "ON");
  line("UPBELL", "ON");
  line("UPKEYBOARD", "ON");
  line("DNPRINTER", "OFF");
  line("DNPAGE", "OFF");
  line("DNBELL", "OFF");
  line("DNKEYBOARD", "ON");
  line("NODEBATPREF", kNodeBatchPrefix);
  return c;
}

std::string MakeMvfrontCfg(std::string_view bbsDir) {
  return "; Morvane! node loader configuration, written by bbs-sim\r\nMVDIR=" + std::string(bbsDir) +
         "\r\nWAITTIME=1\r\n";
}

std::string MakeNodeBatch(int node) {
  const std::string n = std::to_string(node);
  const std::string log = ActivityName(node);
  // Lines end in a bare LF, unlike the configuration files, because sh would take a CR as part of
  // the last word. The script changes to its own directory first, since the log is named without a
  // path, and the final read keeps the output on screen until Enter.
  return "#!/bin/sh\n"
         "# Node " +
         n +
         " of the Morvane! BBS. On a node machine this batch file runs the BBS and\n"
         "# then the loader, over and over:\n"
         "#   :TOP  MORVANE /N" +
         n + "  MVFRONT " + n +
         "\n"
         "#   IF ERRORLEVEL 3 GOTO END  IF ERRORLEVEL 2 GOTO REBOOT  IF ERRORLEVEL 1 GOTO END  GOTO TOP\n"
         "# (each code exactly: 0 the BBS again, 2 reboot, anything else - 1, or 143 when the\n"
         "# loader was ended by SIGTERM - stops the node)\n"
         "# Here bbs-sim plays the node, and the console (Alt-F1, or Ctrl-A Enter) runs this file\n"
         "# to show what the node did last.\n"
         "cd \"$(dirname \"$0\")\" || exit 1\n"
         "echo \"Node " +
         n + " of the Morvane! BBS: the latest lines of " + log +
         "\"\n"
         "echo\n"
         "tail -n 18 " +
         log +
         "\n"
         "echo\n"
         "printf 'Press Enter to return to the console. '\n"
         "read -r answer\n";
}

std::vector<Level> ReadSeclevel(ConstBytes file) {
  std::vector<Level> out;
  // A cut-off record at the end is ignored. An empty file gives no levels, and NodeSim then falls
  // back on DefaultLevels.
  for (std::size_t at = 0; at + kSeclevelLength <= file.size(); at += kSeclevelLength) {
    const ConstBytes r = file.subspan(at, kSeclevelLength);
    // A name length of 0 marks an unused slot, whatever bytes follow it.
    if (r[seclevel::kName] == 0) continue;
    Level l;
    l.name = RTrim(GetShortText(r, seclevel::kName, 15)).substr(0, 10);
    l.security = GetLe16(r, seclevel::kSecurity);
    l.minutesPerDay = GetLe16(r, seclevel::kMinutes);
    out.push_back(l);
  }
  return out;
}

// Consumes its own copy of the view from the front, so the caller's text is untouched. File order
// and duplicates are kept.
std::vector<std::string> ReadCfgList(std::string_view cfg, std::string_view key) {
  std::vector<std::string> out;
  while (!cfg.empty()) {
    const std::size_t end = cfg.find('\n');
    // With no newline left, end is npos and substr takes the rest, so a last line without a line
    // end is still read.
    std::string_view raw = cfg.substr(0, end);
    cfg = end == std::string_view::npos ? std::string_view{} : cfg.substr(end + 1);
    // The CR has to go before RTrim, which stops at anything but a blank.
    if (!raw.empty() && raw.back() == '\r') raw.remove_suffix(1);
    // The key is upper-cased along with the value, so callers have to pass the key in capitals.
    const std::string line = RTrim(Upper(raw));
    const std::size_t eq = line.find('=');
    if (eq == std::string::npos || line.substr(0, eq).find(';') != std::string::npos) continue;
    if (line.find(key) == std::string::npos) continue;  // the console finds a key anywhere in the line
    // The cut to 25 characters comes first, so leading blanks count towards it and are kept.
    // SignOn cuts caller names to the same 25.
    std::string value = RTrim(line.substr(eq + 1).substr(0, 25));
    if (!value.empty()) out.push_back(value);
  }
  return out;
}

}  // namespace bbssim
