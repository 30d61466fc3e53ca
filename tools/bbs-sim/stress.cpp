// The stress pattern of stress.h.
#include "stress.h"

#include <cstdio>
#include <string>

namespace bbssim {
namespace {

constexpr std::size_t kCopies = node::kPhone;  // 156
constexpr std::size_t kNodeAt = 236;

std::string SerialText(std::uint32_t serial) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "STRESS WRITE %010u", serial);
  return buf;
}

}  // namespace

void PutStressPattern(Bytes rec, int node, std::uint32_t serial) {
  const auto s = static_cast<std::int32_t>(serial);
  rec[node::kStatus] = kStatusLogged;
  PutShort(rec, node::kCallerName, 25, "STRESS NODE " + std::to_string(node));
  PutShort(rec, node::kActivityDesc, 50, SerialText(serial));
  PutI32(rec, node::kMinutesUsed, s);
  PutI32(rec, node::kTotalCalls, s);
  for (int i = 0; i < kStressCopies; ++i) PutI32(rec, kCopies + 4 * static_cast<std::size_t>(i), s);
  PutU16(rec, kNodeAt, static_cast<std::uint32_t>(node));
}

bool StressRecordIntact(ConstBytes rec, int node, std::uint32_t& serial) {
  serial = static_cast<std::uint32_t>(GetI32(rec, node::kMinutesUsed));
  const auto s = static_cast<std::int32_t>(serial);
  if (GetI32(rec, node::kTotalCalls) != s || GetU16(rec, kNodeAt) != node) return false;
  for (int i = 0; i < kStressCopies; ++i)
    if (GetI32(rec, kCopies + 4 * static_cast<std::size_t>(i)) != s) return false;
  return GetShort(rec, node::kActivityDesc, 50) == SerialText(serial);
}

}  // namespace bbssim
