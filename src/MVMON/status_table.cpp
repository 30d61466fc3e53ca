/*
 * Formats a Snapshot as fixed-width text without touching the BBS files. SnapshotTable puts a
 * heading first, then one NodeLine for each node, then the totals from SystemLines. Column keeps
 * the fields aligned by counting UTF-8 characters, so the stored texts go through Cp437Trimmed
 * before they reach it. The widths in NodeLine and the spacing of the heading have to change
 * together.
 */
#include "MVMON/status_table.h"

#include <algorithm>
#include <cstdio>

#include "MVFILE/refresh.h"
#include "MVMON/status_json.h"
#include "common/format.h"

namespace mvmon {
namespace {

// Cut or padded to width characters (not bytes: the names are UTF-8).
std::string Column(const std::string& utf8, std::size_t width) {
  std::string out;
  std::size_t chars = 0;
  for (std::size_t i = 0; i < utf8.size() && chars < width; ++chars) {
    // The lead byte tells how many bytes the character has, so one is never cut in half: C3 A9 is
    // two bytes but fills one place. Any byte below C0 counts as a character of its own.
    std::size_t len = 1;
    const auto c = static_cast<unsigned char>(utf8[i]);
    if (c >= 0xF0) len = 4;
    else if (c >= 0xE0) len = 3;
    else if (c >= 0xC0) len = 2;
    out.append(utf8, i, len);
    i += len;
  }
  // The loop stops at width, so this subtraction cannot wrap below zero.
  out.append(width - chars, ' ');
  // The blank between columns comes on top of the width: a column of 25 takes 26 places.
  return out + ' ';
}

std::string StampText(const mvfile::Stamp& s) {
  return mvfile::StampDateText(s.day) + " " + mvfile::StampTimeText(s.seconds);
}

// Flags are numbered from 1, and slot 0 of the array is not looked at. Flags 1 and 4 set give
// "1,4"; none set gives "-", so the last column is never empty.
std::string FlagNumbers(const mvfile::NodeRecord& r) {
  std::string out;
  for (int f = 1; f <= mvfile::kNodeFlagCount; ++f) {
    if (!r.flags[static_cast<std::size_t>(f)]) continue;
    if (!out.empty()) out += ',';
    out += std::to_string(f);
  }
  return out.empty() ? "-" : out;
}

std::string NodeLine(const NodeState& n) {
  char number[8];
  std::snprintf(number, sizeof number, "%4d ", n.number);
  std::string line = number;
  // Neither state has a usable record, so the line ends here. A partial record goes on, its lost
  // part showing as blanks, and gets a note at the end.
  if (n.state == RecordState::kUnreadable || n.state == RecordState::kMissing)
    return line + (n.state == RecordState::kMissing ? "(no record: past the end of NODEINFO.DAT)"
                                                    : "(unreadable: the record is locked)") + "\n";
  const mvfile::NodeRecord& r = n.record;
  // The derived status, not r.statusCode, so that hung and paging nodes show as such.
  line += Column(Cp437Trimmed(mvfile::StatusText(n.status)), 4);
  line += Column(n.onLine ? Cp437Trimmed(mvfile::ChatText(r.chatCode)) : "", 4);
  line += Column(n.onLine ? Cp437Trimmed(mvfile::ActivityText(r.activityCode)) : "", 5);
  line += Column(!n.onLine ? "" : r.speed == 0 ? "Local" : std::to_string(r.speed), 5);
  line += Column(Cp437Trimmed(n.callerName), 25);
  line += Column(Cp437Trimmed(n.callerExtra), 25);
  line += Column(Cp437Trimmed(n.secLevel), 10);
  line += Column(n.onLine ? StampText(r.stamp1) : "", 16);
  line += Column(n.onLine ? StampText(r.dueOffStamp) : "", 16);
  line += FlagNumbers(r);
  if (n.state == RecordState::kPartial) line += " (record cut short)";
  return common::RTrim(line) + "\n";
}

// A count with commas between groups of three digits.
std::string Grouped(std::int64_t value) {
  const std::string text = common::FormatMask(value, "##############,");
  // The mask pads on the left. Without the min, an all-blank text would pass npos to substr, which
  // throws.
  return text.substr(std::min(text.find_first_not_of(' '), text.size()));
}

std::string SystemLines(const Snapshot& s) {
  // Only a locked record is reported this way; a missing or short one was decoded from blanks and
  // still prints its counts.
  if (s.systemState == RecordState::kUnreadable) return "System record unreadable (locked)\n";
  std::string out = "Totals:";
  for (const auto value : s.system.totalCount) out += " " + Grouped(value);
  out += "\nSince last reset:";
  for (const auto value : s.system.periodCount) out += " " + Grouped(value);
  const mvfile::Stamp& reset = s.system.periodResetStamp;
  out += " (reset " + common::RTrim(StampText(reset)) + ")\n";
  return out;
}

}  // namespace

std::string SnapshotTable(const Snapshot& s) {
  std::string out =
      "Node Stat Chat Actv  Speed Caller                    From                      Level      "
      "Logged on        Due off          Flags\n";
  for (const NodeState& n : s.nodes) out += NodeLine(n);
  out += SystemLines(s);
  if (!s.complete) out += "Not every node could be read in time.\n";
  return out;
}

}  // namespace mvmon
