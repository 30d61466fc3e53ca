// Cost of one save of MVMON.CFG as F2 and the event runner make it: the new file written and
// flushed under a work name and renamed in, the old one kept in MVMON.CF1 by a hard link, or
// by a flushed copy where the file system has no links (an SMB share).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "MVINIT/config_file.h"
#include "platform/files.h"

namespace {

void Save(benchmark::State& state, bool links) {
  std::string tmpl = (std::filesystem::temp_directory_path() / "mvbench-XXXXXX").string();
  const std::string path = mkdtemp(tmpl.data()) ? tmpl : "/tmp";
  platform::DosFiles dos;
  dos.ChangeDir(path);
  if (!links) dos.RefuseLinks();
  const std::string text(static_cast<std::size_t>(state.range(0)), 'X');
  mvinit::ReplaceConfigFile(dos, text);
  for (auto _ : state) {
    const mvinit::ReplaceResult r = mvinit::ReplaceConfigFile(dos, text);
    if (!r.ok() || r.backupError) state.SkipWithError("the save failed");
  }
  std::filesystem::remove_all(path);
}

void BM_SaveWithLink(benchmark::State& state) {
  Save(state, true);
}
void BM_SaveWithCopy(benchmark::State& state) {
  Save(state, false);
}

BENCHMARK(BM_SaveWithLink)->Arg(1500)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SaveWithCopy)->Arg(1500)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
