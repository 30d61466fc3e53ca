// Runs the built bbs-sim against a scratch directory and looks at its files the way the
// console does: whole records under a lock of exactly their bytes.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "MVFILE/node_record.h"
#include "platform/files.h"
#include "support/temp_dir.h"

namespace bbssim_test {

using mvfile::RecordBytes;

std::string SimPath();
// Runs bbs-sim to its end; returns the exit code. Output goes to outFile when given.
int RunSim(const std::vector<std::string>& args, const std::string& outFile = "");

// bbs-sim run in the background; stopped with SIGTERM (by its pid) when the test ends.
class SimProcess {
 public:
  SimProcess(const std::vector<std::string>& args, const std::string& outFile,
             const std::string& program = SimPath());
  ~SimProcess();
  int Wait();  // exit code
  void Stop();
  pid_t pid() const { return pid_; }

 private:
  pid_t pid_ = -1;
};

class NodeFile {
 public:
  explicit NodeFile(const std::string& path);
  ~NodeFile();
  RecordBytes Read(int recno);
  void Update(int recno, const std::function<void(mvfile::RecordSpan)>& change);

 private:
  void Lock(std::int64_t offset);
  platform::DosFiles files_;
  int handle_ = -1;
};

// Polls until pred holds or the time is up.
bool WaitFor(const std::function<bool()>& pred, double seconds);

}  // namespace bbssim_test
