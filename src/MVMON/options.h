// The console's command line: its option table, the usage text, and the switches /D and /U,
// which count only as whole arguments (a path such as ~/Downloads is not /D).
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "common/options.h"
#include "console/console.h"

namespace mvmon {

inline constexpr common::OptionSpec kOptions[] = {
    {"--help", "-h", "", "print this text and end"},
    {"--version", "", "", "print the version and end"},
    {"--sound", "", "NAME", "speaker backend: auto, pcspkr, console, alsa, bell or silent"},
    {"--force", "", "", "start even when another console runs on this BBS"},
    {"--poll", "", "", "read NODEINFO.DAT every REFRESH seconds only, every record each time"},
    {"--size", "", "COLSxROWS", "the largest screen to lay out (80x25: the classic screen on any terminal)"},
    {"--log-beside", "", "", "show MVMON.LOG beside the node list wherever it fits (else from 160 columns)"},
    {"--status", "", "", "print every node and the system totals once, then end"},
    {"--watch", "", "", "print one line per change until SIGTERM or SIGINT (SIGHUP: read MVMON.CFG again)"},
    {"--json", "", "", "with --status one JSON document, with --watch one JSON object a line"},
    {"--wide", "", "", "with --status: every field of each node, the flags by name (over 80 columns)"},
    {"--config", "", "FILE", "with --status, --watch or --serve: read FILE instead of MVMON.CFG"},
    {"--alarm-command", "", "CMD", "run CMD through /bin/sh -c on each alarm (console, --watch)"},
    {"--alarm-timeout", "", "SECONDS", "kill an alarm command still running after SECONDS (30)"},
    {"--serve", "", "[ADDRESS:]PORT", "serve the live status page over HTTP (127.0.0.1 unless given)"},
    {"--token-file", "", "FILE", "with --serve: every request must carry the secret in FILE"},
    {"--serve-control", "", "", "with --serve and --token-file: the console serves, node commands too"},
    {"--serve-secure", "", "", "with --serve-control: the session cookie only over HTTPS (a TLS proxy)"},
    {"--mqtt", "", "URL", "publish to the broker at mqtt://HOST[:PORT] or mqtts://HOST[:PORT]"},
    {"--mqtt-prefix", "", "PREFIX", "with --mqtt: the topics' prefix (mvmon/<host name>)"},
    {"--mqtt-control", "", "", "with --mqtt: take node commands from <prefix>/node/<n>/set"},
    {"--mqtt-auth", "", "FILE", "with --mqtt: user:password for the broker, a file only you can read"},
    {"--mqtt-cafile", "", "FILE", "with mqtts://: the CA certificate the broker's must be signed by"},
};

// The screen options of the command line; an error text for a bad --size.
std::string ScreenOptionsFrom(const common::ParsedArguments& args, console::ScreenOptions& out);

// The whole usage text of --help.
std::string UsageText();

// True when the argument list holds the switch as a whole word ("/D", "/U"; case as written).
bool HasSwitch(const std::vector<std::string>& arguments, std::string_view name);

}  // namespace mvmon
