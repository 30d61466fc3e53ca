/*
 * Looks each command-line argument up in the program's option table, sorts the arguments into
 * options and plain words, and acts on the options the programs share. ParseArguments stops at the
 * first argument it can't accept and leaves the message in the result's error field.
 * HandleCommonOptions takes that result next and either prints a text and gives an exit code or
 * lets the program go on. Options are stored under their long name, so Has and Value must be asked
 * with the long name.
 */
#include "common/options.h"

#include <algorithm>
#include <cstdio>

namespace common {
namespace {

// The result points into the table, so it lasts as long as the table's storage. The test for an
// empty shortName keeps an empty argument from matching an option that has no short form.
const OptionSpec* Find(std::span<const OptionSpec> table, std::string_view word) {
  for (const OptionSpec& spec : table)
    if (word == spec.name || (!spec.shortName.empty() && word == spec.shortName)) return &spec;
  return nullptr;
}

// The length test leaves out a bare "--", which ends the options instead of naming one.
bool LooksLikeOption(std::string_view word) {
  return word.size() > 2 && word.starts_with("--");
}

// A lone "-" is too short to count, so it stays a plain word even under kRefuse.
bool LooksLikeShortOption(std::string_view word) {
  return word.size() > 1 && word[0] == '-';
}

}  // namespace

bool ParsedArguments::Has(std::string_view name) const {
  return std::ranges::any_of(options, [&](const GivenOption& o) { return o.name == name; });
}

// The loop runs to the end so that a later use replaces an earlier one: "--sound a --sound b"
// gives b.
std::string ParsedArguments::Value(std::string_view name) const {
  std::string value;
  for (const GivenOption& o : options)
    if (o.name == name) value = o.value;
  return value;
}

ParsedArguments ParseArguments(std::span<const OptionSpec> table, std::span<const std::string> args,
                               DashWords dashWords) {
  ParsedArguments out;
  bool optionsEnded = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (optionsEnded) {
      out.words.push_back(arg);
      continue;
    }
    if (arg == "--") {
      optionsEnded = true;
      continue;
    }
    // Only a "--" word is split at "="; "-x=1" is looked up whole. Without a "=", eq is npos and
    // the substr below keeps the entire argument.
    const std::size_t eq = LooksLikeOption(arg) ? arg.find('=') : std::string::npos;
    const std::string_view word = std::string_view(arg).substr(0, eq);
    const OptionSpec* spec = Find(table, word);
    if (!spec) {
      if (LooksLikeOption(arg) || (dashWords == DashWords::kRefuse && LooksLikeShortOption(arg))) {
        out.error = "unknown option " + std::string(word);
        return out;
      }
      out.words.push_back(arg);  // a plain word, "/D" or "-5" included
      continue;
    }
    GivenOption given{std::string(spec->name), {}};
    if (spec->valueName.empty()) {
      if (eq != std::string::npos) {
        out.error = "option " + std::string(spec->name) + " takes no value";
        return out;
      }
    } else if (eq != std::string::npos) {
      // "--name=" gives an empty value here and doesn't reach for the next argument.
      given.value = arg.substr(eq + 1);
    } else if (i + 1 < args.size()) {
      // The next argument is taken whatever it looks like, even "--help" or "--", and the
      // increment keeps the loop from parsing it again.
      given.value = args[++i];
    } else {
      out.error =
          "option " + std::string(spec->name) + " needs a value (" + std::string(spec->valueName) + ")";
      return out;
    }
    out.options.push_back(std::move(given));
  }
  return out;
}

ParsedArguments ParseArguments(std::span<const OptionSpec> table, int argc, char** argv,
                               DashWords dashWords) {
  std::vector<std::string> args;
  // Starts at 1 because argv[0] is the program's name.
  for (int i = 1; i < argc; ++i) args.emplace_back(argv[i]);
  return ParseArguments(table, args, dashWords);
}

std::optional<int> HandleCommonOptions(const ParsedArguments& args, std::string_view program,
                                       const std::string& usage, platform::SpeakerBackend& sound) {
  const std::string name(program);
  // A parse error comes before everything else, so "--help" together with an unknown option still
  // ends with kExitUsage.
  if (!args.error.empty()) {
    std::fprintf(stderr, "%s: %s (%s --help lists the options)\n", name.c_str(), args.error.c_str(),
                 name.c_str());
    return kExitUsage;
  }
  if (args.Has("--help")) {
    std::fputs(usage.c_str(), stdout);
    return kExitDone;
  }
  if (args.Has("--version")) {
    std::printf("%s %s\n", name.c_str(), kSystemVersion);
    return kExitDone;
  }
  if (args.Has("--sound") && !platform::ParseSpeakerBackend(args.Value("--sound"), sound)) {
    std::fprintf(stderr, "%s: unknown sound backend %s (%s --help lists them)\n", name.c_str(),
                 args.Value("--sound").c_str(), name.c_str());
    return kExitUsage;
  }
  return std::nullopt;
}

std::string OptionHelp(std::span<const OptionSpec> table) {
  auto left = [](const OptionSpec& spec) {
    std::string text = "  ";
    if (!spec.shortName.empty()) text += std::string(spec.shortName) + ", ";
    text += spec.name;
    if (!spec.valueName.empty()) text += " " + std::string(spec.valueName);
    return text;
  };
  std::size_t width = 0;
  // A first pass finds the widest left part, so that all help texts start in one column. If "  -h,
  // --help" (12 characters) is the widest, each left part is padded to 14.
  for (const OptionSpec& spec : table) width = std::max(width, left(spec).size());
  std::string out;
  for (const OptionSpec& spec : table) {
    std::string line = left(spec);
    line.resize(width + 2, ' ');
    out += line + std::string(spec.help) + "\n";
  }
  return out;
}

}  // namespace common
