// mvplay: plays Music Macro Language strings on the speaker the console would use, to check
// a machine's sound.
#include <chrono>
#include <cstdio>
#include <optional>
#include <string>
#include <thread>

#include "common/options.h"
#include "platform/mml.h"
#include "platform/speaker.h"

namespace {

// Each word left after the options is one tune. main settles the options, opens one speaker for
// the whole run, then reports and plays the tunes in the order given. The option table feeds both
// the parser and the help text, so the two list the same options.
constexpr common::OptionSpec kOptions[] = {
    {"--help", "-h", "", "print this text and end"},
    {"--version", "", "", "print the version and end"},
    {"--sound", "-b", "NAME", "the backend: auto, pcspkr, console, alsa, bell or silent (auto)"},
};

std::string Usage() {
  return "Usage: mvplay [-b NAME] MML...\n"
         "Plays each tune on the speaker backend MVMON would use (or the one named) and prints\n"
         "the backend and the length of each tune. \"--\" before a tune that starts with \"-\".\n"
         "\n" +
         common::OptionHelp(kOptions) +
         "\nExit codes: 0 done, 1 this machine lacks the backend asked for, 2 bad usage.\n";
}

}  // namespace

int main(int argc, char** argv) {
  const common::ParsedArguments args =
      common::ParseArguments(kOptions, argc, argv, common::DashWords::kRefuse);
  platform::SpeakerBackend wanted = platform::SpeakerBackend::kAuto;
  // A returned value ends the run with that exit code. This comes before the check for tunes, so
  // --help needs none.
  if (const std::optional<int> code = common::HandleCommonOptions(args, "mvplay", Usage(), wanted))
    return *code;
  if (args.words.empty()) {
    std::fprintf(stderr, "mvplay: no tune to play (mvplay --help lists the options)\n");
    return common::kExitUsage;
  }
  // Kept apart from wanted, so the failure message can still name the backend asked for.
  platform::SpeakerBackend chosen = wanted;
  auto speaker = platform::MakeSystemSpeaker(wanted, &chosen);
  if (!speaker) {
    std::fprintf(stderr, "mvplay: this machine has no %s backend\n", platform::SpeakerBackendName(wanted));
    return common::kExitFailure;
  }
  std::printf("backend: %s\n", platform::SpeakerBackendName(chosen));
  for (const std::string& text : args.words) {
    // Parsed here for the printed figures and the wait below; Play gets the text itself.
    const platform::MmlTune tune = platform::ParseMml(text);
    std::printf("%s: %zu notes, %.3f s%s\n", text.c_str(), tune.notes.size(), tune.Seconds(),
                tune.background ? ", background" : "");
    // Pushes the line out before the tune starts, even when stdout is a pipe.
    std::fflush(stdout);
    // After a background tune of 1.5 s the loop waits 1.7 s before the next tune or the exit.
    speaker->Play(text);
    // A background tune would be cut off when the program ends; let it play.
    if (tune.background) std::this_thread::sleep_for(std::chrono::duration<double>(tune.Seconds() + 0.2));
  }
  return common::kExitDone;
}
