// The node loader's watch. It blocks on input between file checks, so an idle node costs
// nothing; the checks come about once a second, whatever keys arrive in between.
#include "MVFRONT/loader.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "common/dates.h"
#include "common/down_file.h"
#include "common/files.h"
#include "common/screen.h"
#include "common/slb.h"

namespace mvfront {
namespace {

constexpr std::uint8_t kSpace = ' ';
constexpr std::uint8_t kEscape = 27;
constexpr long kRebootRequestSize = 1;
constexpr int kPlainAttr = 7;
constexpr int kHoldAttr = 31;   // bright white on blue, the list colour
constexpr int kKeyAttr = 30;    // yellow on blue
constexpr int kReasonRow = 20;  // blank on the hold screen, below its box
// A check within this much of being due is taken now, so rounding never leaves a wait of 0.
constexpr double kCheckSlack = 1e-6;

double Elapsed(double from, double to) {
  return std::fabs(to - from);
}

void Centre(platform::Platform& pf, std::string_view text, int row, int attr) {
  const int col = 1 + (platform::kScreenCols - static_cast<int>(text.size())) / 2;
  common::FastPrint(pf, text, row, std::max(col, 1), attr);
}

// The hold screen of the library, looked for in the home folder (beside the configuration),
// beside the program and in the installed data folder; false when none shows it.
bool ShowLibraryHold(platform::Platform& pf) {
  for (const std::string& file : pf.AssetPaths(kLibraryFile)) {
    common::ScreenLibrary lib;
    if (common::SlbOpen(pf, lib, file) != common::kSlbOk) continue;
    const int shown = common::SlbShow(pf, lib, 0, 0, kHoldScreen);
    common::SlbClose(pf, lib);
    if (shown == common::kSlbOk) return true;
  }
  return false;
}

// Without a library the node still says why it waits and what the keys do.
void ShowPlainHold(platform::Platform& pf, int node) {
  common::ClearScreen(pf, kHoldAttr);
  common::DrawBox(pf, 1, 1, platform::kScreenRows, platform::kScreenCols, common::kBoxDouble, kHoldAttr);
  Centre(pf, " Morvane! Node Loader - node " + std::to_string(node) + " ", 1, kHoldAttr);
  Centre(pf, "This node is being held down by the sysop.", 9, kHoldAttr);
  Centre(pf, "The BBS will start again by itself as soon as", 11, kHoldAttr);
  Centre(pf, "the sysop brings the node back up. Please wait.", 12, kHoldAttr);
  Centre(pf, "Space  go on and start the BBS now", 15, kKeyAttr);
  Centre(pf, "Esc    stop here and return to DOS", 16, kKeyAttr);
}

// 0 once the request is gone, else the DOS error of the last try. As the console does: a
// file held open elsewhere for a moment gets a few more tries.
int DeleteRequest(platform::Platform& pf, const std::string& file) {
  int err = 0;
  for (int attempt = 0; attempt < kDeleteAttempts; ++attempt) {
    if ((err = pf.files().DeleteOwn(file)) == 0 || err == platform::doserr::kNotFound) return 0;
  }
  return err;
}

// Everything typed before the loader started (in the BBS, say) is not an answer to it.
void EmptyKeyboard(platform::Platform& pf) {
  pf.WaitInput(0);
  pf.keys.Clear();
}

std::optional<int> KeyDecision(platform::Platform& pf) {
  platform::Key key;
  while (pf.keys.Get(key)) {
    if (key.ascii == kSpace) return kExitGoOn;
    if (key.ascii == kEscape) return kExitStop;
  }
  return std::nullopt;
}

}  // namespace

DownWatch::DownWatch(platform::Platform& pf, FrontConfig cfg, int node)
    : pf_(pf), cfg_(std::move(cfg)), node_(node), downFile_(DownFileName(cfg_, node)) {}

double DownWatch::SinceLastCheck(double now) const {
  return Elapsed(lastCheck_, now);
}

std::optional<LoaderResult> DownWatch::Pass() {
  const double now = pf_.clock().SecondsSinceMidnight();
  const std::optional<int> key = KeyDecision(pf_);
  if (!checked_ || SinceLastCheck(now) >= kCheckSeconds - kCheckSlack) {
    std::optional<LoaderResult> done = Check(now);
    // A reboot request wins; Space or Escape taken in the same pass beats the end of the wait.
    if (done && (done->code == kExitReboot || !key)) return done;
  }
  if (key) return LoaderResult{*key, {}, {}};
  if (pf_.keys.Empty()) {
    const double due = kCheckSeconds - SinceLastCheck(pf_.clock().SecondsSinceMidnight());
    pf_.WaitInput(std::clamp(due, 0.0, kCheckSeconds));
  }
  return std::nullopt;
}

std::optional<LoaderResult> DownWatch::Check(double now) {
  lastCheck_ = now;
  checked_ = true;
  const platform::DosFiles::Kind kind = pf_.files().KindOf(downFile_);
  if (kind != platform::DosFiles::Kind::kNone) {
    // A size that cannot be read is no reboot request: the node is held. A reboot request
    // is deleted first: one that stayed would ask again after the reboot, for ever. A folder
    // or link of the request's name is never read nor deleted: it holds the node.
    std::int64_t size = -1;
    if (kind == platform::DosFiles::Kind::kOther)
      HoldNotPlain();
    else if (pf_.files().Size(downFile_, size) != 0 || size != kRebootRequestSize)
      ShowHold();
    else if (const int err = DeleteRequest(pf_, downFile_); err == 0)
      return Reboot();
    else
      HoldUndeletable(err);
    held_ = true;
    released_ = false;
    return std::nullopt;
  }
  if (!held_) return LoaderResult{kExitGoOn, {}, {}};
  if (!released_) {
    released_ = true;
    releasedAt_ = now;
  }
  if (Elapsed(releasedAt_, now) >= cfg_.waitTime) return LoaderResult{kExitGoOn, {}, {}};
  ShowWaiting(now);
  return std::nullopt;
}

LoaderResult DownWatch::Reboot() {
  pf_.speaker().Play(kRebootTune);
  common::ClearScreen(pf_);
  common::ShowCursor(pf_, true);
  common::PrintLine(pf_, kRebootText);
  common::Delay(pf_, kRebootDelayTicks);
  return {kExitReboot, std::string(kRebootText), {}};
}

void DownWatch::ShowHold() {
  common::ShowCursor(pf_, false);
  if (!ShowLibraryHold(pf_)) ShowPlainHold(pf_, node_);
}

// The hold screen with two lines of why; the warning goes to standard error once.
void DownWatch::HoldWithReason(std::string_view why, std::string_view then, std::string warning) {
  ShowHold();
  Centre(pf_, why, kReasonRow, kKeyAttr);
  Centre(pf_, then, kReasonRow + 1, kKeyAttr);
  if (std::ranges::find(warnings_, warning) == warnings_.end()) warnings_.push_back(std::move(warning));
}

void DownWatch::HoldUndeletable(int err) {
  const std::string reason = common::DosErrorText(err);
  HoldWithReason("The reboot request " + common::DownFileName(node_) + " could not be removed:",
                 reason + ". The node is held instead.",
                 "the reboot request " + downFile_ + " could not be deleted (" + reason +
                     "); the node was held, as it would ask for a reboot again after the reboot");
}

void DownWatch::HoldNotPlain() {
  HoldWithReason(
      "The down request " + common::DownFileName(node_) + " is a folder, a link or a device,",
      "not a plain file. The node is held until the sysop removes it.",
      "the down request " + downFile_ +
          " is not a plain file (a folder, a link or a device); the node is held until it is removed");
}

// Only while WAITTIME lets a released node wait: the keys that end the wait early.
void DownWatch::ShowWaiting(double now) {
  const long left = std::lround(std::max(0.0, cfg_.waitTime - Elapsed(releasedAt_, now)));
  common::ClearScreen(pf_, kPlainAttr);
  common::FastPrint(pf_,
                    "Node " + std::to_string(node_) + " starts the BBS in " + std::to_string(left) +
                        " s.   Space: start it now   Esc: stop the node",
                    1, 1, kPlainAttr);
  common::Locate(pf_, 2, 1);
}

std::string MvDirWarning(platform::Platform& pf, const FrontConfig& cfg) {
  if (cfg.mvDir.empty()) return {};
  std::string dir = cfg.mvDir;
  // "C:\" and "\" are roots; any other folder is looked at without its trailing backslash.
  const bool root = dir.size() <= 1 || (dir.size() == 3 && dir[1] == ':');
  if (!root && (dir.back() == '\\' || dir.back() == '/')) dir.pop_back();
  if (pf.files().IsDirectory(dir)) return {};
  std::string shown;
  for (const char c : cfg.mvDir) shown += c == '\t' ? std::string("\\t") : std::string(1, c);
  return "warning: MVDIR \"" + shown + "\" in " + std::string(kConfigFile) +
         " is not an existing folder; down requests there can never hold this node";
}

LoaderResult RunLoader(platform::Platform& pf) {
  FrontConfig cfg;
  std::string error;
  std::vector<std::string> warnings;
  switch (ReadFrontConfig(pf, cfg, error)) {
    case ConfigRead::kMissing:
      common::ClearScreen(pf);
      common::PrintLine(pf, kMissingConfigText);
      return {kExitGoOn, std::string(kMissingConfigText), {}};
    case ConfigRead::kUnreadable:
      // The down request is still looked for, where it is without a configuration.
      warnings.push_back(error + "; watching the current folder");
      break;
    case ConfigRead::kRead:
      if (std::string w = MvDirWarning(pf, cfg); !w.empty()) warnings.push_back(std::move(w));
      break;
  }
  const int node = NodeNumber(pf.commandLine);
  if (node == 0) return {kExitGoOn, {}, std::move(warnings)};
  EmptyKeyboard(pf);
  DownWatch watch(pf, std::move(cfg), node);
  for (;;) {
    if (std::optional<LoaderResult> done = watch.Pass()) {
      done->warnings = std::move(warnings);
      done->warnings.insert(done->warnings.end(), watch.Warnings().begin(), watch.Warnings().end());
      return *done;
    }
  }
}

}  // namespace mvfront
