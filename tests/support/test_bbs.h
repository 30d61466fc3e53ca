// A BBS directory in a fresh temporary folder, and a console over a virtual machine that
// works in it: the fixture of the scenario tests.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "MVFILE/node_record.h"
#include "MVFILE/node_state.h"
#include "console/console.h"
#include "platform/virtual.h"
#include "support/temp_dir.h"

namespace testing_support {

// A complete BBS: MVMON.CFG, MAKEMORV.DAT, NODEINFO.DAT with `nodes` node records and the
// built MVMON.SLB, all in one folder, where the console is started.
struct TestBbs {
  explicit TestBbs(int nodes, const std::string& extraConfig = "");

  void WriteNode(int node, const mvfile::NodeRecord& rec);
  void WriteRecord(int recno, const mvfile::RecordBytes& bytes);  // record 1 is the system's
  mvfile::NodeRecord ReadNode(int node) const;
  mvfile::RecordBytes RawRecord(int recno) const;
  std::string Log() const { return dir.Exists("MVMON.LOG") ? dir.Read("MVMON.LOG") : ""; }

  TempDir dir;
  int nodeCount;
};

// A node with a caller on line.
mvfile::NodeRecord Caller(const std::string& name, int speed = 14400);
// The node model of a record (written over zero bytes) read whole at now, by the settings'
// rules; noon of the virtual clock's day unless said.
mvfile::NodeState ModelOf(const mvfile::NodeRecord& record, const mvinit::Settings& settings = {},
                          const platform::Now& now = {{2026, 12, 22}, 12 * 3600.0});

// How the rig's machine takes input and lets time pass.
enum class Time {
  kScripted,  // the virtual terminal: scripted keys, clicks and pauses on a virtual clock
  kQuiet,     // a terminal nobody types on (QuietTerminal), its waits on a virtual clock
  kReal,      // the same, its waits really sleeping on the system clock, as other processes need
};

// A terminal with no screen and no keys: each wait lets its time pass, then runs onWait (how
// a test plays another program at a chosen moment); each frame is shown to onRender.
class QuietTerminal final : public platform::Terminal {
 public:
  explicit QuietTerminal(platform::VirtualClock* clock) : clock_(clock) {}  // null: real sleeps
  void Render(const platform::VideoMemory& video, const platform::MouseState&) override;
  bool Wait(double maxSeconds, bool wantInput, std::vector<platform::InputEvent>& events) override;
  void Suspend() override {}
  void Resume() override {}
  bool HasColour() const override { return true; }
  bool HasMouse() const override { return false; }
  bool ReportsAlt() const override { return false; }

  std::function<void()> onWait;
  std::function<void(const platform::VideoMemory&)> onRender;

 private:
  platform::VirtualClock* clock_;
};

struct Machine {
  Time time = Time::kScripted;
  std::string commandLine;
  platform::DriveMap drives;                          // C: is the start folder unless given
  std::unique_ptr<platform::CommandProcessor> shell;  // null: one that records the commands
};

// The console over a virtual machine started in a folder (the BBS's), its program in a
// folder of its own (as a sysop runs an installed program from the configuration's folder).
struct TestConsole {
  explicit TestConsole(const TestBbs& bbs, const std::string& commandLine = "",
                       platform::DriveMap drives = {});
  TestConsole(const TempDir& folder, Machine machine);
  TestConsole(const TempDir& folder, Time time);
  TestConsole(const TempDir& folder, std::unique_ptr<platform::CommandProcessor> shell);  // scripted
  // Runs the console until the script is used up (-1), or to its own end (the exit code).
  // A second call goes on with the same console.
  int Run();
  bool started = false;
  std::string Row(int row, int col = 1, int length = 80) const;
  int Attr(int row, int col) const;

  TempDir programFolder;
  // The terminal is null on a quiet machine (see quiet), the clock on a real-time one.
  platform::VirtualMachine vm;
  QuietTerminal* quiet = nullptr;
  std::unique_ptr<console::Console> con;
};

}  // namespace testing_support
