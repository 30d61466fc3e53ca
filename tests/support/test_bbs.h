// A BBS directory in a fresh temporary folder, and a console over a virtual machine that
// works in it: the fixture of the scenario tests.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "MVFILE/node_record.h"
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

// The console over a virtual machine started in the BBS's folder, its program in a folder
// of its own (as a sysop runs an installed program from the configuration's folder).
struct TestConsole {
  explicit TestConsole(const TestBbs& bbs, const std::string& commandLine = "", platform::DriveMap drives = {});
  // Runs the console until the script is used up (-1), or to its own end (the exit code).
  // A second call goes on with the same console.
  int Run();
  bool started = false;
  std::string Row(int row, int col = 1, int length = 80) const;
  int Attr(int row, int col) const;

  TempDir programFolder;
  platform::VirtualMachine vm;
  std::unique_ptr<console::Console> con;
};

}  // namespace testing_support
