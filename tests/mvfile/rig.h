// The test console over a scratch BBS directory for the node-information tests, set up in
// code as the loader would: NODEINFO.DAT and MVMON.LOG are real files. The machine is quiet:
// its waits advance a virtual clock (and may run a hook) or really sleep on the system
// clock, for tests against other processes.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "MVFILE/node_record.h"
#include "console/console.h"
#include "support/test_bbs.h"

namespace mvfile_test {

using mvfile::RecordBytes;
using testing_support::Time;

class Rig {
 public:
  explicit Rig(int maxNode = 4, Time time = Time::kQuiet);

  // Writes NODEINFO.DAT from whole records (record 1 first).
  void WriteNodeFile(const std::vector<RecordBytes>& records) const;
  RecordBytes FileRecord(int recno) const;
  std::string Log() const { return dir.Read("MVMON.LOG"); }
  int LogLines(const std::string& text) const;
  std::string NodeInfoHost() const { return dir.File("NODEINFO.DAT"); }
  std::string Screen(int row, int col, int length) const { return tc.Row(row, col, length); }
  // A handle of its own on a file (a DOS path), as another program has one; HoldLock's also
  // holds a lock on those bytes.
  int OpenFile(const std::string& path) const;
  int HoldLock(const std::string& path, std::int64_t offset, std::int64_t length) const;

  testing_support::TempDir dir;
  testing_support::TestConsole tc;
  platform::VirtualClock* clock = tc.vm.clock;  // null in real time
  testing_support::QuietTerminal* terminal = tc.quiet;
  platform::RecordingSpeaker* speaker = tc.vm.speaker;
  platform::Platform* pf = tc.vm.platform.get();
  std::unique_ptr<console::Console>& con = tc.con;
};

// A node record built from the codec's fields over zero bytes.
RecordBytes NodeBytes(const mvfile::NodeRecord& node);
mvfile::NodeRecord LoggedOn(std::string name, int speed = 2400);
// Record 1 plus one record per node.
std::vector<RecordBytes> NodeFile(const std::vector<mvfile::NodeRecord>& nodes);

}  // namespace mvfile_test
