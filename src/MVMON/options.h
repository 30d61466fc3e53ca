// The console's command line: its option table, the usage text, and the switches /D and /U,
// which count only as whole arguments (a path such as ~/Downloads is not /D).
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "common/options.h"

namespace mvmon {

inline constexpr common::OptionSpec kOptions[] = {
    {"--help", "-h", "", "print this text and end"},
    {"--version", "", "", "print the version and end"},
    {"--sound", "", "NAME", "speaker backend: auto, pcspkr, console, alsa, bell or silent"},
};

// The whole usage text of --help.
std::string UsageText();

// True when the argument list holds the switch as a whole word ("/D", "/U"; case as written).
bool HasSwitch(const std::vector<std::string>& arguments, std::string_view name);

}  // namespace mvmon
