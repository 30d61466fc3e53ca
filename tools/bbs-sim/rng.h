// A small deterministic random source: the same seed gives the same evening on every machine.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace bbssim {

class Rng {
 public:
  explicit Rng(std::uint64_t seed) : state_(seed) {}

  std::uint64_t Next() {  // SplitMix64
    std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  // lo..hi inclusive.
  int Between(int lo, int hi) {
    return lo + static_cast<int>(Next() % static_cast<std::uint64_t>(hi - lo + 1));
  }
  double Uniform(double lo, double hi) {
    return lo + (hi - lo) * (static_cast<double>(Next() >> 11) * 0x1.0p-53);
  }
  // True with the given chance in percent.
  bool Percent(int chance) { return Between(1, 100) <= chance; }
  template <typename T>
  const T& Pick(std::span<const T> items) {
    return items[static_cast<std::size_t>(Next() % items.size())];
  }

 private:
  std::uint64_t state_;
};

// One independent stream per node, so nodes do not depend on each other's draws.
inline std::uint64_t NodeSeed(std::uint64_t seed, int node) {
  Rng mix(seed ^ (0xA5A5A5A5ull * static_cast<std::uint64_t>(node + 1)));
  return mix.Next();
}

}  // namespace bbssim
