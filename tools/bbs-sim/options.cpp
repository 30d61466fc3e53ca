// Command-line parsing for bbs-sim.
#include "common/options.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string_view>

#include "commands.h"

namespace bbssim {
namespace {

// The copy gives strtod the terminating zero that a string_view need not have. The number must use
// up the whole text, so "12x" is refused; empty text needs its own test, since strtod then stops
// exactly at its end.
bool ToNumber(std::string_view text, double& out) {
  const std::string s(text);
  char* end = nullptr;
  out = std::strtod(s.c_str(), &end);
  return !s.empty() && end == s.c_str() + s.size();
}

// The table serves both the parser and the help text. The limits in its texts are written by hand,
// so a change to kNodes or kSpeed needs one here too.
constexpr common::OptionSpec kOptions[] = {
    {"--help", "-h", "", "print this text and end"},
    {"--version", "", "", "print the version and end"},
    {"--nodes", "", "N", "the number of nodes, 1-254 (init: 4; run: every node NODEINFO.DAT holds)"},
    {"--seed", "", "S", "the seed of the names and the callers' choices (1)"},
    {"--force", "", "", "init: write over a folder that already holds a BBS"},
    {"--speed", "", "F", "run: simulated seconds per real second, up to 10000 (1)"},
    {"--duration", "", "SECONDS", "run: end after that many real seconds"},
    {"--stress", "", "", "run: every node rewrites its record as fast as the locks allow"},
    {"--quiet", "", "", "run: print nothing but errors"},
};

bool Whole(double v) {
  return v == static_cast<double>(static_cast<long long>(v));
}

struct NumberOption {
  const char* name;
  bool (*fits)(double);
};

constexpr NumberOption kNodes{"--nodes", [](double v) { return v >= 1 && v <= 254 && Whole(v); }};
// The upper bound lies below 2^64 (about 1.845e19), which keeps the cast to std::uint64_t in
// ParseOptions in range.
constexpr NumberOption kSeed{"--seed", [](double v) { return v >= 0 && v < 1.8e19 && Whole(v); }};
constexpr NumberOption kSpeed{"--speed", [](double v) { return v > 0 && v <= 10000; }};
constexpr NumberOption kDuration{"--duration", [](double v) { return v > 0; }};

// Whether the option was given with a number in its range; error says why not.
bool NumberValue(const common::ParsedArguments& args, const NumberOption& option, double& out,
                 std::string& error) {
  // Once an error is set, later options are skipped, so the first complaint is the one printed. A
  // false result may still have changed out.
  if (!error.empty() || !args.Has(option.name)) return false;
  const std::string text = args.Value(option.name);
  if (!ToNumber(text, out)) {
    error = "'" + std::string(option.name) + "' needs a number, not '" + text + "'";
  } else if (!option.fits(out)) {
    error =
        "'" + std::string(option.name) + " " + text + "' is not understood (nodes 1-254, speed up to 10000)";
  }
  return error.empty();
}

}  // namespace

std::string Usage() {
  return "usage: bbs-sim init DIR [--nodes N] [--seed S] [--force]\n"
         "       bbs-sim run DIR [--nodes N] [--seed S] [--speed F] [--duration SECONDS] [--stress] "
         "[--quiet]\n"
         "\n"
         "init writes a complete BBS directory (MAKEMORV.DAT, SECLEVEL.DAT, NODEINFO.DAT, activity\n"
         "logs, chat files, node batch files) and an MVMON.CFG and MVFRONT.CFG that point at it;\n"
         "it writes over a directory that already holds a BBS only with --force.\n"
         "run plays N nodes, one process each, until stopped (Ctrl-C, SIGTERM) or --duration ends;\n"
         "--speed F runs the evening F times faster; --seed S makes it repeatable; --stress makes\n"
         "every node rewrite its record as fast as it can (see tools/bbs-sim/stress.h).\n"
         "\n" +
         common::OptionHelp(kOptions) + "\n" + std::string(common::kExitCodeHelp);
}

// An empty result means go on; a number is the exit code that main returns at once.
std::optional<int> ParseOptions(int argc, char** argv, Options& out) {
  const common::ParsedArguments args =
      common::ParseArguments(kOptions, argc, argv, common::DashWords::kRefuse);
  platform::SpeakerBackend noSound = platform::SpeakerBackend::kSilent;
  // This comes before the word check, so a code from here ends the program without a complaint
  // about a missing command or directory.
  if (const std::optional<int> code = common::HandleCommonOptions(args, "bbs-sim", Usage(), noSound))
    return code;
  std::string error;
  if (args.words.size() != 2) {
    // The size is not 2 here, so if it is not below 2 either, words[2] exists.
    error = args.words.size() < 2 ? "a command and a directory are needed"
                                  : "one command and one directory, not '" + args.words[2] + "' too";
  } else if (args.words[0] != "init" && args.words[0] != "run") {
    error = "unknown command '" + args.words[0] + "'";
  } else {
    out.command = args.words[0];
    out.dir = args.words[1];
  }
  out.stress = args.Has("--stress");
  out.quiet = args.Has("--quiet");
  out.force = args.Has("--force");
  double v = 0;
  // v is read only after a true result; an option not given leaves the default in out.
  if (NumberValue(args, kNodes, v, error)) out.nodes = static_cast<int>(v);
  if (NumberValue(args, kSeed, v, error)) out.seed = static_cast<std::uint64_t>(v);
  if (NumberValue(args, kSpeed, v, error)) out.speed = v;
  if (NumberValue(args, kDuration, v, error)) out.duration = v;
  if (error.empty()) return std::nullopt;
  std::fprintf(stderr, "bbs-sim: %s (bbs-sim --help lists the options)\n", error.c_str());
  return common::kExitUsage;
}

// The link names the running program, whatever the current directory or argv[0]: /opt/bbs/bbs-sim
// gives /opt/bbs/. If it cannot be read, the current directory stands in.
std::string ProgramDir() {
  std::error_code ec;
  const auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec) return "./";
  return exe.parent_path().string() + "/";
}

}  // namespace bbssim
