// Decodes the bytes a terminal sends into BIOS keys, mouse reports and Alt-key events.
//
// How Alt reaches the program, in any terminal:
//  - Where the terminal reports keys itself (the kitty keyboard protocol, the Linux
//    console's shift state), holding Alt is seen as it happens and the key bar follows it.
//  - Ctrl-A is the Alt latch, for terminals and desktops that keep Alt-Fn or Alt-Enter for
//    themselves: Ctrl-A, then a key, gives the Alt form of that key (Ctrl-A F1 = Alt-F1,
//    Ctrl-A F4 = Alt-F4, Ctrl-A F9 = Alt-F9, Ctrl-A Enter = Alt-Enter). While latched, Alt
//    counts as held, so the key bar shows its Alt labels. A second Ctrl-A, or 3 seconds
//    without a key, releases the latch.
//  - ESC followed at once (within 50 ms, as terminals send Alt) by a key is the Alt form
//    of that key: Escape then F1 typed quickly is Alt-F1, Escape then Enter is Alt-Enter.
//  - xterm's modified keys (CSI 1;3P, CSI 15;3~ and so on) carry Alt in their parameter.
// A lone Escape is delivered 50 ms after it arrived when no further byte follows.
//
// Bracketed paste (CSI 200~ text CSI 201~) is one piece of text: it is delivered whole,
// once its end has come, as pasted keys that no escape sequence or control byte inside it
// can turn into commands.
//
// The decoder does no I/O and reads no clock: the caller passes the time of each read and
// asks it to expire what waited too long, so it is tested as a table of byte strings.
#pragma once

#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "platform/terminal.h"

namespace platform {

inline constexpr double kEscapeTimeout = 0.05;       // a lone ESC is the Escape key after this
inline constexpr double kSequenceTimeout = 0.5;      // a torn escape sequence is dropped after this
inline constexpr double kAltLatchTimeout = 3.0;      // the Alt latch lets go after this
inline constexpr std::uint8_t kAltLatchByte = 0x01;  // Ctrl-A
inline constexpr double kPasteTimeout = 1.0;         // a paste whose end never comes ends after this
inline constexpr std::size_t kPasteLimit = 65536;    // bytes of one paste; the rest is dropped

// Keys that arrive as escape sequences or control bytes rather than as characters.
// clang-format off
enum class NamedKey : std::uint8_t {
  kF1, kF2, kF3, kF4, kF5, kF6, kF7, kF8, kF9, kF10, kF11, kF12,
  kHome, kEnd, kUp, kDown, kLeft, kRight, kPgUp, kPgDn, kIns, kDel,
  kEnter, kEscape, kTab, kBackspace,
};
// clang-format on

struct Modifiers {
  bool shift = false, alt = false, ctrl = false;
};

// The BIOS key of a named key with modifiers (Alt before Ctrl before Shift).
Key BiosKey(NamedKey key, Modifiers mods);
// The BIOS key of a CP437 character typed with modifiers; ascii 0 means "no key".
Key BiosCharKey(std::uint8_t ch, Modifiers mods);

// The keys of pasted text (UTF-8): every character a pasted key, a line end (CR LF, CR or
// LF) a pasted Enter; characters CP437 does not have are left out.
std::vector<Key> PastedKeys(std::string_view text);

class KeyDecoder {
 public:
  // Takes the bytes of one read made at time `now` (seconds, any steady origin) and
  // appends the events they complete.
  void Feed(std::string_view bytes, double now, std::vector<InputEvent>& out);
  // Delivers what has waited long enough: a lone Escape, the release of the Alt latch.
  void Expire(double now, std::vector<InputEvent>& out);
  // When Expire next has something to do; infinity when nothing waits.
  double Deadline() const;
  // Forgets a partial sequence, the latch and the buttons (the terminal was handed over).
  void Reset();

  bool AltLatched() const { return latched_; }
  // Answers to the start-up queries, which are swallowed and never become keys.
  bool KittyAnswered() const { return kittyAnswered_; }
  bool DeviceAttributesAnswered() const { return deviceAnswered_; }

  struct Item;  // one decoded sequence (defined with the decoder)

 private:
  std::size_t Decode(std::string_view s, bool final, Item& item) const;
  std::size_t DecodeEscape(std::string_view s, bool final, Item& item) const;
  void Apply(const Item& item, double now, std::vector<InputEvent>& out);
  void Drain(double now, bool final, std::vector<InputEvent>& out);
  void EmitKey(Key key, std::vector<InputEvent>& out);
  std::size_t TakePasted(std::size_t at, bool final, std::vector<InputEvent>& out);
  void EndPaste(std::vector<InputEvent>& out);

  std::string pending_;
  double pendingSince_ = 0;
  bool latched_ = false;
  double latchedAt_ = 0;
  int buttons_ = 0;
  bool pasting_ = false;
  std::string paste_;
  double pasteSince_ = 0;  // the last bytes of the paste came then
  bool kittyAnswered_ = false;
  bool deviceAnswered_ = false;
};

}  // namespace platform
