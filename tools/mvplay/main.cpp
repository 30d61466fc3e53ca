// mvplay: plays Music Macro Language strings on the speaker the console would use, to check
// a machine's sound. Usage: mvplay [-b auto|pcspkr|console|alsa|bell|silent] MML...
#include <cstdio>
#include <cstring>
#include <string_view>
#include <thread>

#include "platform/mml.h"
#include "platform/speaker.h"

int main(int argc, char** argv) {
  platform::SpeakerBackend wanted = platform::SpeakerBackend::kAuto;
  int first = 1;
  if (argc > 2 && std::strcmp(argv[1], "-b") == 0) {
    if (!platform::ParseSpeakerBackend(argv[2], wanted)) {
      std::fprintf(stderr, "mvplay: unknown backend %s\n", argv[2]);
      return 2;
    }
    first = 3;
  }
  if (first >= argc) {
    std::fprintf(stderr, "usage: mvplay [-b auto|pcspkr|console|alsa|bell|silent] MML...\n");
    return 2;
  }
  platform::SpeakerBackend chosen = wanted;
  auto speaker = platform::MakeSystemSpeaker(wanted, &chosen);
  if (!speaker) {
    std::fprintf(stderr, "mvplay: this machine has no %s backend\n", platform::SpeakerBackendName(wanted));
    return 1;
  }
  std::printf("backend: %s\n", platform::SpeakerBackendName(chosen));
  for (int i = first; i < argc; ++i) {
    const platform::MmlTune tune = platform::ParseMml(argv[i]);
    std::printf("%s: %zu notes, %.3f s%s\n", argv[i], tune.notes.size(), tune.Seconds(),
                tune.background ? ", background" : "");
    std::fflush(stdout);
    speaker->Play(argv[i]);
    // A background tune would be cut off when the program ends; let it play.
    if (tune.background) std::this_thread::sleep_for(std::chrono::duration<double>(tune.Seconds() + 0.2));
  }
  return 0;
}
