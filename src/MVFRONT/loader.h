// The node loader's run: the configuration, the node number, then the watch over the node's
// down-request file until a key, the end of the wait or a reboot request decides how the
// node's batch file goes on. Runs on any Platform, so tests drive it on a virtual machine.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "MVFRONT/front_config.h"
#include "platform/platform.h"

namespace mvfront {

// Exit codes the node's batch file tests with IF ERRORLEVEL.
inline constexpr int kExitGoOn = 0;
inline constexpr int kExitStop = 1;
inline constexpr int kExitReboot = 2;

inline constexpr std::string_view kMissingConfigText =
    "Morvane! Monitor System Loader Configuration file Missing!";
inline constexpr std::string_view kRebootText =
    "Morvane! System Monitor and Control is rebooting this system";
inline constexpr std::string_view kRebootTune = "MNL32CL32DL32EL32FL32GL32AL32BMB";
inline constexpr std::string_view kHoldScreen = "MVFRONT";
inline constexpr std::string_view kLibraryFile = "MVFRONT.SLB";
inline constexpr double kCheckSeconds = 1.0;
inline constexpr int kRebootDelayTicks = 37;  // about 2 seconds for the message to be read
inline constexpr int kDeleteAttempts = 11;

struct LoaderResult {
  int code = kExitGoOn;
  // The text the screen ended with that should stay readable once the terminal is restored.
  std::string message;
  // Lines for standard error: why the loader could not work as configured.
  std::vector<std::string> warnings;
};

// The watch over one node's down-request file. A node without a request goes on at the first
// check, at once. A request holds it; once the request is removed the node goes on when
// the file has stayed away for WAITTIME seconds (at the next check for 0): a grace that lets
// the console finish clearing the node's flags before the BBS starts again.
class DownWatch {
 public:
  DownWatch(platform::Platform& pf, FrontConfig cfg, int node);
  // One pass: a key, the file check when one is due, the wait rule; then a wait for input
  // until the next check. The result once the loader is done.
  std::optional<LoaderResult> Pass();
  bool Held() const { return held_; }
  // Why the watch did not do what a request asked (a reboot request it could not delete).
  const std::vector<std::string>& Warnings() const { return warnings_; }

 private:
  std::optional<LoaderResult> Check(double now);
  LoaderResult Reboot();
  void ShowHold();
  void HoldWithReason(std::string_view why, std::string_view then, std::string warning);
  void HoldUndeletable(int err);
  void HoldNotPlain();
  void ShowWaiting(double now);
  double SinceLastCheck(double now) const;

  platform::Platform& pf_;
  FrontConfig cfg_;
  int node_;
  std::string downFile_;
  double lastCheck_ = 0;
  bool checked_ = false;
  bool held_ = false;
  bool released_ = false;  // held, and the request has since gone
  double releasedAt_ = 0;
  std::vector<std::string> warnings_;
};

// The warning for an MVDIR that names no existing folder (an unmapped drive, a blank after
// the "=", a trailing tab): down requests could never be seen there. Empty when it is fine.
std::string MvDirWarning(platform::Platform& pf, const FrontConfig& cfg);

// The whole program after the platform is made: MVFRONT.CFG, the node number from the
// platform's command line, the watch.
LoaderResult RunLoader(platform::Platform& pf);

}  // namespace mvfront
