// Record access to files shared with the BBS nodes: one fixed-length record under a lock
// of exactly its bytes, with bounded retries.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "MVFILE/node_record.h"

namespace console {
struct Console;
}

namespace mvfile {

// Access modes.
inline constexpr int kModeRead = 0;
inline constexpr int kModeWrite = -1;
inline constexpr int kModeAppend = 1;

// Reads (mode 0) or writes (other modes) record recno (1-based) of the open handle, under a
// lock of exactly its bytes; mode 1 moves recno to the end of the file after a refused lock.
// Returns 0, or the error code when the lock was never granted (nothing was read or
// written). A missing lock facility (73) ends the program with the file-sharing message.
int SharedRecordIO(console::Console& con, std::string_view path, int handle, std::span<std::uint8_t> buffer,
                   std::int32_t& recno, int mode);

// Proves that record locking works (MVMON.T00), or ends the program.
void ProbeFileSharing(console::Console& con);

}  // namespace mvfile
