// The sysop's alarm command: a shell command run in the background on each alarm (hung
// node, sysop page, VIP caller, bad caller, security trap), each event start and the whole
// system down, so that an alarm reaches the sysop away from the console. Its details go
// only into the environment (MVMON_ALARM, MVMON_NODE, MVMON_CALLER, MVMON_TEXT), never into
// the command text, so a caller's name is only ever data. At most four run at once; each is
// killed with its process group at its time limit; what they print, and what goes wrong,
// goes to a log sink (MVMON.LOG for the console, standard error for --watch).
#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "platform/background.h"

namespace console {
struct AlarmOccasion;
}

namespace mvmon {

inline constexpr int kMaxAlarmCommands = 4;
inline constexpr double kAlarmCommandTimeout = 30.0;
inline constexpr std::size_t kAlarmOutputWidth = 200;  // a logged output line is cut here
inline constexpr int kAlarmOutputLines = 20;           // lines logged per run
inline constexpr double kAlarmPollInterval = 0.05;     // seconds

class AlarmCommand {
 public:
  using LogSink = std::function<void(std::string_view line)>;
  AlarmCommand(std::string command, double timeoutSeconds, LogSink log);
  ~AlarmCommand();

  // One occasion; caller and text in UTF-8. Never waits.
  void Raise(std::string_view alarm, int node, std::string_view caller, std::string_view text);
  // Logs the output and ends of the commands, kills those past their limit. Never waits;
  // called often (before every node of a refresh), it looks at most every kAlarmPollInterval.
  void Poll();
  int Running() const { return jobs_.Running(); }

 private:
  struct Run {
    std::string label;  // "page, node 3"
    int lines = 0;
    bool ended = false;
    std::optional<std::string> held;  // the first output line, not yet logged
  };
  void ReportDropped();
  void Output(Run& run, std::string_view line);
  void FlushHeld(Run& run);
  void Ended(Run& run, int status);
  void Collect();

  std::string command_;
  double timeout_;
  LogSink log_;
  platform::BackgroundCommands jobs_;
  std::map<int, Run> runs_;
  int dropped_ = 0;
  double lastPoll_ = 0;
};

// One of the console's occasions, its texts turned from the PC's characters into UTF-8.
void RaiseOccasion(AlarmCommand& command, const console::AlarmOccasion& o);

}  // namespace mvmon
