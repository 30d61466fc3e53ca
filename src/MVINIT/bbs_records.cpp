// The fields the console takes from the BBS's records. Every length byte is held to its
// field, so a damaged file cannot make us read past a record.
#include <algorithm>

#include "MVINIT/bbs_files.h"
#include "MVINIT/config_parse.h"
#include "common/format.h"

namespace mvinit {
namespace {

// Field offsets (0-based) and capacities.
constexpr std::size_t kFirstNameAt = 6, kLastNameAt = 22, kNameCapacity = 15;
constexpr std::size_t kBbsDirAt = 231, kBbsDirCapacity = 59;
constexpr std::size_t kLevelNameWidth = 15;
constexpr std::size_t kMinutesAt = 578;
constexpr const char* kMinutesMask = "#####";
constexpr const char* kMinutesText = " Minutes per day";

std::string ShortString(std::span<const std::uint8_t> bytes, std::size_t at, std::size_t capacity) {
  const std::size_t length = std::min<std::size_t>(bytes[at], capacity);
  return std::string(reinterpret_cast<const char*>(bytes.data()) + at + 1, length);
}

}  // namespace

void ApplyBbsConfigRecord(Settings& s, std::span<const std::uint8_t, kBbsConfigRecordLength> record) {
  // File names are appended to the directory, so one stored without its closing "\" gets it.
  if (common::RTrim(s.bbsDir).empty() || !s.bbsDirGiven)
    s.bbsDir = AsDirectory(UpperCase(ShortString(record, kBbsDirAt, kBbsDirCapacity)));
  if (record[kFirstNameAt] != 0)
    s.sysopFirstName = UpperCase(ShortString(record, kFirstNameAt, kNameCapacity));
  if (record[kLastNameAt] != 0) s.sysopLastName = UpperCase(ShortString(record, kLastNameAt, kNameCapacity));
}

std::string SecurityLevelEntry(std::span<const std::uint8_t, kSecLevelRecordLength> record) {
  if (record[0] == 0) return {};
  const auto minutes = static_cast<std::int16_t>(record[kMinutesAt] | record[kMinutesAt + 1] << 8);
  return common::Pad(common::Pad(ShortString(record, 0, kLevelNameWidth), kLevelNameWidth) +
                         common::FormatMask(minutes, kMinutesMask) + kMinutesText,
                     kSecurityLevelWidth);
}

}  // namespace mvinit
