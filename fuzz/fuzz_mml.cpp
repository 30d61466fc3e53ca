// Any bytes as a tune string: the reader must end, in time linear in the input, with values
// in range.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "platform/mml.h"

// Parses the input as one tune, then checks each note the parser returned against fixed bounds and
// aborts on the first breach.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const platform::MmlTune tune =
      platform::ParseMml(std::string_view(reinterpret_cast<const char*>(data), size));
  // Each note must have cost at least one input byte, so a 10-byte string may give at most 10
  // notes.
  if (tune.notes.size() > size) std::abort();
  for (const auto& n : tune.notes) {
    const bool rest = n.frequency == 0;
    if (!rest && (n.frequency < 32 || n.frequency > 3952)) std::abort();
    // NaN fails every less-than test, so the finite check is needed besides the sign checks.
    if (!std::isfinite(n.sound) || !std::isfinite(n.silence) || n.sound < 0 || n.silence < 0) std::abort();
    // The limit works out at 7.5 * 25.7 = 192.75; a rest must carry its whole length in silence.
    if (n.sound + n.silence > 240.0 / 32 * 25.7 || (rest && n.sound != 0)) std::abort();
  }
  return 0;
}

std::vector<std::vector<std::uint8_t>> MvFuzzSeeds() {
  const std::string_view seeds[] = {
      "MNL16CL16GMB",         "MNL32CL32DL32EL32FL32GL32AL32BMB",
      "MNL32CL32BL32CL32BMB", "MNL16C>L16C<L16E>L16C<L16CMB",
      "MNL4C>L4C<L4CMB",      "T255O6B#64...N84P1.MSMLMF<<>>",
  };
  std::vector<std::vector<std::uint8_t>> out;
  for (auto s : seeds) out.emplace_back(s.begin(), s.end());
  return out;
}
