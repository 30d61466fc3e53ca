// Command-line parsing for bbs-sim.
#include <charconv>
#include <cstdlib>
#include <filesystem>
#include <string_view>

#include "commands.h"

namespace bbssim {
namespace {

// strtod stops at the first character it cannot use, so the text counts as a number only if the
// scan ended at its very end: "12" passes, "12x" stops at the x and fails. Empty text needs its
// own test because there the start is also the end. out is written even when the result is false.
bool ToNumber(std::string_view text, double& out) {
  const std::string s(text);
  char* end = nullptr;
  out = std::strtod(s.c_str(), &end);
  return !s.empty() && end == s.c_str() + s.size();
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
         "every node rewrite its record as fast as it can (see tools/bbs-sim/stress.h).\n";
}

// Fills out as it goes, so after a false return it may hold some of the options already read. When
// an option is repeated, the last one wins.
bool ParseOptions(int argc, char** argv, Options& out, std::string& error) {
  if (argc < 3) {
    error = "a command and a directory are needed";
    return false;
  }
  out.command = argv[1];
  out.dir = argv[2];
  if (out.command != "init" && out.command != "run") {
    error = "unknown command '" + out.command + "'";
    return false;
  }
  for (int i = 3; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "--stress") {
      out.stress = true;
      continue;
    }
    if (arg == "--quiet") {
      out.quiet = true;
      continue;
    }
    if (arg == "--force") {
      out.force = true;
      continue;
    }
    // The three flags have left the loop by now, so whatever remains must be followed by a value.
    if (i + 1 >= argc) {
      error = "'" + std::string(arg) + "' needs a value";
      return false;
    }
    double v = 0;
    if (!ToNumber(argv[++i], v)) {
      error = "'" + std::string(arg) + "' needs a number, not '" + argv[i] + "'";
      return false;
    }
    // The range tests come before the cast, so it only sees values an int can hold; the comparison
    // then rejects fractions, as 2.5 becomes 2. Values out of range and unknown names both end in
    // the last branch.
    if (arg == "--nodes" && v >= 1 && v <= 254 && v == static_cast<int>(v)) {
      out.nodes = static_cast<int>(v);
    } else if (arg == "--seed" && v >= 0) {
      out.seed = static_cast<std::uint64_t>(v);
    } else if (arg == "--speed" && v > 0 && v <= 10000) {
      out.speed = v;
    } else if (arg == "--duration" && v > 0) {
      out.duration = v;
    } else {
      error = "'" + std::string(arg) + " " + argv[i] + "' is not understood (nodes 1-254, speed up to 10000)";
      return false;
    }
  }
  return true;
}

// Follows Linux's link to the running executable, so the result depends neither on the current
// directory nor on how the program was called.
std::string ProgramDir() {
  std::error_code ec;
  const auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec) return "./";
  return exe.parent_path().string() + "/";
}

}  // namespace bbssim
