// Placeholders until the real backends land.
#include <memory>

#include "platform/platform.h"

namespace platform {

namespace {
class SilentSpeaker final : public Speaker {
 public:
  void Play(std::string_view) override {}
  void Stop() override {}
};
}  // namespace

std::unique_ptr<Speaker> MakeSystemSpeaker() { return std::make_unique<SilentSpeaker>(); }

// -1 is the interface's answer for a command that could not be started, so callers see each
// command fail.
int SystemCommandProcessor::Run(std::string_view, std::string_view, const std::string&) { return -1; }

// Null means there is no platform to run on, which the caller has to check.
std::unique_ptr<Platform> MakeTerminalPlatform(int, char**) { return nullptr; }

}  // namespace platform
