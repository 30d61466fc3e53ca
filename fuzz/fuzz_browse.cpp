// Random file contents through the file viewer with a fixed round of movement keys. The
// viewer must not crash, must end on the Escape at the end of the script, and must not
// touch the screen outside its window.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "common/browse.h"
#include "platform/virtual.h"
#include "scratch_dir.h"

namespace {

namespace scan = platform::scan;

// A scratch directory for the run, removed at exit.

const std::string& Dir() {
  static const ScratchDir dir("mvfuzz-browse");
  return dir.path;
}

constexpr std::uint8_t kScript[] = {scan::kEnd,  scan::kUp,   scan::kPgUp, scan::kRight, scan::kRight,
                                    scan::kDown, scan::kPgDn, scan::kHome, scan::kLeft,  scan::kRight,
                                    scan::kPgDn, scan::kEnd,  scan::kDown, scan::kRight, scan::kLeft};

}  // namespace

// Seeds for the replay driver: log lines, mixed line ends and tabs, a line wider than the screen.
std::vector<std::vector<std::uint8_t>> MvFuzzSeeds() {
  using namespace std::string_literals;
  const std::string seeds[] = {
      "12-22-2026 13:40:00 MVMON Started\r\n12-22-2026 13:41:07 Node 3 HUNG\r\n",
      "a\tb\t\tc\rd\n\r\ne\x1a\x00\xff"s,
      std::string(300, 'w') + "\r\n" + std::string(40, '\t') + "x\n",
  };
  std::vector<std::vector<std::uint8_t>> out;
  for (const std::string& s : seeds) out.emplace_back(s.begin(), s.end());
  return out;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  {
    std::ofstream out(Dir() + "/FUZZ.TXT", std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  platform::VirtualMachine vm = platform::MakeVirtualMachine(Dir());
  platform::Platform& pf = *vm.platform;
  for (std::uint8_t k : kScript) vm.terminal->Extended(k);
  vm.terminal->Keys("\x1b");
  std::fill(pf.video.cells.begin(), pf.video.cells.end(), platform::Cell{'#', 0x5A});
  // The first byte also picks the tab width (0 falls back to the default) and a window.
  const int pick = size > 0 ? data[0] : 0;
  const common::BrowseWindow w{1 + pick % 5, 2 + pick % 7, 20 + pick % 9, 70 + pick % 15, 30, pick % 17};
  const common::BrowseResult r = common::BrowseFile(pf, "C:\\FUZZ.TXT", w);
  if (r.error != 0 || r.key.ascii != 27) std::abort();
  for (int row = 1; row <= platform::kScreenRows; ++row)
    for (int col = 1; col <= platform::kScreenCols; ++col) {
      const bool inside = row >= w.row1 && row <= w.row2 && col >= w.col1 && col <= w.col2;
      if (!inside && pf.video.at(row, col) != platform::Cell{'#', 0x5A}) std::abort();
    }
  return 0;
}
