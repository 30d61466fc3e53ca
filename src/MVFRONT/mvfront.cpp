// The loader on the real terminal. The terminal's own screen comes back when the program
// ends, so the last message is written to it again after the restore, where the batch file's
// output goes on. A loader that cannot have its screen still watches the node without one:
// an exit code of 1 would take the node out of service for a fault of the terminal.
#include "MVFRONT/mvfront.h"

#include <cstdio>
#include <exception>
#include <memory>
#include <optional>

#include "MVFRONT/loader.h"
#include "MVFRONT/options.h"
#include "platform/terminal_platform.h"

namespace mvfront {
namespace {

std::unique_ptr<platform::Platform> MakeScreenless(const platform::PlatformOptions& options) {
  platform::DriveMap drives;
  try {
    drives = platform::LoadDriveMap("", platform::ProgramDir(options.argv0));
  } catch (const platform::DriveMapError&) {
    // Said already; paths without a drive letter still work.
  }
  std::fprintf(stderr, "MVFRONT: watching the down request without a screen\n");
  return platform::MakeScreenlessPlatform(options, std::move(drives));
}

std::unique_ptr<platform::Platform> MakePlatform(const platform::PlatformOptions& options) {
  try {
    return platform::MakeTerminalPlatform(options);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "MVFRONT: %s\n", e.what());
  }
  return MakeScreenless(options);
}

}  // namespace

int MvfrontMain(int argc, char** argv) {
  // "-v" is no node number: refused as "--v" is.
  const common::ParsedArguments args =
      common::ParseArguments(kOptions, argc, argv, common::DashWords::kRefuse);
  platform::PlatformOptions options;
  // Bad usage stops the node: the batch file would take the usual 2 for a reboot request,
  // and the same line would run again after the reboot.
  if (const std::optional<int> code =
          common::HandleCommonOptions(args, "MVFRONT", UsageText(), options.sound))
    return *code == common::kExitUsage ? kExitStop : *code;
  options.argv0 = argc > 0 ? argv[0] : nullptr;
  options.arguments = args.words;
  std::unique_ptr<platform::Platform> pf = MakePlatform(options);
  LoaderResult result;
  try {
    result = RunLoader(*pf);
  } catch (const platform::ProgramExit& e) {
    result.code = e.code;
  } catch (const platform::Terminated& t) {
    platform::BeginTermination();
    result.code = platform::SignalExitCode(t.signal);
  }
  pf.reset();  // restores the terminal
  for (const std::string& w : result.warnings) std::fprintf(stderr, "MVFRONT: %s\n", w.c_str());
  if (!result.message.empty()) std::printf("%s\n", result.message.c_str());
  return result.code;
}

}  // namespace mvfront
