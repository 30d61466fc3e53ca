// Keys as the PC BIOS delivers them: an ASCII code and a scan code, kept in a type-ahead
// buffer of 15 keys. Extended keys have ASCII 0.
#pragma once

#include <cstdint>
#include <deque>
#include <vector>

namespace platform {

struct Key {
  std::uint8_t ascii = 0;
  std::uint8_t scan = 0;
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
constexpr std::uint8_t F(int n) { return static_cast<std::uint8_t>(kF1 + n - 1); }
constexpr std::uint8_t AltF(int n) { return static_cast<std::uint8_t>(kAltF1 + n - 1); }
}  // namespace scan

class KeyBuffer {
 public:
  static constexpr std::size_t kCapacity = 15;

  bool Peek(Key& key) const;
  bool Get(Key& key);
  void Push(Key key);  // dropped when the buffer is full, as the BIOS does
  void Replace(const std::vector<Key>& keys);
  void Clear() { keys_.clear(); }
  bool Empty() const { return keys_.empty(); }
  std::size_t Size() const { return keys_.size(); }

 private:
  std::deque<Key> keys_;
};

struct KeyboardState {
  bool altDown = false;
  bool altReportable = false;  // the terminal reports Alt on its own (kitty protocol, Linux console)
  bool numLock = false;
};

}  // namespace platform
