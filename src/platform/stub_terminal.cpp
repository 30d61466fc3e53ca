// Placeholder until the terminal backend and the command processor land.
#include "platform/platform.h"

namespace platform {

int SystemCommandProcessor::Run(std::string_view, std::string_view, const std::string&) { return -1; }

std::unique_ptr<Platform> MakeTerminalPlatform(int, char**) { return nullptr; }

}  // namespace platform
