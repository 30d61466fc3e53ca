// The node loader's configuration reader on hostile bytes: the input is MVFRONT.CFG of a
// scratch directory; the reader, the node-number reader and one pass of the watch (whose
// file name comes from the bytes) run over it.
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "MVFRONT/front_config.h"
#include "MVFRONT/loader.h"
#include "platform/virtual.h"
#include "scratch_dir.h"

namespace {

std::vector<std::uint8_t> Seed(std::string_view text) {
  return {text.begin(), text.end()};
}

}  // namespace

std::vector<std::vector<std::uint8_t>> MvFuzzSeeds() {
  return {Seed("; loader\r\nMVDIR=C:\\BBS\r\nWAITTIME=2\r\n"),
          Seed("MVDIR=\nWAITTIME=1E3\rmvdir=x\x1aWAITTIME=9"), Seed("WAITTIME=-2.5D2;MVDIR=;\r\n")};
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  const mvfront::FrontConfig parsed = mvfront::ParseFrontConfig(text);
  if (!parsed.mvDir.empty() && parsed.mvDir.back() != '\\' && parsed.mvDir.back() != '/') std::abort();
  if (parsed.waitTime < -32768 || parsed.waitTime > 32767) std::abort();
  if (const int node = mvfront::NodeNumber(text); node < 0 || node > 32767) std::abort();

  static const ScratchDir scratch("mvfuzzfront");
  std::ofstream(scratch.path + "/MVFRONT.CFG", std::ios::binary | std::ios::trunc)
      .write(text.data(), static_cast<std::streamsize>(text.size()));
  platform::VirtualMachine vm = platform::MakeVirtualMachine(scratch.path);
  vm.terminal->endWhenEmpty = false;
  mvfront::FrontConfig cfg;
  std::string error;
  if (mvfront::ReadFrontConfig(*vm.platform, cfg, error) != mvfront::ConfigRead::kRead ||
      cfg.mvDir != parsed.mvDir || cfg.waitTime != parsed.waitTime)
    std::abort();
  mvfront::DownWatch watch(*vm.platform, cfg, 1);
  watch.Pass();
  return 0;
}
