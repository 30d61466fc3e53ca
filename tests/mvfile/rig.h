// A console over a scratch BBS directory for the node-information tests: NODEINFO.DAT and
// MVMON.LOG are real files. The machine's waits either advance a virtual clock (and may run
// a hook, which is how a test plays another program at a chosen moment) or really sleep on
// the system clock, for tests against other processes.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "MVFILE/node_record.h"
#include "console/console.h"
#include "platform/platform.h"
#include "support/temp_dir.h"

namespace mvfile_test {

using mvfile::RecordBytes;

// A terminal with no screen and no keys: each wait lets its time pass and then runs onWait.
class HookTerminal final : public platform::Terminal {
 public:
  explicit HookTerminal(platform::VirtualClock* clock) : clock_(clock) {}
  void Render(const platform::VideoMemory&, const platform::MouseState&) override {}
  bool Wait(double maxSeconds, bool wantInput, std::vector<platform::InputEvent>& events) override;
  void Suspend() override {}
  void Resume() override {}
  bool HasColour() const override { return true; }
  bool HasMouse() const override { return false; }
  bool ReportsAlt() const override { return false; }

  std::function<void()> onWait;
  std::vector<platform::Key> keys;  // delivered one per wait for input
  int waits = 0;

 private:
  platform::VirtualClock* clock_;  // null: waits really sleep
};

enum class Time { kVirtual, kReal };

class Rig {
 public:
  explicit Rig(int maxNode = 4, Time time = Time::kVirtual);

  // Writes NODEINFO.DAT from whole records (record 1 first).
  void WriteNodeFile(const std::vector<RecordBytes>& records) const;
  RecordBytes FileRecord(int recno) const;
  std::string Log() const { return dir.Read("MVMON.LOG"); }
  int LogLines(const std::string& text) const;
  std::string NodeInfoHost() const { return dir.File("NODEINFO.DAT"); }
  std::string Screen(int row, int col, int length) const;

  testing_support::TempDir dir;
  platform::VirtualClock* clock = nullptr;  // null in real time
  HookTerminal* terminal = nullptr;
  platform::RecordingSpeaker* speaker = nullptr;
  std::unique_ptr<platform::Platform> pf;
  std::unique_ptr<console::Console> con;
};

// A node record built from the codec's fields over zero bytes.
RecordBytes NodeBytes(const mvfile::NodeRecord& node);
mvfile::NodeRecord LoggedOn(std::string name, int speed = 2400);
// Record 1 plus one record per node.
std::vector<RecordBytes> NodeFile(const std::vector<mvfile::NodeRecord>& nodes);

}  // namespace mvfile_test
