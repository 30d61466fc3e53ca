// The screen saver on a hostile SAVER.TBL: the first four bytes set the date and time of
// day, the rest is the table. The saver starts, moves its box a few times and stops, and
// the screen must then be exactly as it was before.
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "MVDISP/saver.h"
#include "MVINIT/startup.h"
#include "common/screen.h"
#include "console/console.h"
#include "platform/virtual.h"
#include "scratch_dir.h"

namespace {

std::vector<std::uint8_t> Seed(const std::string& clock, const std::string& table) {
  const std::string all = clock + table;
  return {all.begin(), all.end()};
}

std::string Record(const std::string& head, const std::string& lines) {
  std::string r = head + lines;
  r.resize(mvdisp::kSaverRecordSize, ' ');
  return r;
}

}  // namespace

std::vector<std::vector<std::uint8_t>> MvFuzzSeeds() {
  const std::string a = Record("12-24     12-26     22:00     112 79  1", "Merry Christmas   ");
  const std::string b =
      Record("01-01-202612-31-202608:0017:30  0  0  0", std::string(40, 'x') + "second line");
  return {Seed("\x0b\x17\x16\x05", a + b), Seed(std::string(4, '\0'), b.substr(0, 100)),
          Seed("\x05\x05\x05\x05", "")};
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto at = [&](std::size_t i) { return i < size ? data[i] : 0; };
  const std::size_t head = std::min<std::size_t>(size, 4);
  const std::span<const std::uint8_t> table(data + head, size - head);

  // The record rules alone, on every 256 bytes of the input.
  const platform::Date today{2000 + at(0) % 60, 1 + at(0) % 12, 1 + at(1) % 28};
  const double seconds = (at(2) % 24) * 3600.0 + (at(3) % 60) * 60.0;
  for (std::size_t i = 0; i < table.size(); i += mvdisp::kSaverRecordSize) {
    const auto rec =
        mvdisp::ParseSaverRecord(table.subspan(i, std::min(table.size() - i, mvdisp::kSaverRecordSize)));
    mvdisp::SaverRecordValid(rec, today, seconds);
  }

  static const ScratchDir scratch("mvfuzzsaver");
  std::ofstream(scratch.path + "/SAVER.TBL", std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(table.data()), static_cast<std::streamsize>(table.size()));
  platform::VirtualMachine vm = platform::MakeVirtualMachine(scratch.path);
  vm.clock->Set(today, seconds);
  console::Console con(*vm.platform);
  mvinit::SetColours(con);
  mvinit::SetStartupState(con);
  con.settings.saver = 1 + at(3) % 3;
  common::FastPrint(*vm.platform, "the screen before", 5, 10, 30);
  const auto before = vm.platform->video.cells;
  for (int step = 0; step < 4; ++step) {
    mvdisp::Saver(con, true);
    vm.clock->Advance(1 + step);
  }
  mvdisp::Saver(con, false);
  if (vm.platform->video.cells != before || con.state.SaverActive) std::abort();
  return 0;
}
