// The loader's command line: its option table and usage text. The node number is the
// first plain word.
#pragma once

#include <string>

#include "common/options.h"

namespace mvfront {

inline constexpr common::OptionSpec kOptions[] = {
    {"--help", "-h", "", "print this text and end"},
    {"--version", "", "", "print the version and end"},
    {"--sound", "", "NAME", "speaker backend: auto, pcspkr, console, alsa, bell or silent"},
};

std::string UsageText();

}  // namespace mvfront
