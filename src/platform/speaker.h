// The PC speaker: tunes in the Music Macro Language, played in the background.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

class Speaker {
 public:
  virtual ~Speaker() = default;
  // Plays an MML string. A tune in foreground mode (MF, the default) returns when it has
  // played; one that ends in background mode (MB) returns at once.
  virtual void Play(std::string_view mml) = 0;
  virtual void Stop() = 0;
};

// Test backend: records every string it is asked to play, and counts the stops.
class RecordingSpeaker final : public Speaker {
 public:
  void Play(std::string_view mml) override { played.emplace_back(mml); }
  void Stop() override { ++stops; }
  std::vector<std::string> played;
  int stops = 0;
};

enum class SpeakerBackend {
  kAuto,       // the best of the ones below that this machine has
  kPcSpeaker,  // the pcspkr input device (EV_SND / SND_TONE)
  kConsole,    // KIOCSOUND on the Linux virtual console that stdin or stdout is
  kAlsa,       // a square wave through libasound, when it can be loaded
  kBell,       // one terminal bell a tune, at most every few seconds
  kSilent,
};

const char* SpeakerBackendName(SpeakerBackend backend);
// The backend of a name that SpeakerBackendName gives; false for any other text.
bool ParseSpeakerBackend(std::string_view name, SpeakerBackend& backend);

// Picks the best backend this machine has: the PC speaker device, the console's tone
// generator, an audio device, the terminal bell, or silence. A backend asked for by name that
// this machine lacks gives nullptr; kAuto always gives a speaker. chosen, when given, learns
// which backend it is.
std::unique_ptr<Speaker> MakeSystemSpeaker(SpeakerBackend backend = SpeakerBackend::kAuto,
                                           SpeakerBackend* chosen = nullptr);
// kAuto chosen when the first tune is to be played: until then nothing is loaded or opened.
std::unique_ptr<Speaker> MakeSpeakerOnFirstTune();

}  // namespace platform
