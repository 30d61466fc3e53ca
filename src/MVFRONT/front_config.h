// MVFRONT.CFG and the command line of the node loader: where the down-request files are,
// how long a node without a request waits, and which node this is. Pure functions over
// text, and one reader of the file.
#pragma once

#include <string>
#include <string_view>

#include "platform/platform.h"

namespace mvfront {

inline constexpr std::string_view kConfigFile = "MVFRONT.CFG";

struct FrontConfig {
  std::string mvDir;  // the BBS directory, ending in "\" (or "/"); empty: the current directory
  int waitTime = 0;   // WAITTIME, whole seconds
};

// A number as BASIC's VAL reads it (leading blanks, sign, digits, fraction, exponent; 0 when
// nothing numeric leads), rounded to the nearest integer and held to 16 bits.
int LeadingNumber(std::string_view text);

// One line as read from the file. Keys are case-sensitive: a lower-case line is ignored.
void ApplyFrontConfigLine(FrontConfig& cfg, std::string_view rawLine);
// A whole file's text; lines end at CR, LF or both, a Ctrl-Z ends the text.
FrontConfig ParseFrontConfig(std::string_view text);

enum class ConfigRead { kRead, kMissing, kUnreadable };

// Reads MVFRONT.CFG from the current directory. A file that exists but cannot be read
// leaves cfg as it was (the current directory) and says why in error.
ConfigRead ReadFrontConfig(platform::Platform& pf, FrontConfig& cfg, std::string& error);

// The node number of the command line; 0 when it names no node (missing, not a number,
// or below 1).
int NodeNumber(std::string_view commandLine);

// The down-request file of a node: MVDIR + "MVMDN." + the plain number ("MVMDN.12").
std::string DownFileName(const FrontConfig& cfg, int node);

}  // namespace mvfront
