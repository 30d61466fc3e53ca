// Stand-in for libFuzzer where it is not available: runs every file of the corpus folders
// given once, then feeds the target random byte strings, truncations and bit flips of a
// growing pool started from the target's seeds, reproducibly. Arguments: number of inputs,
// then corpus folders.
// `--seeds DIR` writes the target's built-in seeds into DIR instead (to start a corpus).
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);
__attribute__((weak)) std::vector<std::vector<std::uint8_t>> MvFuzzSeeds();

namespace {

using Input = std::vector<std::uint8_t>;
namespace fs = std::filesystem;

// The files of one corpus folder, in name order so runs repeat.
std::vector<Input> ReadCorpus(const fs::path& dir) {
  std::vector<fs::path> names;
  for (const auto& e : fs::directory_iterator(dir)) {
    if (e.is_regular_file()) names.push_back(e.path());
  }
  std::sort(names.begin(), names.end());
  std::vector<Input> out;
  for (const auto& n : names) {
    std::ifstream f(n, std::ios::binary);
    out.emplace_back(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
  }
  return out;
}

int WriteSeeds(const fs::path& dir) {
  fs::create_directories(dir);
  int i = 0;
  for (const auto& seed : MvFuzzSeeds ? MvFuzzSeeds() : std::vector<Input>{}) {
    std::ofstream f(dir / ("seed-" + std::to_string(i++)), std::ios::binary);
    f.write(reinterpret_cast<const char*>(seed.data()), static_cast<std::streamsize>(seed.size()));
  }
  std::printf("%d seeds written\n", i);
  return 0;
}

void Mutate(Input& input, std::mt19937& rng) {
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
        b = (rng() % 2) ? static_cast<std::uint8_t>(rng())
                        : static_cast<std::uint8_t>(b ^ (1u << (rng() % 8)));
      }
      break;
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 2 && std::strcmp(argv[1], "--seeds") == 0) return WriteSeeds(argv[2]);
  const long runs = argc > 1 ? std::atol(argv[1]) : 10000;
  std::mt19937 rng(12345);
  std::size_t corpusFiles = 0;
  for (int i = 2; i < argc; ++i) {
    for (const auto& input : ReadCorpus(argv[i])) {
      LLVMFuzzerTestOneInput(input.data(), input.size());
      ++corpusFiles;
    }
  }
  std::vector<Input> pool;
  if (MvFuzzSeeds) pool = MvFuzzSeeds();
  if (pool.empty()) pool.push_back({});
  for (const auto& input : pool) LLVMFuzzerTestOneInput(input.data(), input.size());
  for (long i = 0; i < runs; ++i) {
    Input input = pool[rng() % pool.size()];
    Mutate(input, rng);
    LLVMFuzzerTestOneInput(input.data(), input.size());
    if (pool.size() < 64 && rng() % 16 == 0) pool.push_back(input);
  }
  std::printf("%zu corpus files and %ld inputs run\n", corpusFiles, runs);
  return 0;
}
