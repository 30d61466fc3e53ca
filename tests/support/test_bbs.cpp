/*
 * Builds a BBS folder on disk and runs the console in it over a virtual machine, so that a test
 * can play input and then look at the files and the screen. TestBbs writes the configuration and
 * data files; its record methods work on NODEINFO.DAT directly, not through the console. The
 * TestConsole constructors all end in the one taking a Machine, which creates the devices, gives
 * their ownership to the platform and keeps plain pointers to some of them for the test. Run then
 * drives the console and can be called again to go on.
 */
#include "support/test_bbs.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "MVFILE/node_model.h"
#include "MVMON/mvmon.h"
#include "common/dates.h"

namespace testing_support {

namespace fs = std::filesystem;

namespace {

std::string Bytes(const mvfile::RecordBytes& rec) {
  return std::string(rec.begin(), rec.end());
}

mvfile::RecordBytes Encoded(const mvfile::NodeRecord& node) {
  // Starts from zero bytes, so whatever the encoder leaves untouched is zero in the file.
  mvfile::RecordBytes rec{};
  mvfile::EncodeNodeRecord(node, rec);
  return rec;
}

std::string MakemorvBytes(const std::string& bbsDir) {
  std::string bytes(300, '\0');
  // Stores a length byte followed by the text, with pos counted from 1. For put(7, "Mara"), index
  // 6 gets the length 4 and indexes 7 to 10 the letters. The last field starts at index 232, so a
  // bbsDir of up to 68 characters keeps the data at 300 bytes.
  auto put = [&bytes](std::size_t pos, const std::string& text) {
    bytes[pos - 1] = static_cast<char>(text.size());
    bytes.replace(pos, text.size(), text);
  };
  put(7, "Mara");
  put(23, "Voss");
  put(232, bbsDir);
  return bytes;
}

}  // namespace

TestBbs::TestBbs(int nodes, const std::string& extraConfig) : nodeCount(nodes) {
  dir.Write("MVMON.CFG", "MVDIR=" + dir.path() + "\r\nMVLOGDIR=" + dir.path() +
                             "\r\nMAXNODE=" + std::to_string(nodes) + "\r\n" + extraConfig);
  dir.Write("MAKEMORV.DAT", MakemorvBytes(dir.path()));
  // The system's record comes first, as zero bytes, which puts node n in record n + 1; WriteNode
  // and ReadNode add that one.
  std::string info = Bytes(mvfile::RecordBytes{});
  mvfile::NodeRecord waiting;
  waiting.statusCode = mvfile::kStatusUp;
  for (int n = 1; n <= nodes; ++n) info += Bytes(Encoded(waiting));
  dir.Write("NODEINFO.DAT", info);
  const std::string slb = std::string(MV_BUILD_DIR) + "/MVMON.SLB";
  // Without a built library the folder just lacks one; the constructor does not fail over it.
  if (fs::exists(slb)) fs::copy_file(slb, dir.File("MVMON.SLB"), fs::copy_options::overwrite_existing);
}

void TestBbs::WriteNode(int node, const mvfile::NodeRecord& rec) {
  WriteRecord(node + 1, Encoded(rec));
}

void TestBbs::WriteRecord(int recno, const mvfile::RecordBytes& bytes) {
  std::string info = dir.Read("NODEINFO.DAT");
  // Record 3, for example, starts at twice the record length. A recno one past the last record
  // appends to the file, because replace accepts a start equal to the size; one further out throws
  // std::out_of_range.
  info.replace(static_cast<std::size_t>(recno - 1) * mvfile::kNodeRecordLength, mvfile::kNodeRecordLength,
               Bytes(bytes));
  dir.Write("NODEINFO.DAT", info);
}

mvfile::RecordBytes TestBbs::RawRecord(int recno) const {
  const std::string info = dir.Read("NODEINFO.DAT");
  mvfile::RecordBytes rec = mvfile::BlankRecord();
  const std::size_t at = static_cast<std::size_t>(recno - 1) * mvfile::kNodeRecordLength;
  // A record that does not lie wholly inside the file is returned as the blank record, not as an
  // error.
  if (at + rec.size() <= info.size())
    std::copy_n(info.begin() + static_cast<long>(at), rec.size(), rec.begin());
  return rec;
}

mvfile::NodeRecord TestBbs::ReadNode(int node) const {
  return mvfile::DecodeNodeRecord(RawRecord(node + 1));
}

mvfile::NodeRecord Caller(const std::string& name, int speed) {
  mvfile::NodeRecord r;
  r.statusCode = mvfile::kStatusLoggedOn;
  r.callerName = name;
  r.callerExtra = "Springfield, IL";
  r.secLevel = "NORMAL";
  r.activityDesc = "Reading messages";
  r.activityCode = 2;
  r.speed = speed;
  // Due off at 23:00 on 12-22-2026, the virtual clock's day.
  r.dueOffStamp = {mvfile::StoredDay(common::DateToDay("12-22-2026")), 23 * 3600};
  return r;
}

mvfile::NodeState ModelOf(const mvfile::NodeRecord& record, const mvinit::Settings& settings,
                          const platform::Now& now) {
  // Goes through the encoded bytes, so the model is derived from what the file would hold rather
  // than from the struct.
  mvfile::RecordBytes bytes{};
  mvfile::EncodeNodeRecord(record, bytes);
  mvfile::NodeState node;
  mvfile::DeriveNode(node, bytes, settings, now);
  return node;
}

void QuietTerminal::Render(const platform::VideoMemory& video, const platform::MouseState&) {
  if (onRender) onRender(video);
}

bool QuietTerminal::Wait(double maxSeconds, bool, std::vector<platform::InputEvent>&) {
  // Time passes before onWait runs, so the hook sees the clock as it stands at the end of the
  // wait. No event is ever delivered, hence the false below.
  if (clock_)
    clock_->Advance(maxSeconds);
  else
    std::this_thread::sleep_for(std::chrono::duration<double>(maxSeconds));
  if (onWait) onWait();
  return false;
}

namespace {

std::unique_ptr<platform::Clock> MakeClock(Time time, platform::VirtualMachine& vm) {
  // vm.clock stays null here; the quiet terminal then sleeps for real, and no virtual file changes
  // are set up.
  if (time == Time::kReal) return std::make_unique<platform::SystemClock>();
  auto clock = std::make_unique<platform::VirtualClock>();
  vm.clock = clock.get();
  return clock;
}

std::unique_ptr<platform::Terminal> MakeTerminal(Time time, platform::VirtualMachine& vm,
                                                 QuietTerminal*& quiet) {
  // Dereferences vm.clock, so MakeClock must have run first; it sets that pointer for scripted
  // time. The quiet terminal is returned through quiet instead, and vm.terminal stays null for it.
  if (time == Time::kScripted) {
    auto terminal = std::make_unique<platform::VirtualTerminal>(*vm.clock);
    vm.terminal = terminal.get();
    return terminal;
  }
  auto terminal = std::make_unique<QuietTerminal>(vm.clock);
  quiet = terminal.get();
  return terminal;
}

// Built member by member: a designated initializer that leaves members out trips
// -Wmissing-field-initializers in the sanitizer build.
Machine MachineWith(Time time, const std::string& commandLine = "", platform::DriveMap drives = {}) {
  Machine machine;
  machine.time = time;
  machine.commandLine = commandLine;
  machine.drives = std::move(drives);
  return machine;
}

}  // namespace

TestConsole::TestConsole(const TestBbs& bbs, const std::string& commandLine, platform::DriveMap drives)
    : TestConsole(bbs.dir, MachineWith(Time::kScripted, commandLine, std::move(drives))) {}

TestConsole::TestConsole(const TempDir& folder, Time time) : TestConsole(folder, MachineWith(time)) {}

TestConsole::TestConsole(const TempDir& folder, std::unique_ptr<platform::CommandProcessor> shell)
    : TestConsole(folder, [&shell] {
        // The lambda runs at once: a delegating constructor has no body to build the Machine in
        // before the call.
        Machine machine = MachineWith(Time::kScripted);
        machine.shell = std::move(shell);
        return machine;
      }()) {}

TestConsole::TestConsole(const TempDir& folder, Machine machine) {
  // The clock must come before the terminal, which uses vm.clock. Plain pointers are taken before
  // the devices move into the platform.
  std::unique_ptr<platform::Clock> clock = MakeClock(machine.time, vm);
  std::unique_ptr<platform::Terminal> terminal = MakeTerminal(machine.time, vm, quiet);
  auto speaker = std::make_unique<platform::RecordingSpeaker>();
  vm.speaker = speaker.get();
  if (!machine.shell) {
    auto recording = std::make_unique<platform::RecordingCommandProcessor>();
    vm.shell = recording.get();
    machine.shell = std::move(recording);
  }
  if (!machine.drives.roots.count('C')) machine.drives.roots['C'] = folder.path();
  auto files = std::make_unique<platform::DosFiles>(std::move(machine.drives));
  files->ChangeDir(folder.path());
  vm.platform = std::make_unique<platform::Platform>(
      std::move(terminal), std::move(clock), std::move(speaker), std::move(machine.shell), std::move(files));
  platform::Platform& pf = *vm.platform;
  if (vm.clock) {
    auto changes = std::make_unique<platform::VirtualFileChanges>(*vm.clock);
    vm.changes = changes.get();
    pf.UseFileChanges(std::move(changes));
  }
  pf.mouse.present = pf.terminal().HasMouse();
  pf.homeDir = folder.path() + "/";
  pf.programDir = programFolder.path() + "/";
  pf.commandLine = machine.commandLine;
  // Splits at white space alone, so quotes in the command line do not hold words together.
  std::istringstream words(machine.commandLine);
  for (std::string w; words >> w;) pf.arguments.push_back(w);
  pf.environment = {"COMSPEC=/bin/sh"};
  con = std::make_unique<console::Console>(pf);
  con->state.splashShown = true;  // the start-up screen has a test of its own
}

int TestConsole::Run() {
  try {
    if (started) return mvmon::RunLoop(*con);
    // Set before RunConsole because that call may leave by an exception when the script ends; the
    // next Run then enters RunLoop instead of starting up again.
    started = true;
    return mvmon::RunConsole(*con);
  } catch (const platform::ScriptEnded&) {
    return -1;
  } catch (const platform::ProgramExit& e) {
    return e.code;
  }
}

std::string TestConsole::Row(int row, int col, int length) const {
  return platform::RowText(vm.platform->video, row, col, length);
}

int TestConsole::Attr(int row, int col) const {
  return vm.platform->video.at(row, col).attr;
}

}  // namespace testing_support
