// The query reader of --serve on hostile request targets: every parameter name the page
// knows and one from the bytes themselves, each decoded value no longer than its input.
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "MVMON/serve/serve_query.h"

namespace {

std::vector<std::uint8_t> Seed(std::string_view text) {
  return {text.begin(), text.end()};
}

}  // namespace

std::vector<std::vector<std::uint8_t>> MvFuzzSeeds() {
  return {Seed("/?token=ab+c%2Fd%3D%3d"), Seed("/?a=1&token=%&token=%4#x"), Seed("/?%74oken=%00%ff&&=&")};
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view target(reinterpret_cast<const char*>(data), size);
  const std::string_view named = target.substr(0, target.find('='));
  for (const std::string_view name : {std::string_view("token"), named}) {
    const std::optional<std::string> value = mvmon::QueryValue(target, name);
    if (value && value->size() > size) std::abort();
  }
  return 0;
}
