// The console's display-ready view of NODEINFO.DAT: one entry per node and the system totals.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "MVFILE/node_state.h"
#include "MVFILE/record_types.h"
#include "platform/files.h"

namespace mvfile {

// DownRequest values.
inline constexpr int kNoRequest = 0;
inline constexpr int kDownAfterLogoff = -1;
inline constexpr int kLogoffNow = -2;
inline constexpr int kDownAndReboot = -3;
inline constexpr int kBadCallerLoggedOff = -4;

// The console's entry of a node: the display texts of its record (NodeTexts), the node as
// every front end sees it (model), the marks of its alarms (AlarmMarks: hungLogged,
// pageMark, vipMark, secTrapMark) and what the console asked of it (DownRequest).
struct NodeEntry : AlarmMarks, NodeTexts {
  // The shown status code (7 hung, 8 paging) and the record's other codes.
  int statusCode = 0;
  int chatCode = 0;
  int extraCode = 0;
  int activityCode = 0;
  std::array<int, kNodeFlagCount + 1> flag{};  // 1..19, -1 set
  int hungFlag = 0;  // -1 while the node counts as hung; the main loop clears it each minute
  int DownRequest = kNoRequest;
  // The console's view of the record itself: stale while the entry holds the values of an
  // earlier pass (its lock was refused, or the file could not be opened); absent when the
  // file holds no whole record for the node.
  bool stale = false;
  bool absent = false;
  int refusedPasses = 0;  // passes in a row that met the record's lock refused
  // The record the texts above were made from: a pass that reads the same bytes again
  // leaves them as they are.
  std::optional<RecordBytes> textsFrom;
  NodeState model;
};

// A reading that read every record whole: the stamp when it opened the file, the time it
// started on the file system's clock (ns), the nodes it read.
struct WholeRead {
  platform::FileStamp stamp;
  std::int64_t startNs = 0;
  int nodes = -1;
};

// What the last refresh pass found of NODEINFO.DAT as a whole.
struct NodeFileState {
  int nodesInFile = -1;            // node records the file held whole; -1 before the first pass
  int openError = 0;               // why the last pass could not open the file; 0 when it opened
  bool readOnly = false;           // opened only for reading: updates cannot be written
  bool readOnlyNoted = false;      // the log and the indicator have said so
  int systemRefusedPasses = 0;     // passes in a row that met the system record's lock refused
  std::uint64_t recordWrites = 0;  // records this console has written
  // The system record as the last pass that could read it found it; SystemStats holds its texts.
  std::optional<RecordBytes> systemRecord;
  // The last pass that read every record whole, for the proof that the file has not changed.
  std::optional<WholeRead> lastWholeRead;
  std::uint64_t passes = 0;        // passes over the file that opened it
  std::uint64_t provenPasses = 0;  // of those, passes that found it proven unchanged
};

struct NodeTable {
  std::vector<NodeEntry> nodes;  // 0..MAXNODE, entry 0 unused
  NodeFileState file;
  void Create(int maxNode) { nodes.assign(static_cast<std::size_t>(maxNode) + 1, NodeEntry{}); }
  // A new MAXNODE after a reload: the entries of the nodes still watched are kept.
  void Resize(int maxNode) { nodes.resize(static_cast<std::size_t>(maxNode) + 1); }
  NodeEntry& operator[](int n) { return nodes[static_cast<std::size_t>(n)]; }
  const NodeEntry& operator[](int n) const { return nodes[static_cast<std::size_t>(n)]; }
  int MaxNode() const { return static_cast<int>(nodes.size()) - 1; }
  // The last node the BBS has, as far as the console knows: MAXNODE until a pass has seen
  // the file.
  int LastNode() const { return file.nodesInFile < 0 ? MaxNode() : std::min(MaxNode(), file.nodesInFile); }
};

// The counters are at least as wide as their fields; a number wider keeps every digit.
struct SystemStats {
  std::string sysCounter1;                                         // 11, "#########,"
  std::string sysCounter2, sysCounter3, sysCounter4;               // 9, "#######,"
  std::string sysCounter5, sysCounter6, sysCounter7, sysCounter8;  // 7, "######,"
  std::string sysDate;                                             // 10
  std::string sysTime;                                             // 5
};

}  // namespace mvfile
