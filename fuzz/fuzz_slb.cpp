// Fuzz target for the screen library reader: the input is a whole library file, looked up
// under a few names and drawn; and the same bytes as one screen's data.
#include <cstdint>
#include <vector>

#include "common/slb.h"

namespace {

void Draw(const common::SlbScreen& s) {
  platform::VideoMemory video;
  common::SlbDraw(video, s, 0, 0);
  common::SlbDraw(video, s, 1, 1);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::span<const std::uint8_t> bytes(data, size);
  for (const char* name : {"MVMON", "a", "CONFIG"}) {
    common::SlbScreen s;
    if (common::SlbLoadFromBytes(bytes, name, s) == common::kSlbOk) Draw(s);
  }
  common::SlbScreen s;
  if (common::SlbDecode(bytes, s) == common::kSlbOk) Draw(s);
  return 0;
}

// A library of two screens, one per stream method mix, as a start for mutation.
std::vector<std::vector<std::uint8_t>> MvFuzzSeeds() {
  std::vector<std::uint8_t> b(common::kSlbSignature.begin(), common::kSlbSignature.end());
  b.push_back(common::kSlbSignatureEnd);
  const std::vector<std::uint8_t> dir{0, 0, 0, 0};
  b.insert(b.end(), dir.begin(), dir.end());
  const std::vector<std::uint8_t> data1{1, 1, 4, 2,         0,                           // head
                                        2, 7, 0, 0xFF,      0, 'a', 0xFF, 6, 0xCD, 'b',  // method 2
                                        1, 2, 0, 0x80 + 31, 8};                          // method 1
  const std::vector<std::uint8_t> data2{3,  3,  2,  1,  1,  1,  2,  3, 4, 5, 6,   7,   8, 9, 10, 11, 12, 13,
                                        14, 15, 16, 17, 18, 19, 20, 0, 2, 0, 'x', 'y', 0, 2, 0,  3,  20};
  std::vector<std::uint32_t> offsets;
  for (const auto* d : {&data1, &data2}) {
    offsets.push_back(static_cast<std::uint32_t>(b.size()));
    const auto l = d->size() + 3;
    b.insert(b.end(), {static_cast<std::uint8_t>(l), static_cast<std::uint8_t>(l >> 8), 0, 0, 0xAA, 0x55, 0});
    b.insert(b.end(), d->begin(), d->end());
  }
  const auto dirOffset = static_cast<std::uint32_t>(b.size());
  for (int i = 0; i < 4; ++i) b[18 + i] = static_cast<std::uint8_t>(dirOffset >> (8 * i));
  const char* names[] = {"MVMON", "A"};
  for (int i = 0; i < 2; ++i) {
    const std::string_view n = names[i];
    b.insert(b.end(), {0xBB, 0x55, static_cast<std::uint8_t>(n.size())});
    b.insert(b.end(), n.begin(), n.end());
    for (int k = 0; k < 4; ++k) b.push_back(static_cast<std::uint8_t>(offsets[i] >> (8 * k)));
  }
  return {b, data1, data2};
}
