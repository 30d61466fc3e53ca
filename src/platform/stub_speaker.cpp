// Placeholder until the speaker backends land.
#include <memory>

#include "platform/speaker.h"

namespace platform {
namespace {
class SilentSpeaker final : public Speaker {
 public:
  void Play(std::string_view) override {}
  void Stop() override {}
};
}  // namespace

std::unique_ptr<Speaker> MakeSystemSpeaker() { return std::make_unique<SilentSpeaker>(); }

}  // namespace platform
