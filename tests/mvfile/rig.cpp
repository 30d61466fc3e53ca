/*
 * Sets up a console over a test directory and a virtual clock, and lets tests build, inspect and
 * lock its NODEINFO.DAT. Node records are encoded in memory, written out as one whole file, and
 * read back straight from the host file, so checks do not depend on the console's own reading.
 * Record 1 is the system's, which puts node n in record n + 1.
 */
#include "rig.h"

#include <gtest/gtest.h>

#include <fstream>

#include "common/dates.h"

namespace mvfile_test {

Rig::Rig(int maxNode, Time time) : tc(dir, time) {
  con->settings.maxNode = maxNode;
  con->settings.nodeInfoPath = "C:\\NODEINFO.DAT";
  con->settings.mvDir = con->settings.bbsDir = "C:\\";
  // In seconds: a caller due off at 10:00 is hung only after 10:05:00.
  con->settings.hungTolerance = 300;
  con->nodes.Create(maxNode);
}

void Rig::WriteNodeFile(const std::vector<RecordBytes>& records) const {
  std::string bytes;
  for (const RecordBytes& r : records) bytes.append(r.begin(), r.end());
  dir.Write("NODEINFO.DAT", bytes);
}

RecordBytes Rig::FileRecord(int recno) const {
  // Starts zeroed, so a record past the end of the file, or a missing file, comes back as zeros
  // without a failure.
  RecordBytes r{};
  std::ifstream in(NodeInfoHost(), std::ios::binary);
  in.seekg(static_cast<std::streamoff>(recno - 1) * mvfile::kNodeRecordLength);
  in.read(reinterpret_cast<char*>(r.data()), static_cast<std::streamsize>(r.size()));
  return r;
}

int Rig::LogLines(const std::string& text) const {
  const std::string log = Log();
  int count = 0;
  // Counts occurrences, so a text found twice in one line counts twice.
  for (std::size_t at = log.find(text); at != std::string::npos; at = log.find(text, at + 1)) ++count;
  return count;
}

int Rig::OpenFile(const std::string& path) const {
  int handle = -1;
  EXPECT_EQ(pf->files().Open(path, platform::Access::kReadWrite, platform::Share::kDenyNone, handle), 0)
      << path;
  return handle;
}

// The lock lasts while the handle is open, so the caller must unlock or close it. Offsets count
// from 0: node 2's record starts at 2 * kNodeRecordLength.
int Rig::HoldLock(const std::string& path, std::int64_t offset, std::int64_t length) const {
  const int handle = OpenFile(path);
  EXPECT_EQ(pf->files().Lock(handle, offset, length), 0) << path;
  return handle;
}

RecordBytes NodeBytes(const mvfile::NodeRecord& node) {
  RecordBytes r{};
  mvfile::EncodeNodeRecord(node, r);
  return r;
}

mvfile::NodeRecord LoggedOn(std::string name, int speed) {
  mvfile::NodeRecord n;
  n.statusCode = mvfile::kStatusLoggedOn;
  n.callerName = std::move(name);
  n.secLevel = "NORMAL";
  n.speed = speed;
  // Due off at noon tomorrow of the virtual clock's day, so nobody is hung by accident.
  n.dueOffStamp = {mvfile::StoredDay(common::DateToDay("12-23-2026")), 43200};
  return n;
}

std::vector<RecordBytes> NodeFile(const std::vector<mvfile::NodeRecord>& nodes) {
  std::vector<RecordBytes> records{RecordBytes{}};
  for (const mvfile::NodeRecord& n : nodes) records.push_back(NodeBytes(n));
  return records;
}

}  // namespace mvfile_test
