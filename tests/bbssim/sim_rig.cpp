// The bbs-sim test rig.
#include "sim_rig.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <thread>

// posix_spawn is given the environment explicitly; this passes on the test's own.
extern char** environ;

namespace bbssim_test {
namespace {

pid_t Spawn(const std::string& program, const std::vector<std::string>& args, const std::string& outFile) {
  std::vector<std::string> all = {program};
  all.insert(all.end(), args.begin(), args.end());
  std::vector<char*> argv;
  // Pointers are taken only once the list is complete, as adding to it could move the strings. It
  // outlives the call that uses them.
  for (auto& a : all) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  const std::string out = outFile.empty() ? "/dev/null" : outFile;
  // Standard output starts the file anew at each launch; error output is dropped.
  posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  pid_t pid = -1;
  if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) pid = -1;
  posix_spawn_file_actions_destroy(&actions);
  return pid;
}

int ExitCode(pid_t pid) {
  int status = 0;
  if (waitpid(pid, &status, 0) != pid) return -1;
  // A signal's number is added to 128, so an end by SIGTERM reads as 143 and differs from an exit
  // code of 0.
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

}  // namespace

std::string SimPath() {
  return std::string(MV_BUILD_DIR) + "/bbs-sim";
}

int RunSim(const std::vector<std::string>& args, const std::string& outFile) {
  const pid_t pid = Spawn(SimPath(), args, outFile);
  return pid < 0 ? -1 : ExitCode(pid);
}

SimProcess::SimProcess(const std::vector<std::string>& args, const std::string& outFile,
                       const std::string& program)
    : pid_(Spawn(program, args, outFile)) {
  EXPECT_GT(pid_, 0) << "bbs-sim did not start";
}

SimProcess::~SimProcess() {
  if (pid_ > 0) {
    Stop();
    Wait();
  }
}

void SimProcess::Stop() {
  if (pid_ > 0) kill(pid_, SIGTERM);
}

int SimProcess::Wait() {
  if (pid_ <= 0) return -1;
  const int code = ExitCode(pid_);
  // The process is reaped and its number may be given out again, so a later Stop, Wait or the
  // destructor must not use it.
  pid_ = -1;
  return code;
}

NodeFile::NodeFile(const std::string& path) {
  EXPECT_EQ(files_.Open(path, platform::Access::kReadWrite, platform::Share::kDenyNone, handle_), 0) << path;
}

NodeFile::~NodeFile() {
  if (handle_ >= 0) files_.Close(handle_);
}

void NodeFile::Lock(std::int64_t offset) {
  // Tries until the lock is had, with no limit, since the nodes hold the same records for short
  // times.
  while (files_.Lock(handle_, offset, mvfile::kNodeRecordLength) != 0)
    std::this_thread::sleep_for(std::chrono::microseconds(200));
}

RecordBytes NodeFile::Read(int recno) {
  // Whatever a short read does not fill stays as in a blank record.
  RecordBytes rec = mvfile::BlankRecord();
  // Records count from 1: with 238 bytes each, record 2 starts at 238.
  const std::int64_t offset = std::int64_t{recno - 1} * mvfile::kNodeRecordLength;
  Lock(offset);
  std::size_t got = 0;
  files_.ReadAt(handle_, offset, rec, got);
  files_.Unlock(handle_, offset, mvfile::kNodeRecordLength);
  return rec;
}

void NodeFile::Update(int recno, const std::function<void(mvfile::RecordSpan)>& change) {
  RecordBytes rec = mvfile::BlankRecord();
  const std::int64_t offset = std::int64_t{recno - 1} * mvfile::kNodeRecordLength;
  // Held from the read to the write, so that no node's change in between is overwritten with old
  // bytes.
  Lock(offset);
  std::size_t got = 0;
  files_.ReadAt(handle_, offset, rec, got);
  change(rec);
  std::size_t put = 0;
  files_.WriteAt(handle_, offset, rec, put);
  files_.Unlock(handle_, offset, mvfile::kNodeRecordLength);
}

bool WaitFor(const std::function<bool()>& pred, double seconds) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (std::chrono::steady_clock::now() < until) {
    if (pred()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  // A last try after the deadline, for what came true during the final sleep.
  return pred();
}

}  // namespace bbssim_test
