// The console's display-ready view of NODEINFO.DAT: one entry per node and the system totals.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "MVFILE/node_record.h"

namespace mvfile {

// DownRequest values.
inline constexpr int kNoRequest = 0;
inline constexpr int kDownAfterLogoff = -1;
inline constexpr int kLogoffNow = -2;
inline constexpr int kDownAndReboot = -3;
inline constexpr int kBadCallerLoggedOff = -4;

struct NodeEntry {
  std::string secLevel;  // 10
  int vipMark = 0;
  std::string statusText;  // 4
  int statusCode = 0;
  std::string chatText;  // 4
  int chatCode = 0;
  std::string extraText;  // 5
  int extraCode = 0;
  std::string activityText;  // 5
  int activityCode = 0;
  std::string callerName;  // 25
  int vipFlag = 0;
  std::string callerExtra;                     // 25
  std::string speedText;                       // 5
  std::string chatWith;                        // 3
  std::string activityDesc;                    // 50
  std::string date1, date2, date3;             // 10
  std::string time1, time2, time3;             // 5
  std::string number1;                         // 4
  std::string number2;                         // 9
  std::array<int, kNodeFlagCount + 1> flag{};  // 1..19, -1 set
  int pageMark = 0;
  int hungFlag = 0;
  int hungLogged = 0;
  int DownRequest = kNoRequest;
  int secTrapMark = 0;
};

struct NodeTable {
  std::vector<NodeEntry> nodes;  // 0..MAXNODE, entry 0 unused
  void Create(int maxNode) { nodes.assign(static_cast<std::size_t>(maxNode) + 1, NodeEntry{}); }
  // A new MAXNODE after a reload: the entries of the nodes still watched are kept.
  void Resize(int maxNode) { nodes.resize(static_cast<std::size_t>(maxNode) + 1); }
  NodeEntry& operator[](int n) { return nodes[static_cast<std::size_t>(n)]; }
  const NodeEntry& operator[](int n) const { return nodes[static_cast<std::size_t>(n)]; }
  int MaxNode() const { return static_cast<int>(nodes.size()) - 1; }
};

struct SystemStats {
  std::string sysCounter1;                                         // 11, "#########,"
  std::string sysCounter2, sysCounter3, sysCounter4;               // 9, "#######,"
  std::string sysCounter5, sysCounter6, sysCounter7, sysCounter8;  // 7, "######,"
  std::string sysDate;                                             // 10
  std::string sysTime;                                             // 5
};

}  // namespace mvfile
