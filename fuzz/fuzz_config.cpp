// The configuration loader on hostile bytes: the input is split into MVMON.CFG, MAKEMORV.DAT
// and SECLEVEL.DAT of a scratch BBS directory, and the whole load runs over them. The first
// four bytes give the lengths of the first two parts.
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "MVINIT/config_loader.h"
#include "MVINIT/config_parse.h"
#include "MVINIT/startup.h"
#include "console/console.h"
#include "platform/virtual.h"
#include "scratch_dir.h"

namespace {

// One scratch BBS directory for the whole run, removed at the end.

void Put(const std::string& path, std::string_view bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc)
      .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::vector<std::uint8_t> Bytes(std::uint16_t cfgLength, std::uint16_t bbsLength, const std::string& rest) {
  const std::string all = std::string{static_cast<char>(cfgLength), static_cast<char>(cfgLength >> 8),
                                      static_cast<char>(bbsLength), static_cast<char>(bbsLength >> 8)} +
                          rest;
  return {all.begin(), all.end()};
}

}  // namespace

std::vector<std::vector<std::uint8_t>> MvFuzzSeeds() {
  const std::string cfg =
      "MVLOGDIR=C:\\\r\nMVDIR=C:\\\r\nMAXNODE=12\r\nPROG=Ed;EDIT\r\nSYSNAME=Jo USER\r\n;x=y\r\n"
      "EVENT=NIGHTLY             01-01-199402:0003:00DYYYYYYY  MAINT.BAT\r\nUPBELL=on\r\nSAVER=1E3\r\n";
  std::string bbs(300, '\0');
  bbs[6] = 4;
  bbs.replace(7, 4, "jane");
  bbs[231] = 3;
  bbs.replace(232, 3, "c:\\");
  std::string level(592, '\0');
  level[0] = 6;
  level.replace(1, 6, "NORMAL");
  level[578] = 60;
  return {Bytes(static_cast<std::uint16_t>(cfg.size()), 300, cfg + bbs + level + level.substr(0, 100)),
          Bytes(static_cast<std::uint16_t>(cfg.size()), 0, cfg)};
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string input(reinterpret_cast<const char*>(data), size);
  const std::size_t cfgLength = size >= 2 ? (data[0] | data[1] << 8) : 0;
  const std::size_t bbsLength = size >= 4 ? (data[2] | data[3] << 8) : 0;
  const std::string_view body = std::string_view(input).substr(std::min<std::size_t>(size, 4));
  const std::string_view cfg = body.substr(0, cfgLength);
  const std::string_view bbs = body.substr(cfg.size()).substr(0, bbsLength);
  const std::string_view levels = body.substr(cfg.size() + bbs.size());

  // The line rules alone, on the raw bytes.
  mvinit::Settings parsed;
  mvinit::ApplyConfigText(parsed, body);
  mvinit::LimitConfigValues(parsed);

  static const ScratchDir scratch("mvfuzzcfg");
  static const bool nodeFile = [] {
    std::ofstream(scratch.path + "/NODEINFO.DAT", std::ios::binary) << std::string(238, ' ');
    return true;
  }();
  (void)nodeFile;
  const std::string& dir = scratch.path;
  Put(dir + "/MVMON.CFG", cfg);
  Put(dir + "/MAKEMORV.DAT", bbs);
  Put(dir + "/SECLEVEL.DAT", levels);
  std::filesystem::remove(dir + "/MVMON.LOG");

  platform::VirtualMachine vm = platform::MakeVirtualMachine(dir);
  vm.platform->environment = {"COMSPEC=C:\\COMMAND.COM"};
  console::Console con(*vm.platform);
  mvinit::SetColours(con);
  mvinit::SetStartupState(con);
  try {
    mvinit::LoadConfiguration(con);
  } catch (const platform::ProgramExit&) {
    // A file the bytes pointed elsewhere was missing: the loader said so and ended.
  }
  return 0;
}
