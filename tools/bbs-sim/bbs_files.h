// The BBS's own files as bbs-sim writes and reads them: MAKEMORV.DAT, SECLEVEL.DAT,
// NODEINFO.DAT, the activity logs, the node batch files, MVMON.CFG and MVFRONT.CFG.
#pragma once

#include <cstdint>
#include <ctime>
#include <string>
#include <string_view>
#include <vector>

#include "record.h"
#include "rng.h"

namespace bbssim {

inline constexpr std::size_t kMakemorvLength = 512;  // the console reads the first 300
inline constexpr std::size_t kSeclevelLength = 592;

namespace makemorv {
inline constexpr std::size_t kBbsName = 39;        // BBS: short string, capacity 40
inline constexpr std::size_t kSysopFirst = 6;      // short string, capacity 15
inline constexpr std::size_t kSysopLast = 22;      // short string, capacity 15
inline constexpr std::size_t kBbsDirectory = 231;  // short string, capacity 59
}  // namespace makemorv

namespace seclevel {
inline constexpr std::size_t kName = 0;       // short string, capacity 15
inline constexpr std::size_t kSecurity = 16;  // BBS: int16, 0..255
inline constexpr std::size_t kMinutes = 578;  // int16, minutes per day
}  // namespace seclevel

// Security values with a meaning to the callers bbs-sim makes.
inline constexpr int kTwitSecurity = 10;    // at or below: the level of bad callers
inline constexpr int kVipSecurity = 100;    // at or above: VIPs and co-sysops
inline constexpr int kSysopSecurity = 250;  // at or above: the sysop's own level

struct Level {
  std::string name;  // at most 10 characters, so that it fits the node record
  int security = 0;
  int minutesPerDay = 0;
};

// What init decides once and run reads back from the files.
struct Board {
  std::string bbsName;
  std::string sysopFirst, sysopLast;
  std::vector<Level> levels;
  std::vector<std::string> vipCallers;  // USER= in MVMON.CFG
  std::vector<std::string> badCallers;  // BADCALLER=
  std::vector<std::string> sysopNames;  // SYSNAME=
  std::vector<std::string> trapLevels;  // SECURITY=
};

Board MakeBoard(std::uint64_t seed);
std::vector<Level> DefaultLevels();

std::vector<std::uint8_t> MakeMakemorv(const Board& board, std::string_view bbsDir);
std::vector<std::uint8_t> MakeSeclevel(const std::vector<Level>& levels);
// The records of NODEINFO.DAT as the BBS leaves them after a quiet shutdown.
Record MakeSystemRecord(const Board& board, Rng& rng, std::time_t now);
Record MakeNodeRecord(int nodeNumber, Rng& rng, std::time_t now);
std::string MakeMvmonCfg(const Board& board, std::string_view bbsDir, int nodes);
std::string MakeMvfrontCfg(std::string_view bbsDir);
// A node's batch file as the console runs it on Linux: a shell script (the DOS node loop in
// its comments) that shows the node's latest activity and waits for Enter.
std::string MakeNodeBatch(int node);
// Yesterday evening's lines of a node's activity log.
std::string MakeActivityHistory(int node, const Board& board, Rng& rng, std::time_t now);

// "ACTIVITY.007", "CHAT.007", "CHAT.GRP", "MVMDN.7", "NODE7.BAT".
std::string ActivityName(int node);
std::string ChatName(int node);  // node 0: the group chat
std::string DownFileName(int node);
inline constexpr std::string_view kNodeBatchPrefix = "NODE";

// One activity-log line with its CR LF.
std::string ActivityLine(std::time_t when, std::string_view text);

// Readers for run; a missing or short file gives what could be read.
std::vector<Level> ReadSeclevel(ConstBytes file);
// The values of one list key in MVMON.CFG text (the loader's syntax, upper-cased, trailing blanks cut).
std::vector<std::string> ReadCfgList(std::string_view cfg, std::string_view key);

}  // namespace bbssim
