// Hostile terminal input: any bytes, cut into reads at any points and times, must decode
// without a crash and leave the decoder able to read a plain key afterwards.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "platform/terminal_keys.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  platform::KeyDecoder decoder;
  std::vector<platform::InputEvent> events;
  double now = 0;
  std::size_t at = 0;
  while (at < size) {
    // The first byte of each chunk gives its length and the pause before it.
    const std::size_t length = 1 + data[at] % 16;
    now += (data[at] >> 4) * 0.01;
    ++at;
    const std::size_t take = std::min(length, size - at);
    decoder.Feed(std::string_view(reinterpret_cast<const char*>(data + at), take), now, events);
    decoder.Expire(now, events);
    at += take;
  }
  decoder.Expire(now + 10, events);
  events.clear();
  decoder.Feed("\r", now + 20, events);
  bool enter = false;
  for (const auto& e : events)
    if (e.kind == platform::InputEvent::Kind::kKey && e.key == platform::Key{13, 28}) enter = true;
  if (!enter) std::abort();
  return 0;
}
