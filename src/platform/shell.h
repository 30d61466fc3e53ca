// The command processor: runs a DOS command line while the program waits.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace platform {

class CommandProcessor {
 public:
  virtual ~CommandProcessor() = default;
  // Runs the command line in workDir through COMSPEC when set, else /bin/sh -c; "COMMAND" alone starts
  // the user's shell. Returns the exit code, or -1 when it could not be started.
  virtual int Run(std::string_view commandLine, std::string_view comspec, const std::string& workDir) = 0;
};

class SystemCommandProcessor final : public CommandProcessor {
 public:
  int Run(std::string_view commandLine, std::string_view comspec, const std::string& workDir) override;
};

// Test backend: records the command lines and answers with a set exit code.
class RecordingCommandProcessor final : public CommandProcessor {
 public:
  int Run(std::string_view commandLine, std::string_view, const std::string&) override {
    commands.emplace_back(commandLine);
    return exitCode;
  }
  std::vector<std::string> commands;
  int exitCode = 0;
};

}  // namespace platform
