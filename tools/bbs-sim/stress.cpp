// The stress pattern of stress.h.
#include "stress.h"

#include <cstdio>
#include <string>

namespace bbssim {
namespace {

constexpr std::size_t kCopies = node::kPhone;  // 156
// Directly behind the copies: 156 + 20 * 4 = 236.
constexpr std::size_t kNodeAt = 236;

// The zero padding keeps the length at 23 for every serial: 42 gives "STRESS WRITE 0000000042".
std::string SerialText(std::uint32_t serial) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "STRESS WRITE %010u", serial);
  return buf;
}

}  // namespace

// Must run on a record just read under the lock, since the bytes it does not set go back as they
// were.
void PutStressPattern(Rec rec, int nodeNumber, std::uint32_t serial) {
  const auto s = static_cast<std::int32_t>(serial);
  rec[off::kStatusCode] = kStatusLogged;
  mvfile::PutShortString(rec, off::kCallerName, "STRESS NODE " + std::to_string(nodeNumber));
  mvfile::PutShortString(rec, off::kActivityDesc, SerialText(serial));
  mvfile::PutInt32(rec, node::kMinutesUsed, s);
  mvfile::PutInt32(rec, off::kTotalCalls, s);
  for (int i = 0; i < kStressCopies; ++i) mvfile::PutInt32(rec, kCopies + 4 * static_cast<std::size_t>(i), s);
  mvfile::PutInt16(rec, kNodeAt, nodeNumber);
}

// Takes the copy at byte 146 as the reference and compares the others with it, so serial is set
// even when the result is false. The status and the caller name are not compared.
bool StressRecordIntact(ConstRec rec, int nodeNumber, std::uint32_t& serial) {
  serial = static_cast<std::uint32_t>(mvfile::GetInt32(rec, node::kMinutesUsed));
  const auto s = static_cast<std::int32_t>(serial);
  if (mvfile::GetInt32(rec, off::kTotalCalls) != s || mvfile::GetUint16(rec, kNodeAt) != nodeNumber)
    return false;
  for (int i = 0; i < kStressCopies; ++i)
    if (mvfile::GetInt32(rec, kCopies + 4 * static_cast<std::size_t>(i)) != s) return false;
  return mvfile::GetShortString(rec, off::kActivityDesc) == SerialText(serial);
}

}  // namespace bbssim
