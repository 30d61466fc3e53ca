// The event runner's reading of MVMON.CFG on hostile bytes: every EVENT line the loader
// finds is stamped back into the text, and its due test and next run are worked out for a
// date taken from the input.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "MVDISP/events_list.h"
#include "MVINIT/config_parse.h"
#include "MVMON/event_runner.h"

std::vector<std::vector<std::uint8_t>> MvFuzzSeeds() {
  const std::string cfg =
      "01-31-2027MAXNODE=4\r\nEVENT=NIGHTLY             01-01-199402:0003:00D1 1 1 1  MAINT.BAT\r\n"
      "EVENT=MONTHLY                       02:0003:00M       31REBOOT\r\n;EVENT=OLD\nEVENT=SHORT\r";
  return {{cfg.begin(), cfg.end()}};
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const std::string_view today = input.substr(0, 10);
  mvinit::Settings s;
  mvinit::ApplyConfigText(s, input);
  for (mvinit::Event& e : s.events) {
    bool found = false;
    (void)mvmon::StampEventLine(input, e, "12-22-2026", found);
    (void)mvmon::DueByDate(e, today);
    (void)mvdisp::NextRunText(e, today);
    (void)mvdisp::NextRunText(e, "12-31-2065");
  }
  return 0;
}
