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

// Test backend: records every string it is asked to play.
class RecordingSpeaker final : public Speaker {
 public:
  void Play(std::string_view mml) override { played.emplace_back(mml); }
  void Stop() override {}
  std::vector<std::string> played;
};

// Picks the best backend this machine has: the PC speaker device, an audio device, the
// terminal bell, or silence.
std::unique_ptr<Speaker> MakeSystemSpeaker();

}  // namespace platform
