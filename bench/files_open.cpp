// Cost of opening a node file by its upper-cased DOS name in a crowded BBS directory, where
// every open lists the directory to find the lower-case name, against the exact name; and
// of one locked record read as a refresh does it.
#include <benchmark/benchmark.h>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/files.h"

namespace {

struct BbsDir {
  explicit BbsDir(int files) {
    std::string tmpl = (std::filesystem::temp_directory_path() / "mvbench-XXXXXX").string();
    path = mkdtemp(tmpl.data()) ? tmpl : "/tmp";
    for (int i = 0; i < files; ++i) std::ofstream(path + "/msg" + std::to_string(i) + ".txt") << "x";
    std::ofstream(path + "/nodeinfo.dat") << std::string(238 * 17, ' ');
    platform::DriveMap map;
    map.roots['C'] = path;
    dos.SetDriveMap(map);
  }
  ~BbsDir() { std::filesystem::remove_all(path); }
  std::string path;
  platform::DosFiles dos;
};

void OpenClose(benchmark::State& state, const char* name) {
  BbsDir dir(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    int h = -1;
    dir.dos.Open(name, platform::Access::kRead, platform::Share::kDenyNone, h);
    dir.dos.Close(h);
  }
}

void BM_OpenUpperCased(benchmark::State& state) {
  OpenClose(state, "C:\\NODEINFO.DAT");
}
void BM_OpenExact(benchmark::State& state) {
  OpenClose(state, "C:\\nodeinfo.dat");
}

void BM_LockedRecordRead(benchmark::State& state) {
  BbsDir dir(0);
  int h = -1;
  dir.dos.Open("C:\\NODEINFO.DAT", platform::Access::kReadWrite, platform::Share::kDenyNone, h);
  std::array<std::uint8_t, 238> record{};
  std::size_t got = 0;
  for (auto _ : state) {
    dir.dos.Lock(h, 238, 238);
    dir.dos.ReadAt(h, 238, record, got);
    dir.dos.Unlock(h, 238, 238);  // a refresh only reads: no sync
  }
}

BENCHMARK(BM_OpenUpperCased)->Arg(10)->Arg(1000)->Arg(10000);
BENCHMARK(BM_OpenExact)->Arg(10)->Arg(1000)->Arg(10000);
BENCHMARK(BM_LockedRecordRead);

}  // namespace

BENCHMARK_MAIN();
