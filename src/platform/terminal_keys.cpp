// The key decoder: escape sequences of xterm, tmux/screen, rxvt, the Linux console and the
// kitty keyboard protocol, SGR mouse reports and UTF-8 text, as tables of sequences.
#include "platform/terminal_keys.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <span>

#include "platform/cp437.h"

namespace platform {

struct KeyDecoder::Item {
  enum class Kind {
    kNothing,
    kKey,
    kNamed,
    kChar,
    kMouseSgr,
    kMouseX10,
    kAltPress,
    kAltRelease,
    kKittyReply,
    kDeviceReply,
    kPasteStart
  } kind = Kind::kNothing;
  Key key;  // kKey: a key no modifier changes
  NamedKey named = NamedKey::kEscape;
  std::uint8_t ch = 0;
  Modifiers mods;
  int button = 0, col = 0, row = 0;
  bool release = false;
};

namespace {

using Kind = KeyDecoder::Item::Kind;
constexpr char kEsc = '\x1b';
constexpr std::string_view kPasteEnd = "\x1b[201~";
constexpr int kPasteStartNumber = 200;

// BIOS keys of the named keys: plain, Shift, Ctrl, Alt.
struct NamedRow {
  Key plain, shift, ctrl, alt;
};
constexpr Key X(std::uint8_t scanCode) {
  return {0, scanCode};
}
constexpr std::array<NamedRow, 26> kNamedKeys = {{
    {X(59), X(84), X(94), X(104)},         {X(60), X(85), X(95), X(105)},    {X(61), X(86), X(96), X(106)},
    {X(62), X(87), X(97), X(107)},         {X(63), X(88), X(98), X(108)},    {X(64), X(89), X(99), X(109)},
    {X(65), X(90), X(100), X(110)},        {X(66), X(91), X(101), X(111)},   {X(67), X(92), X(102), X(112)},
    {X(68), X(93), X(103), X(113)},        {X(133), X(135), X(137), X(139)}, {X(134), X(136), X(138), X(140)},
    {X(71), X(71), X(119), X(151)},         // Home
    {X(79), X(79), X(117), X(159)},         // End
    {X(72), X(72), X(141), X(152)},         // Up
    {X(80), X(80), X(145), X(160)},         // Down
    {X(75), X(75), X(115), X(155)},         // Left
    {X(77), X(77), X(116), X(157)},         // Right
    {X(73), X(73), X(132), X(153)},         // PgUp
    {X(81), X(81), X(118), X(161)},         // PgDn
    {X(82), X(82), X(146), X(162)},         // Ins
    {X(83), X(83), X(147), X(163)},         // Del
    {{13, 28}, {13, 28}, {10, 28}, X(28)},  // Enter; Alt-Enter is ASCII 0, scan 28
    {{27, 1}, {27, 1}, {27, 1}, X(1)},      // Escape
    {{9, 15}, X(15), X(148), X(165)},       // Tab
    {{8, 14}, {8, 14}, {127, 14}, X(14)},   // Backspace
}};

// PC scan codes of the printable ASCII characters (US layout): each string is a run of
// consecutive scan codes starting at the number beside it.
struct ScanRun {
  std::string_view chars;
  std::uint8_t first;
};
constexpr ScanRun kScanRuns[] = {
    {"1234567890-=", 2},  {"!@#$%^&*()_+", 2},  {"qwertyuiop[]", 16},
    {"QWERTYUIOP{}", 16}, {"asdfghjkl;'`", 30}, {"ASDFGHJKL:\"~", 30},
    {"\\zxcvbnm,./", 43}, {"|ZXCVBNM<>?", 43},  {" ", 57},
};

std::uint8_t ScanOf(std::uint8_t ch) {
  for (const ScanRun& run : kScanRuns) {
    const auto at = run.chars.find(static_cast<char>(ch));
    if (at != std::string_view::npos) return static_cast<std::uint8_t>(run.first + at);
  }
  return 0;
}

// Numbered keys of the form CSI n ~ (xterm, tmux, rxvt, the Linux console); rxvt and the
// Linux console send Shift-F3..F10 as numbers of their own.
struct TildeKey {
  int number;
  NamedKey key;
  bool shift = false;
};
constexpr TildeKey kTildeKeys[] = {
    {1, NamedKey::kHome},       {2, NamedKey::kIns},       {3, NamedKey::kDel},
    {4, NamedKey::kEnd},        {5, NamedKey::kPgUp},      {6, NamedKey::kPgDn},
    {7, NamedKey::kHome},       {8, NamedKey::kEnd},       {11, NamedKey::kF1},
    {12, NamedKey::kF2},        {13, NamedKey::kF3},       {14, NamedKey::kF4},
    {15, NamedKey::kF5},        {17, NamedKey::kF6},       {18, NamedKey::kF7},
    {19, NamedKey::kF8},        {20, NamedKey::kF9},       {21, NamedKey::kF10},
    {23, NamedKey::kF11},       {24, NamedKey::kF12},      {25, NamedKey::kF3, true},
    {26, NamedKey::kF4, true},  {28, NamedKey::kF5, true}, {29, NamedKey::kF6, true},
    {31, NamedKey::kF7, true},  {32, NamedKey::kF8, true}, {33, NamedKey::kF9, true},
    {34, NamedKey::kF10, true},
};

// Keys named by the final byte of CSI or SS3 sequences. rxvt sends Shift-arrows as CSI a..d
// and Ctrl-arrows as SS3 a..d.
struct FinalKey {
  char final;
  NamedKey key;
  Modifiers mods = {};
};
constexpr Modifiers kShift{true, false, false};
constexpr Modifiers kCtrl{false, false, true};
constexpr FinalKey kCsiFinals[] = {
    {'A', NamedKey::kUp},           {'B', NamedKey::kDown},
    {'C', NamedKey::kRight},        {'D', NamedKey::kLeft},
    {'H', NamedKey::kHome},         {'F', NamedKey::kEnd},
    {'P', NamedKey::kF1},           {'Q', NamedKey::kF2},
    {'R', NamedKey::kF3},           {'S', NamedKey::kF4},
    {'Z', NamedKey::kTab, kShift},  {'a', NamedKey::kUp, kShift},
    {'b', NamedKey::kDown, kShift}, {'c', NamedKey::kRight, kShift},
    {'d', NamedKey::kLeft, kShift},
};
constexpr FinalKey kSs3Finals[] = {
    {'A', NamedKey::kUp},          {'B', NamedKey::kDown},         {'C', NamedKey::kRight},
    {'D', NamedKey::kLeft},        {'H', NamedKey::kHome},         {'F', NamedKey::kEnd},
    {'P', NamedKey::kF1},          {'Q', NamedKey::kF2},           {'R', NamedKey::kF3},
    {'S', NamedKey::kF4},          {'M', NamedKey::kEnter},        {'a', NamedKey::kUp, kCtrl},
    {'b', NamedKey::kDown, kCtrl}, {'c', NamedKey::kRight, kCtrl}, {'d', NamedKey::kLeft, kCtrl},
};

// Key codes of the kitty protocol (and of xterm's CSI 27;m;code~) that are not characters.
struct CodeKey {
  int code;
  NamedKey key;
};
constexpr CodeKey kCodeKeys[] = {
    {13, NamedKey::kEnter},      {27, NamedKey::kEscape},   {9, NamedKey::kTab},
    {127, NamedKey::kBackspace}, {8, NamedKey::kBackspace}, {57414, NamedKey::kEnter},
    {57417, NamedKey::kLeft},    {57418, NamedKey::kRight}, {57419, NamedKey::kUp},
    {57420, NamedKey::kDown},    {57421, NamedKey::kPgUp},  {57422, NamedKey::kPgDn},
    {57423, NamedKey::kHome},    {57424, NamedKey::kEnd},   {57425, NamedKey::kIns},
    {57426, NamedKey::kDel},
};
static_assert(static_cast<int>(NamedKey::kF1) == 0, "F-key arithmetic needs kF1 first");
constexpr int kKittyLeftAlt = 57443;
constexpr int kKittyRightAlt = 57449;
constexpr int kKittyKeypad0 = 57399;  // ..57408 keypad digits, then . / * - + (57409..57413)
constexpr int kKittyKeypadEquals = 57415;
constexpr int kKittyNumLock = 128;            // modifier bit
constexpr int kKittyFunctionalFirst = 57344;  // private-use codes of keys that type nothing
// Keypad 0-9 and "." without Num Lock, as the PC keypad's second functions (5 has none).
constexpr NamedKey kKeypadNavigation[] = {NamedKey::kIns,  NamedKey::kEnd,  NamedKey::kDown,  NamedKey::kPgDn,
                                          NamedKey::kLeft, NamedKey::kIns,  NamedKey::kRight, NamedKey::kHome,
                                          NamedKey::kUp,   NamedKey::kPgUp, NamedKey::kDel};

Modifiers ModsOf(int param) {
  const int bits = param > 1 ? param - 1 : 0;
  // Meta (8) counts as Alt: some terminals report the Alt key so.
  return {(bits & 1) != 0, (bits & 10) != 0, (bits & 4) != 0};
}

Modifiers Combine(Modifiers a, Modifiers b) {
  return {a.shift || b.shift, a.alt || b.alt, a.ctrl || b.ctrl};
}

// Parameters of a control sequence: up to 8 fields of up to 4 colon-separated numbers;
// -1 where a number is left out.
struct Params {
  char prefix = 0;  // '<', '=', '>' or '?'
  std::array<std::array<int, 4>, 8> v{};
  int count = 0;
  int Get(int field, int sub = 0, int dflt = -1) const {
    return field < count && v[field][sub] >= 0 ? v[field][sub] : dflt;
  }
};

Params ParseParams(std::string_view s) {
  Params p;
  for (auto& f : p.v) f.fill(-1);
  if (!s.empty() && s[0] >= '<' && s[0] <= '?') {
    p.prefix = s[0];
    s.remove_prefix(1);
  }
  if (s.empty()) return p;
  int field = 0, sub = 0;
  p.count = 1;
  for (char c : s) {
    if (c == ';') {
      if (++field >= 8) break;
      sub = 0;
      p.count = field + 1;
    } else if (c == ':') {
      sub = std::min(sub + 1, 3);
    } else if (c >= '0' && c <= '9') {
      int& n = p.v[field][sub];
      n = std::min((n < 0 ? 0 : n) * 10 + (c - '0'), 0x10FFFF + 1);
    }
  }
  return p;
}

// Length of a UTF-8 sequence from its first byte; 0 for a byte that cannot start one.
int Utf8Length(unsigned char b) {
  if (b >= 0xC2 && b <= 0xDF) return 2;
  if (b >= 0xE0 && b <= 0xEF) return 3;
  if (b >= 0xF0 && b <= 0xF4) return 4;
  return 0;
}

// One UTF-8 character from the front of s: its length, 0 when s does not start with one.
std::size_t Utf8Char(std::string_view s, char32_t& cp) {
  const auto b = static_cast<unsigned char>(s[0]);
  if (b < 0x80) {
    cp = b;
    return 1;
  }
  const auto n = static_cast<std::size_t>(Utf8Length(b));
  if (n == 0 || s.size() < n) return 0;
  cp = b & (0x3F >> (n - 1));
  for (std::size_t i = 1; i < n; ++i) {
    const auto c = static_cast<unsigned char>(s[i]);
    if ((c & 0xC0) != 0x80) return 0;
    cp = cp << 6 | (c & 0x3F);
  }
  return n;
}

using Item = KeyDecoder::Item;

void SetNamed(Item& item, NamedKey key, Modifiers mods) {
  item.kind = Kind::kNamed;
  item.named = key;
  item.mods = mods;
}

bool FindFinal(std::span<const FinalKey> table, char fin, Modifiers mods, Item& item) {
  for (const FinalKey& f : table) {
    if (f.final == fin) {
      SetNamed(item, f.key, Combine(f.mods, mods));
      return true;
    }
  }
  return false;
}

// A key of the kitty protocol (CSI code[:shifted] ; mods[:type] ; text u) or of xterm's
// modifyOtherKeys (CSI 27 ; mods ; code ~).
void DecodeCodeKey(const Params& p, bool xterm, Item& item) {
  const Modifiers mods = ModsOf(p.Get(1, 0, 1));
  const int eventType = p.Get(1, 1, 1);
  int code = xterm ? p.Get(2) : p.Get(0);
  if (code == kKittyLeftAlt || code == kKittyRightAlt) {
    item.kind = eventType == 3 ? Kind::kAltRelease : Kind::kAltPress;
    return;
  }
  if (eventType == 3) return;  // a key let go: only Alt's matters
  const bool text = !xterm && p.Get(2) > 0;
  if (code >= kKittyKeypad0 && code <= kKittyKeypadEquals) {
    static constexpr char kKeypadChars[] = "0123456789./*-+\r=";
    const int k = code - kKittyKeypad0;
    const bool numLock = ((p.Get(1, 0, 1) - 1) & kKittyNumLock) != 0;
    if (k <= 10 && !text && !numLock) {
      if (k != 5) SetNamed(item, kKeypadNavigation[k], mods);
      return;
    }
    code = static_cast<unsigned char>(kKeypadChars[k]);
  }
  for (const CodeKey& c : kCodeKeys) {
    if (c.code == code) {
      SetNamed(item, c.key, mods);
      return;
    }
  }
  if (code < 0x20 || code >= kKittyFunctionalFirst) return;  // other functional keys: none on a PC
  auto cp = static_cast<char32_t>(code);
  if (!xterm && !mods.alt && !mods.ctrl) {
    if (text)
      cp = static_cast<char32_t>(p.Get(2));  // the text typed
    else if (mods.shift && p.Get(0, 1) > 0)
      cp = static_cast<char32_t>(p.Get(0, 1));  // shifted key
    else if (mods.shift && cp < 0x80)
      cp = static_cast<char32_t>(std::toupper(static_cast<int>(cp)));
  }
  const int ch = UnicodeToCp437(cp);
  if (ch <= 0) return;
  item.kind = Kind::kChar;
  item.ch = static_cast<std::uint8_t>(ch);
  item.mods = mods;
  if (xterm || mods.alt || mods.ctrl) item.mods.shift = false;
}

// A complete CSI sequence: parameters and final byte.
void DecodeCsi(const Params& p, char fin, Item& item) {
  if (p.prefix == '<' && (fin == 'M' || fin == 'm')) {
    item.kind = Kind::kMouseSgr;
    item.button = p.Get(0, 0, 0);
    item.col = p.Get(1, 0, 0);
    item.row = p.Get(2, 0, 0);
    item.release = fin == 'm';
    return;
  }
  if (p.prefix == '?') {
    if (fin == 'u') item.kind = Kind::kKittyReply;
    if (fin == 'c') item.kind = Kind::kDeviceReply;
    return;
  }
  if (p.prefix != 0) return;
  if (fin == '~' && p.count == 1 && p.Get(0) == kPasteStartNumber) {
    item.kind = Kind::kPasteStart;
    return;
  }
  if (fin == 'u' || (fin == '~' && p.Get(0) == 27 && p.count >= 3)) return DecodeCodeKey(p, fin == '~', item);
  if (p.Get(1, 1, 1) == 3) return;  // kitty: a key let go
  const Modifiers mods = ModsOf(p.Get(1, 0, 1));
  if (fin == '~' || fin == '$' || fin == '^' || fin == '@') {
    // rxvt marks Shift with $, Ctrl with ^ and both with @ in place of ~.
    const Modifiers rxvt{fin == '$' || fin == '@', false, fin == '^' || fin == '@'};
    for (const TildeKey& t : kTildeKeys)
      if (t.number == p.Get(0)) SetNamed(item, t.key, Combine(Combine(mods, rxvt), {t.shift, false, false}));
    return;
  }
  // Never asked for, so CSI 1;3R is Alt-F3 and not a cursor position report.
  if (p.Get(0, 0, 1) == 1) FindFinal(kCsiFinals, fin, mods, item);
}

// ESC [ or ESC O and what follows.
std::size_t DecodeSequence(std::string_view s, bool final, Item& item) {
  const bool csi = s[1] == '[';
  if (csi && s.size() > 2 && s[2] == '[') {  // Linux console F1-F5: CSI [ A .. CSI [ E
    if (s.size() < 4) return final ? s.size() : 0;
    if (s[3] >= 'A' && s[3] <= 'E') SetNamed(item, static_cast<NamedKey>(s[3] - 'A'), {});  // kF1 is 0
    return 4;
  }
  if (csi && s.size() > 2 && s[2] == 'M') {  // X10 mouse report: three bytes follow
    if (s.size() < 6) return final ? s.size() : 0;
    item.kind = Kind::kMouseX10;
    item.button = static_cast<unsigned char>(s[3]) - 32;
    item.col = static_cast<unsigned char>(s[4]) - 32;
    item.row = static_cast<unsigned char>(s[5]) - 32;
    return 6;
  }
  constexpr std::size_t kLongest = 64;
  std::size_t i = 2;
  // rxvt ends its shifted keys with '$', which is otherwise an intermediate byte.
  while (i < s.size() && s[i] >= 0x20 && s[i] <= 0x3F && s[i] != '$') ++i;
  if (i > kLongest) return i < s.size() && s[i] >= 0x40 && s[i] <= 0x7E ? i + 1 : i;  // nobody sends that
  if (i == s.size()) {
    if (!final) return 0;
    if (i == 2) {  // ESC [ or ESC O alone: Alt with that character
      item.kind = Kind::kChar;
      item.ch = static_cast<std::uint8_t>(s[1]);
      item.mods.alt = true;
    }
    return s.size();
  }
  const char fin = s[i];
  if ((fin < 0x40 || fin > 0x7E) && fin != '$') return i;  // torn by a control byte: drop the part
  const Params p = ParseParams(s.substr(2, i - 2));
  if (csi)
    DecodeCsi(p, fin, item);
  else
    FindFinal(kSs3Finals, fin, ModsOf(p.Get(0)), item);  // old xterm: ESC O 2 P
  return i + 1;
}

}  // namespace

std::vector<Key> PastedKeys(std::string_view text) {
  std::vector<Key> keys;
  for (std::size_t i = 0; i < text.size();) {
    const auto b = static_cast<unsigned char>(text[i]);
    if (b == '\r' || b == '\n') {
      keys.push_back({13, scan::kEnter, true});
      i += b == '\r' && i + 1 < text.size() && text[i + 1] == '\n' ? 2 : 1;
      continue;
    }
    char32_t cp = 0;
    const std::size_t n = Utf8Char(text.substr(i), cp);
    i += n == 0 ? 1 : n;  // a byte that is not UTF-8 is dropped
    const int ch = n == 0 ? -1 : UnicodeToCp437(cp);
    if (ch <= 0) continue;
    const auto c = static_cast<std::uint8_t>(ch);
    keys.push_back({c, c < 0x80 ? ScanOf(c) : std::uint8_t{0}, true});
  }
  return keys;
}

Key BiosKey(NamedKey key, Modifiers mods) {
  const NamedRow& row = kNamedKeys[static_cast<int>(key)];
  return mods.alt ? row.alt : mods.ctrl ? row.ctrl : mods.shift ? row.shift : row.plain;
}

Key BiosCharKey(std::uint8_t ch, Modifiers mods) {
  const std::uint8_t sc = ch < 0x80 ? ScanOf(ch) : 0;
  if (mods.alt && sc != 0) {
    // Alt with the top-row digits, - and = has scan codes of its own (120..131).
    if (sc >= 2 && sc <= 13) return X(static_cast<std::uint8_t>(sc + 118));
    return X(sc);
  }
  if (mods.ctrl && std::isalpha(ch)) return {static_cast<std::uint8_t>(std::toupper(ch) - '@'), sc};
  return {ch, sc};
}

// One item from the front of s. Returns how many bytes it took; 0 when s holds only the
// start of something (never when final: then a partial sequence is taken as it stands).
std::size_t KeyDecoder::Decode(std::string_view s, bool final, Item& item) const {
  const auto b = static_cast<unsigned char>(s[0]);
  item = {};
  if (b == kEsc) return DecodeEscape(s, final, item);
  struct ControlKey {
    unsigned char byte;
    NamedKey key;
    Modifiers mods = {};
  };
  static constexpr ControlKey kControls[] = {
      {0x0D, NamedKey::kEnter},     {0x0A, NamedKey::kEnter, kCtrl}, {0x09, NamedKey::kTab},
      {0x7F, NamedKey::kBackspace}, {0x08, NamedKey::kBackspace},
  };
  for (const ControlKey& c : kControls) {
    if (c.byte == b) {
      SetNamed(item, c.key, c.mods);
      return 1;
    }
  }
  if (b >= 0x01 && b <= 0x1A) {  // Ctrl with a letter (Ctrl-A is the Alt latch)
    item.kind = Kind::kChar;
    item.ch = static_cast<std::uint8_t>(b + 0x60);
    item.mods = kCtrl;
    return 1;
  }
  if (b < 0x20) {  // Ctrl-@ and Ctrl-\ ] ^ _
    static constexpr Key kOthers[] = {{0, 3}, {28, 43}, {29, 27}, {30, 7}, {31, 12}};
    item.kind = Kind::kKey;
    item.key = kOthers[b == 0 ? 0 : b - 0x1B];
    return 1;
  }
  if (b < 0x80) {
    item.kind = Kind::kChar;
    item.ch = b;
    return 1;
  }
  const int n = Utf8Length(b);
  if (n == 0) return 1;  // a stray byte: dropped
  if (static_cast<int>(s.size()) < n) return final ? s.size() : 0;
  char32_t cp = b & (0x3F >> (n - 1));
  for (int i = 1; i < n; ++i) {
    const auto c = static_cast<unsigned char>(s[i]);
    if ((c & 0xC0) != 0x80) return i;  // broken: drop what came before the bad byte
    cp = cp << 6 | (c & 0x3F);
  }
  const int code = UnicodeToCp437(cp);
  if (code >= 0) {
    item.kind = Kind::kChar;
    item.ch = static_cast<std::uint8_t>(code);
  }
  return n;
}

std::size_t KeyDecoder::DecodeEscape(std::string_view s, bool final, Item& item) const {
  if (s.size() == 1) {
    if (!final) return 0;
    SetNamed(item, NamedKey::kEscape, {});
    return 1;
  }
  const char second = s[1];
  if (second == '[' || second == 'O') return DecodeSequence(s, final, item);
  // ESC and another key at once: that key with Alt.
  const auto next = static_cast<unsigned char>(second);
  const bool escapes = next == kEsc && s.size() > 2 && s[2] == kEsc;
  if (next == kAltLatchByte || next >= 0x80 || escapes) {
    SetNamed(item, NamedKey::kEscape, {});  // ESC, then something Alt cannot modify
    return 1;
  }
  const std::size_t used = Decode(s.substr(1), final, item);
  if (used == 0) return 0;
  item.mods.alt = true;
  return used + 1;
}

void KeyDecoder::EmitKey(Key key, std::vector<InputEvent>& out) {
  if (key.ascii == 0 && key.scan == 0) return;
  InputEvent e;
  e.kind = InputEvent::Kind::kKey;
  e.key = key;
  out.push_back(e);
}

void KeyDecoder::Apply(const Item& item, double now, std::vector<InputEvent>& out) {
  auto altEvent = [&](bool down) {
    InputEvent e;
    e.kind = InputEvent::Kind::kAlt;
    e.alt = down;
    out.push_back(e);
  };
  auto mouse = [&](int col, int row) {
    InputEvent e;
    e.kind = InputEvent::Kind::kMouse;
    e.col = col;
    e.row = row;
    e.buttons = buttons_;
    out.push_back(e);
  };
  const bool isLatch =
      item.kind == Kind::kChar && item.mods.ctrl && !item.mods.alt && (item.ch | 0x20) == 'a';
  if (isLatch) {
    latched_ = !latched_;
    latchedAt_ = now;
    altEvent(latched_);
    return;
  }
  switch (item.kind) {
    case Kind::kKey:
    case Kind::kNamed:
    case Kind::kChar: {
      Modifiers mods = item.mods;
      if (latched_) mods.alt = true;
      const Key key = item.kind == Kind::kKey     ? item.key
                      : item.kind == Kind::kNamed ? BiosKey(item.named, mods)
                                                  : BiosCharKey(item.ch, mods);
      EmitKey(key, out);
      if (latched_) {
        latched_ = false;
        altEvent(false);
      }
      break;
    }
    case Kind::kMouseSgr: {
      if (item.button & (64 | 128)) break;  // wheel and extra buttons
      static constexpr int kBits[] = {kLeftButton, kMiddleButton, kRightButton, 0};
      const int bit = kBits[item.button & 3];
      if (item.button & 32)
        buttons_ |= bit;  // motion, with that button held (or none)
      else if (item.release)
        buttons_ &= ~bit;
      else
        buttons_ |= bit;
      mouse(item.col, item.row);
      break;
    }
    case Kind::kMouseX10: {
      if (item.button & 64) break;
      static constexpr int kBits[] = {kLeftButton, kMiddleButton, kRightButton, 0};
      if ((item.button & 3) == 3)
        buttons_ = 0;
      else
        buttons_ |= kBits[item.button & 3];
      mouse(item.col, item.row);
      break;
    }
    case Kind::kAltPress:
      altEvent(true);
      break;
    case Kind::kAltRelease:
      altEvent(false);
      break;
    case Kind::kKittyReply:
      kittyAnswered_ = true;
      break;
    case Kind::kDeviceReply:
      deviceAnswered_ = true;
      break;
    case Kind::kPasteStart:
      pasting_ = true;
      pasteSince_ = now;
      break;
    default:
      break;
  }
}

// Moves the pasted bytes from pending_[at] on into the paste, up to its end marker (whose
// first bytes may still be on the way); returns where decoding goes on.
std::size_t KeyDecoder::TakePasted(std::size_t at, bool final, std::vector<InputEvent>& out) {
  const std::string_view rest = std::string_view(pending_).substr(at);
  std::size_t text = rest.find(kPasteEnd);
  const bool ended = text != std::string_view::npos || final;
  if (text == std::string_view::npos) {
    text = rest.size();
    // A tail that could begin the end marker waits for the next read.
    for (std::size_t k = std::min(kPasteEnd.size() - 1, rest.size()); k > 0 && !final; --k) {
      if (kPasteEnd.starts_with(rest.substr(rest.size() - k))) {
        text = rest.size() - k;
        break;
      }
    }
  }
  paste_.append(rest.substr(0, std::min(text, kPasteLimit - std::min(kPasteLimit, paste_.size()))));
  if (!ended) return at + text;
  EndPaste(out);
  return std::min(at + text + kPasteEnd.size(), pending_.size());
}

void KeyDecoder::EndPaste(std::vector<InputEvent>& out) {
  for (const Key& k : PastedKeys(paste_)) EmitKey(k, out);
  paste_.clear();
  pasting_ = false;
}

void KeyDecoder::Drain(double now, bool final, std::vector<InputEvent>& out) {
  std::size_t at = 0;
  while (at < pending_.size()) {
    if (pasting_) {
      at = TakePasted(at, final, out);
      if (pasting_) break;
      continue;
    }
    Item item;
    const std::size_t used = Decode(std::string_view(pending_).substr(at), final, item);
    if (used == 0) break;
    Apply(item, now, out);
    at += used;
  }
  pending_.erase(0, at);
}

void KeyDecoder::Feed(std::string_view bytes, double now, std::vector<InputEvent>& out) {
  Expire(now, out);
  const bool wasEmpty = pending_.empty();
  pending_.append(bytes);
  const std::size_t before = pending_.size();
  if (pasting_) pasteSince_ = now;
  Drain(now, false, out);
  // What is left started in this read unless it was all left over from before.
  if (wasEmpty || pending_.size() != before) pendingSince_ = now;
}

void KeyDecoder::Expire(double now, std::vector<InputEvent>& out) {
  if (pasting_ && now >= pasteSince_ + kPasteTimeout) {
    Drain(now, true, out);
    if (pasting_) EndPaste(out);  // nothing was left to drain
  }
  if (!pending_.empty() && now >= Deadline()) Drain(now, true, out);
  if (latched_ && now >= latchedAt_ + kAltLatchTimeout) {
    latched_ = false;
    InputEvent e;
    e.kind = InputEvent::Kind::kAlt;
    e.alt = false;
    out.push_back(e);
  }
}

double KeyDecoder::Deadline() const {
  double t = std::numeric_limits<double>::infinity();
  if (pasting_) {
    t = pasteSince_ + kPasteTimeout;
  } else if (!pending_.empty()) {
    // ESC alone (or ESC ESC) is a key the sysop pressed; anything longer the start of a sequence.
    const bool escapes = pending_.find_first_not_of(kEsc) == std::string::npos && pending_.size() <= 2;
    t = pendingSince_ + (escapes ? kEscapeTimeout : kSequenceTimeout);
  }
  if (latched_) t = std::min(t, latchedAt_ + kAltLatchTimeout);
  return t;
}

void KeyDecoder::Reset() {
  pending_.clear();
  pasting_ = false;
  paste_.clear();
  latched_ = false;
  buttons_ = 0;
}

}  // namespace platform
