// Stand-in for libFuzzer where it is not available: feeds the target random byte strings,
// truncations and bit flips of a growing pool, reproducibly. Argument: number of inputs.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);
extern "C" __attribute__((weak)) std::vector<std::vector<std::uint8_t>> MvFuzzSeeds();

int main(int argc, char** argv) {
  const long runs = argc > 1 ? std::atol(argv[1]) : 10000;
  std::mt19937 rng(12345);
  std::vector<std::vector<std::uint8_t>> pool;
  if (MvFuzzSeeds) pool = MvFuzzSeeds();
  if (pool.empty()) pool.push_back({});
  for (const auto& seed : pool) LLVMFuzzerTestOneInput(seed.data(), seed.size());
  for (long i = 0; i < runs; ++i) {
    std::vector<std::uint8_t> input = pool[rng() % pool.size()];
    switch (rng() % 4) {
      case 0:  // fresh random bytes
        input.resize(rng() % 4096);
        for (auto& b : input) b = static_cast<std::uint8_t>(rng());
        break;
      case 1:  // truncate
        if (!input.empty()) input.resize(rng() % input.size());
        break;
      default:  // flip and overwrite some bytes
        for (int k = 0, n = 1 + rng() % 8; k < n && !input.empty(); ++k) {
          std::uint8_t& b = input[rng() % input.size()];
          b = (rng() % 2) ? static_cast<std::uint8_t>(rng()) : static_cast<std::uint8_t>(b ^ (1u << (rng() % 8)));
        }
        break;
    }
    LLVMFuzzerTestOneInput(input.data(), input.size());
    if (pool.size() < 64 && rng() % 16 == 0) pool.push_back(input);
  }
  std::printf("%ld inputs run\n", runs);
  return 0;
}
