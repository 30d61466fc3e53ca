// The --stress pattern: a node rewrites its record as fast as it can, and every write carries
// one serial number in many places, so that a record torn by an unlocked reader or writer
// shows as copies that disagree.
//
// Layout of a stress write with serial s (32-bit, little-endian, counting from 1 per node):
//   bytes 146-149            s
//   bytes 152-155            s (the node's total calls)
//   bytes 156-235            s, twenty times
//   bytes 236-237            the node number (16-bit)
//   activityDesc (67-117)    length 23, "STRESS WRITE " and s as 10 decimal digits
//   status 3, callerName "STRESS NODE <n>"
// Bytes 142-145 (the flags) are written back exactly as read under the same lock, so the
// console's flag bits survive every write. Every other byte is kept as read. Between two
// writes the node rests 0.1 ms, so that a reader which retries a refused lock after a short
// pause still gets its turn.
#pragma once

#include <cstdint>

#include "record.h"

namespace bbssim {

inline constexpr int kStressCopies = 20;

void PutStressPattern(Rec rec, int node, std::uint32_t serial);
// True when every copy agrees; serial receives the value.
bool StressRecordIntact(ConstRec rec, int node, std::uint32_t& serial);

}  // namespace bbssim
