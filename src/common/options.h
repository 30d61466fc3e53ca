// The command-line options of the programs: each program lists its options in a table, and
// one parser turns argv into the options given and the plain words that are left (the node
// number, /D, /U). Anything that starts with "--" and is not in the table is an error, and so,
// for a program that asks for it, is a word that starts with one "-".
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/speaker.h"

namespace common {

// The version both programs show.
inline constexpr const char* kSystemVersion = "2.16";

struct OptionSpec {
  std::string_view name;       // "--help"
  std::string_view shortName;  // "-h", or empty
  std::string_view valueName;  // "FILE" when the option takes a value, else empty
  std::string_view help;       // one line for the usage text
};

struct GivenOption {
  std::string name;  // the long name, whichever spelling was used
  std::string value;
};

struct ParsedArguments {
  std::vector<GivenOption> options;  // in the order given
  std::vector<std::string> words;    // everything else, in order
  std::string error;                 // empty when the command line was understood

  bool Has(std::string_view name) const;
  // The value of the last use of the option; empty when it was not given.
  std::string Value(std::string_view name) const;
};

// What a word such as "-V" or "-x" is when the table has no such short option: a plain word
// (a node number "-5" to be checked by the program), or an unknown option as "--x" would be.
enum class DashWords { kKeep, kRefuse };

// "--name value" and "--name=value" both give a value; "--" ends the options.
ParsedArguments ParseArguments(std::span<const OptionSpec> table, std::span<const std::string> args,
                               DashWords dashWords = DashWords::kKeep);
ParsedArguments ParseArguments(std::span<const OptionSpec> table, int argc, char** argv,
                               DashWords dashWords = DashWords::kKeep);

// The options part of a usage text: one aligned line per option.
std::string OptionHelp(std::span<const OptionSpec> table);

// What both programs do with a bad command line, --help, --version and --sound: the exit
// code when the program ends here (its text printed), else nothing and the backend set.
std::optional<int> HandleCommonOptions(const ParsedArguments& args, std::string_view program,
                                       const std::string& usage, platform::SpeakerBackend& sound);

// The exit codes of every mode of both programs (the loader's 0, 1, 2 for its batch file
// are its own).
inline constexpr int kExitDone = 0;
inline constexpr int kExitFailure = 1;  // a failure at run time
inline constexpr int kExitUsage = 2;    // bad usage, or a required file missing

// The same table, for usage texts.
inline constexpr std::string_view kExitCodeHelp =
    "Exit codes: 0 done, 1 a failure at run time, 2 bad usage or a required file missing.\n";

}  // namespace common
