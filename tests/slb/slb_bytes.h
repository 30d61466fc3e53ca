// Hand-built screen library bytes for the reader tests: streams, screen data, records and
// directory entries, each piece open to being broken on purpose.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "common/slb.h"

namespace slbtest {

using Bytes = std::vector<std::uint8_t>;

inline void Put16(Bytes& b, unsigned v) {
  b.push_back(v & 0xFF);
  b.push_back((v >> 8) & 0xFF);
}
inline void Put32(Bytes& b, std::uint32_t v) {
  Put16(b, v & 0xFFFF);
  Put16(b, v >> 16);
}

// method, count, body
inline Bytes Stream(std::uint8_t method, const Bytes& body) {
  Bytes b{method};
  Put16(b, static_cast<unsigned>(body.size()));
  b.insert(b.end(), body.begin(), body.end());
  return b;
}
inline Bytes Raw(const std::string& text) {
  return Stream(common::kSlbRaw, Bytes(text.begin(), text.end()));
}
inline Bytes RawFill(std::size_t n, std::uint8_t v) {
  return Stream(common::kSlbRaw, Bytes(n, v));
}

inline Bytes ScreenData(int row, int col, int width, int height, const Bytes& chars, const Bytes& attrs,
                        const Bytes& palette = {}) {
  Bytes b{static_cast<std::uint8_t>(row), static_cast<std::uint8_t>(col), static_cast<std::uint8_t>(width),
          static_cast<std::uint8_t>(height), static_cast<std::uint8_t>(palette.empty() ? 0 : 1)};
  b.insert(b.end(), palette.begin(), palette.end());
  b.insert(b.end(), chars.begin(), chars.end());
  b.insert(b.end(), attrs.begin(), attrs.end());
  return b;
}

struct Record {
  Bytes data;
  std::uint8_t flag = 0;
  Bytes marker{0xAA, 0x55};
  int extraLength = 0;  // added to L, to claim more data than there is
};

struct Entry {
  std::string name;
  std::size_t record = 0;  // index into the records
  Bytes marker{0xBB, 0x55};
};

// Header, the records, then the directory.
inline Bytes Library(const std::vector<Record>& records, const std::vector<Entry>& entries) {
  Bytes b(common::kSlbSignature.begin(), common::kSlbSignature.end());
  b.push_back(common::kSlbSignatureEnd);
  Put32(b, 0);
  std::vector<std::uint32_t> offsets;
  for (const auto& r : records) {
    offsets.push_back(static_cast<std::uint32_t>(b.size()));
    Put16(b, static_cast<unsigned>(r.data.size() + 3 + r.extraLength));
    Put16(b, 0);
    b.insert(b.end(), r.marker.begin(), r.marker.end());
    b.push_back(r.flag);
    b.insert(b.end(), r.data.begin(), r.data.end());
  }
  const auto dir = static_cast<std::uint32_t>(b.size());
  for (int i = 0; i < 4; ++i) b[18 + i] = (dir >> (8 * i)) & 0xFF;
  for (const auto& e : entries) {
    b.insert(b.end(), e.marker.begin(), e.marker.end());
    b.push_back(static_cast<std::uint8_t>(e.name.size()));
    b.insert(b.end(), e.name.begin(), e.name.end());
    Put32(b, e.record < offsets.size() ? offsets[e.record] : 0xFFFFFF00u);
  }
  return b;
}

// A 3x2 screen at (2, 5) whose characters spell text (6 letters) in attribute attr.
inline Record Small(const std::string& text, std::uint8_t attr = 31) {
  return {ScreenData(2, 5, 3, 2, Raw(text), RawFill(6, attr))};
}

}  // namespace slbtest
