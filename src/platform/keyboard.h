// Keys as the PC BIOS delivers them: an ASCII code and a scan code, kept in a type-ahead
// buffer of 15 keys. Extended keys have ASCII 0.
#pragma once

#include <algorithm>
#include <cstdint>
#include <deque>
#include <vector>

namespace platform {

struct Key {
  std::uint8_t ascii = 0;
  std::uint8_t scan = 0;
  bool pasted = false;  // a character of pasted text, never a command key
  bool operator==(const Key&) const = default;
};

namespace scan {
inline constexpr std::uint8_t kEscape = 1;
inline constexpr std::uint8_t kBackspace = 14;
inline constexpr std::uint8_t kTab = 15;
inline constexpr std::uint8_t kEnter = 28;  // also Alt-Enter, with ASCII 0
inline constexpr std::uint8_t kF1 = 59;     // F1..F10 are 59..68
inline constexpr std::uint8_t kF10 = 68;
inline constexpr std::uint8_t kHome = 71;
inline constexpr std::uint8_t kUp = 72;
inline constexpr std::uint8_t kPgUp = 73;
inline constexpr std::uint8_t kLeft = 75;
inline constexpr std::uint8_t kRight = 77;
inline constexpr std::uint8_t kEnd = 79;
inline constexpr std::uint8_t kDown = 80;
inline constexpr std::uint8_t kPgDn = 81;
inline constexpr std::uint8_t kIns = 82;
inline constexpr std::uint8_t kDel = 83;
inline constexpr std::uint8_t kShiftF1 = 84;  // Shift-F1..F10 are 84..93
inline constexpr std::uint8_t kCtrlF1 = 94;   // Ctrl-F1..F10 are 94..103
inline constexpr std::uint8_t kAltF1 = 104;   // Alt-F1..F10 are 104..113
inline constexpr std::uint8_t kAltF4 = 107;
inline constexpr std::uint8_t kAltF9 = 112;
constexpr std::uint8_t F(int n) {
  return static_cast<std::uint8_t>(kF1 + n - 1);
}
}  // namespace scan

// The BIOS buffer holds 15 keys; what is typed beyond waits in a queue behind it (as it
// would wait unread in the terminal) and moves up as keys are taken, so nothing typed is
// lost. Pasted characters go through the same queue, in order with the keys, but only a
// reader that takes pasted text sees them: Peek, Get and Empty drop the pasted keys they
// find at the front.
class KeyBuffer {
 public:
  static constexpr std::size_t kCapacity = 15;
  static constexpr std::size_t kQueueLimit = 65536;  // beyond, a flood of input is dropped

  bool Peek(Key& key);
  bool Get(Key& key);
  bool Empty();
  // The same, pasted keys included.
  bool PeekWithPaste(Key& key) const;
  bool GetWithPaste(Key& key);
  bool HasAny() const { return !keys_.empty(); }
  // Drops the pasted keys at the front: the rest of a paste its reader had no room for.
  void DropPaste();

  void Push(Key key);
  // The buffer's keys replaced by up to 15 keys; what waits behind it stays.
  void Replace(const std::vector<Key>& keys);
  void Clear() { keys_.clear(); }
  std::size_t Size() const { return std::min(keys_.size(), kCapacity); }

 private:
  std::deque<Key> keys_;  // the first kCapacity are the buffer
};

struct KeyboardState {
  bool altDown = false;
  bool altReportable = false;  // the terminal reports Alt on its own (kitty protocol, Linux console)
  bool numLock = false;
};

}  // namespace platform
