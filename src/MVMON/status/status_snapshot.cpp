/*
 * Reads NODEINFO.DAT into a snapshot: record 1 is the system's and the nodes follow it. When the
 * caller passes a ReadingMemory and the host can watch for changes, TakeSnapshot keeps the raw
 * records, and a later call that finds the file proven unchanged decodes those instead of reading
 * again. On both paths the nodes are derived with the current time and settings, and the chats are
 * mirrored last. The date helpers turn the BBS's local times into ISO 8601 text with the UTC
 * offset.
 */
#include "MVMON/status/status_snapshot.h"

#include <chrono>
#include <cstdio>
#include <ctime>

#include "MVFILE/node_model.h"
#include "MVFILE/node_record.h"
#include "platform/files.h"

namespace mvmon {
namespace {

using mvfile::kNodeRecordLength;

// A record as the console reads it: blanks first, so a short file leaves blanks.
RecordState ReadNode(const ReaderHost& host, int handle, std::int32_t recno, double wait,
                     mvfile::RecordBytes& record) {
  record = mvfile::BlankRecord();
  const mvfile::ReadResult r = ReadShared(host, handle, recno, record, wait);
  return mvfile::StateOfRead(r.error, r.got);
}

struct Civil {
  int year, month, day;
};

// The proleptic Gregorian date that follows d.
Civil NextDay(Civil d) {
  // Indexed by month - 1, so the month must be 1 to 12. From 2023-12-31 the day becomes 32, past
  // 31, so it returns to 1; the month becomes 13 and returns to 1, giving 2024-01-01. In a leap
  // year 02-28 is followed by 02-29.
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const bool leap = (d.year % 4 == 0 && d.year % 100 != 0) || d.year % 400 == 0;
  const int last = d.month == 2 && leap ? 29 : kDays[d.month - 1];
  if (++d.day > last) {
    d.day = 1;
    if (++d.month > 12) {
      d.month = 1;
      ++d.year;
    }
  }
  return d;
}

}  // namespace

long LocalUtcOffset(const platform::Date& date, double seconds) {
  std::tm tm{};
  tm.tm_year = date.year - 1900;
  tm.tm_mon = date.month - 1;
  tm.tm_mday = date.day;
  const long whole = static_cast<long>(seconds);
  tm.tm_hour = static_cast<int>(whole / 3600);
  tm.tm_min = static_cast<int>(whole / 60 % 60);
  tm.tm_sec = static_cast<int>(whole % 60);
  // Lets mktime decide whether daylight saving time applies on that date, so the offset is the one
  // in force then and not today's.
  tm.tm_isdst = -1;
  // A time that mktime cannot convert is treated as UTC.
  if (std::mktime(&tm) == static_cast<std::time_t>(-1)) return 0;
  return tm.tm_gmtoff;
}

std::string IsoLocalTime(const platform::Date& date, double seconds) {
  Civil d{date.year, date.month, date.day};
  long whole = static_cast<long>(seconds);
  // Seconds may reach past midnight: 2024-01-31 with 86400 becomes 2024-02-01T00:00:00. One day at
  // most is carried, so seconds must stay below 172800. This comes before the offset is looked up,
  // as the new day may have another one.
  if (whole >= 86400) {
    d = NextDay(d);
    whole -= 86400;
  }
  const long offset = LocalUtcOffset({d.year, d.month, d.day}, static_cast<double>(whole));
  // The sign is printed on its own, so the minutes are taken from the magnitude: -12600 seconds
  // are 210 minutes, written -03:30.
  const long offMinutes = (offset < 0 ? -offset : offset) / 60;
  char text[96];
  std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02ld:%02ld:%02ld%c%02ld:%02ld", d.year, d.month, d.day,
                whole / 3600, whole / 60 % 60, whole % 60, offset < 0 ? '-' : '+', offMinutes / 60,
                offMinutes % 60);
  return text;
}

std::string IsoStamp(const mvfile::Stamp& stamp) {
  const std::string date = mvfile::StampDateText(stamp.day);  // mm-dd-yyyy, or blank
  // A blank date or seconds out of range give an empty string, which the JSON shows as null.
  // Seconds equal to kSecondsPerDay pass, since IsoLocalTime can carry a full day over.
  if (date.size() != 10 || date[2] != '-' || stamp.seconds < 0 || stamp.seconds > mvfile::kSecondsPerDay)
    return {};
  int month = 0, day = 0, year = 0;
  if (std::sscanf(date.c_str(), "%2d-%2d-%4d", &month, &day, &year) != 3) return {};
  // The text has the month first, the date structure the year: 03-09-2024 becomes {2024, 3, 9}.
  return IsoLocalTime({year, month, day}, static_cast<double>(stamp.seconds));
}

namespace {

// The snapshot of the records a reading kept, judged now.
void FromMemory(const ReadingMemory& memory, const mvinit::Settings& settings, Snapshot& out) {
  out.system = mvfile::DecodeSystemRecord(memory.system);
  // Indexes the kept records by the nodes of the new snapshot, so the memory must hold at least
  // that many.
  for (std::size_t i = 0; i < out.nodes.size(); ++i) {
    NodeState& node = out.nodes[i];
    node.number = static_cast<int>(i) + 1;
    node.state = memory.states[i];
    if (node.state == RecordState::kOk) mvfile::DeriveNode(node, memory.nodes[i], settings, out.taken);
  }
}

// Whether every record the file holds was read: only then may a later reading rest on this one.
bool ReadWhole(const Snapshot& s) {
  // Partial and missing records do not count against the reading, as they say how far the file
  // goes; an unreadable one may hold anything.
  if (!s.complete || s.systemState == RecordState::kUnreadable) return false;
  for (const NodeState& node : s.nodes)
    if (node.state == RecordState::kUnreadable) return false;
  return true;
}

}  // namespace

int TakeSnapshot(const ReaderHost& host, const mvinit::Settings& settings, Snapshot& out,
                 SnapshotLimits limits, ReadingMemory* memory) {
  out = Snapshot{};
  out.taken = host.clock.Read();
  const double start = out.taken.seconds;
  // Kept for the moment of the reading, since the offset can change while a watch runs.
  out.utcOffset = LocalUtcOffset(out.taken.date, out.taken.seconds);
  int handle = -1;
  // Read-only: a reader never needs to write, and the lock it takes is a read lock, which
  // still keeps every writer out while the record is read.
  if (const int err =
          host.files.Open(settings.nodeInfoPath, platform::Access::kRead, platform::Share::kDenyNone, handle))
    return err;
  // A negative maxNode counts as 0, as the cast would otherwise turn it into a huge size.
  out.nodes.resize(static_cast<std::size_t>(std::max(settings.maxNode, 0)));
  const int nodes = static_cast<int>(out.nodes.size());
  mvfile::OpenedStamp atOpen;
  if (memory && host.changes) {
    ++memory->readings;
    // Taken before the first record is read, so a write that happens during the reading comes
    // after the stamp and is not mistaken for something already seen.
    atOpen = mvfile::StampOpened(*host.changes, host.files, handle);
    if (mvfile::ProvenUnchanged(memory->whole, atOpen, nodes)) {
      ++memory->proven;
      host.files.Close(handle);
      FromMemory(*memory, settings, out);
      mvfile::MirrorChats(out.nodes);
      return 0;
    }
    // The old proof goes before the kept records are overwritten; otherwise a reading that stays
    // incomplete would leave a mix of old and new records marked as whole.
    memory->whole.reset();
    memory->nodes.resize(out.nodes.size());
    memory->states.resize(out.nodes.size());
  }
  mvfile::RecordBytes record;
  out.systemState = ReadNode(host, handle, 1, limits.lockWait, record);
  if (out.systemState != RecordState::kUnreadable) out.system = mvfile::DecodeSystemRecord(record);
  if (memory) memory->system = record;
  for (std::size_t i = 0; i < out.nodes.size(); ++i) {
    NodeState& node = out.nodes[i];
    node.number = static_cast<int>(i) + 1;
    // Tested between records, so a read already begun can run past the deadline by its own lock
    // wait. The loop goes on rather than stopping, so that the remaining nodes still get their
    // number and the unreadable state.
    if (mvfile::Since(host.clock, start) >= limits.deadline) {
      out.complete = false;
      node.state = RecordState::kUnreadable;
      continue;
    }
    // Record 1 is the system's, so node 1 is in record 2 and node n in record n + 1.
    node.state = ReadNode(host, handle, node.number + 1, limits.lockWait, record);
    // Only a whole record is a node.
    if (node.state == RecordState::kOk) mvfile::DeriveNode(node, record, settings, out.taken);
    // The same condition as where these vectors were sized; with a memory but no change notices
    // they may be too short to index.
    if (memory && host.changes) memory->nodes[i] = record, memory->states[i] = node.state;
  }
  host.files.Close(handle);
  // Set only when a stamp was taken at the opening and the reading was whole, so a later call
  // never rests on records that were not read.
  if (memory && atOpen.taken && ReadWhole(out))
    memory->whole = mvfile::WholeRead{atOpen.stamp, atOpen.startNs, nodes};
  // Waits until the loop is over, because a chat concerns two nodes and the partner may have the
  // higher number.
  mvfile::MirrorChats(out.nodes);
  out.seconds = mvfile::Since(host.clock, start);
  return 0;
}

}  // namespace mvmon
