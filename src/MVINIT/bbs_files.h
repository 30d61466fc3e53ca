// The BBS's own definition files, read through the shared record access because the BBS
// may have them open: MAKEMORV.DAT (sysop name, BBS directory) and SECLEVEL.DAT (the
// security levels the sysop can give a caller).
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "MVINIT/settings.h"

namespace console {
struct Console;
}

namespace mvinit {

inline constexpr std::size_t kBbsConfigRecordLength = 300;
inline constexpr std::size_t kSecLevelRecordLength = 592;
// Far more levels than a BBS has: a longer SECLEVEL.DAT (a link to a disk image, say) is
// refused rather than read for minutes into memory.
inline constexpr std::int64_t kMostSecLevels = 4096;

// Takes the names and, when MVMON.CFG gave no MVDIR (or a blank one), the BBS directory
// from the first 300 bytes of MAKEMORV.DAT.
void ApplyBbsConfigRecord(Settings& s, std::span<const std::uint8_t, kBbsConfigRecordLength> record);

// The 37-character list text of one SECLEVEL.DAT record; empty when its name is empty.
std::string SecurityLevelEntry(std::span<const std::uint8_t, kSecLevelRecordLength> record);

// Reads MAKEMORV.DAT from MVLOGDIR. When it is missing, says so at row 1 and in the log
// and returns false.
bool ReadBbsConfig(console::Console& con);

// Rebuilds the sorted security-level list from SECLEVEL.DAT in MVLOGDIR; a missing file is
// logged and leaves the list empty.
void ReadSecurityLevels(console::Console& con);

}  // namespace mvinit
