// The masked field editor: a loop over keys on one fixed-length value, with the mask's
// checks after every key and its finishing at a normal end.
#include "MVCURSOR/field_editor.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <cstdint>

#include "common/dates.h"
#include "common/input.h"
#include "common/screen.h"
#include "platform/platform.h"

namespace mvcursor {
namespace {

namespace sc = platform::scan;

enum class Kind { kNumber, kTime, kDate, kDigits, kText, kOther };
enum class NumLock { kLeave, kOn, kOff };

struct MaskRule {
  std::string_view mask;
  Kind kind;
  NumLock numLock;
  bool upper;     // "U": every letter in upper case
  bool capitals;  // "C": the first letter of every word
};

constexpr std::array<MaskRule, 14> kMaskRules{{
    {"N", Kind::kNumber, NumLock::kOn, false, false},
    {"R", Kind::kNumber, NumLock::kOn, false, false},
    {"NR", Kind::kNumber, NumLock::kOn, false, false},
    {"", Kind::kNumber, NumLock::kOn, false, false},
    {"M", Kind::kTime, NumLock::kLeave, false, false},
    {"D", Kind::kDate, NumLock::kLeave, false, false},
    {"MD", Kind::kDigits, NumLock::kLeave, false, false},
    {"U", Kind::kText, NumLock::kOff, true, false},
    {"C", Kind::kText, NumLock::kOff, false, true},
    {"UC", Kind::kText, NumLock::kOff, false, false},
    {"X", Kind::kText, NumLock::kLeave, false, false},
    {"XU", Kind::kText, NumLock::kLeave, false, false},
    {"XUC", Kind::kText, NumLock::kLeave, false, false},
    {"", Kind::kOther, NumLock::kLeave, false, false},  // any other mask
}};

constexpr std::string_view kNumberChars = "1234567890-.* ";
constexpr std::string_view kDigitChars = "1234567890";

constexpr std::uint8_t kEnter = 13, kEscape = 27, kBackspace = 8;
constexpr std::size_t kTimeColon = 2, kTimeMinutes = 5;
constexpr std::size_t kDateDash1 = 2, kDateDash2 = 5, kDateEnd = 10;
constexpr int kFirstDateYear = 1980, kLastDateYear = 2050;

MaskRule RuleOf(std::string_view mask) {
  std::string upper(mask);
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  for (const MaskRule& r : kMaskRules)
    if (r.mask == upper && r.kind != Kind::kOther) return r;
  return kMaskRules.back();
}

// The leading number of a text, as BASIC's VAL reads it (blanks skipped, 0 when none).
double LeadingNumber(std::string_view text) {
  std::string digits;
  bool dot = false;
  for (char c : text) {
    if (c == ' ') continue;
    if ((c == '-' || c == '+') && digits.empty()) {
      digits += c;
    } else if (c == '.' && !dot) {
      dot = true;
      digits += c;
    } else if (c >= '0' && c <= '9') {
      digits += c;
    } else {
      break;
    }
  }
  double value = 0;
  const char* begin = digits.data();
  if (!digits.empty() && digits[0] == '+') ++begin;
  std::from_chars(begin, digits.data() + digits.size(), value);
  return value;
}

int TwoDigits(const std::string& value, std::size_t at) {
  return static_cast<int>(LeadingNumber(value.substr(at, 2)));
}

struct Editor {
  platform::Platform& pf;
  const FieldSpec& field;
  MaskRule rule;
  std::string& value;
  std::size_t maxLen;
  std::size_t width;
  std::size_t cursor = 0;
  std::size_t viewStart = 0;  // first character shown

  bool Accepted(char c, char written) const {
    const auto ch = static_cast<unsigned char>(c);
    switch (rule.kind) {
      case Kind::kNumber:
        return kNumberChars.find(c) != std::string_view::npos;
      case Kind::kTime:
      case Kind::kDate:
      case Kind::kDigits:
        return kDigitChars.find(c) != std::string_view::npos;
      case Kind::kText:
        // Control codes never go into a value: a Ctrl-J would split a line of MVMON.CFG.
        if (field.allowed.empty()) return ch >= 32 && ch != 127;
        [[fallthrough]];
      case Kind::kOther:
        return field.allowed.find(c) != std::string_view::npos ||
               field.allowed.find(written) != std::string_view::npos;
    }
    return false;
  }

  void Draw(int attr) const {
    common::FastPrint(pf, std::string_view(value).substr(viewStart, width), field.row, field.col, attr);
  }
  void DrawStart(int attr) {
    viewStart = 0;
    Draw(attr);
  }

  // The visible part after a key: the width characters ending at the cursor when the text
  // is longer than the field and the cursor is past it, else the first width.
  void Scroll() {
    const std::size_t used = value.find_last_not_of(std::string_view(" \0", 2)) + 1;
    viewStart = (used > width && cursor >= width) ? std::min(cursor + 1, maxLen) - width : 0;
  }

  void DeleteAt(std::size_t at) {
    value.erase(at, 1);
    value += ' ';
  }

  void Type(char c, std::size_t at) {
    char written = c;
    if (rule.upper || (rule.capitals && (at == 0 || value[at - 1] == ' ')))
      written = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (!Accepted(c, written)) {
      cursor = at;
      return;
    }
    // A number typed at the start replaces the whole number.
    if (rule.kind == Kind::kNumber && at == 0) value.assign(maxLen, ' ');
    value[at] = written;
  }

  void CheckTime() {
    if (cursor == kTimeColon) {
      if (TwoDigits(value, 0) > 23) {
        value.replace(0, std::min<std::size_t>(5, maxLen), std::string_view("00:00").substr(0, maxLen));
        cursor = 0;
      } else {
        cursor = kTimeColon + 1;
      }
    } else if (cursor == kTimeMinutes && TwoDigits(value, 3) > 59) {
      value.replace(3, 2, "00");
    }
  }

  // A date part typed in full: out of range it is put right and the cursor goes back,
  // else the cursor jumps over the dash after it.
  struct DatePart {
    std::size_t end;  // the cursor index once the part is typed
    std::size_t at, length;
    int low, high;
    std::size_t backTo;
  };
  static constexpr std::array<DatePart, 3> kDateParts{{
      {kDateDash1, 0, 2, 1, 12, 0},
      {kDateDash2, 3, 2, 1, 31, 4},
      {kDateEnd, 6, 4, kFirstDateYear, kLastDateYear, 7},
  }};

  void CheckDate() {
    for (const DatePart& p : kDateParts) {
      if (cursor != p.end) continue;
      const int n = static_cast<int>(LeadingNumber(value.substr(p.at, p.length)));
      if (n >= p.low && n <= p.high) {
        if (p.end != kDateEnd) cursor = p.end + 1;
        return;
      }
      // A bad month or day becomes 01; a bad year this year.
      value.replace(p.at, p.length, p.end == kDateEnd ? std::to_string(pf.clock().Read().date.year) : "01");
      cursor = p.backTo;
      return;
    }
  }

  // Number masks with decimals: the edit is done once that many places follow the ".".
  bool DecimalsDone() const {
    if (rule.kind != Kind::kNumber || field.decimals == 0) return false;
    const std::size_t dot = value.find('.');
    return dot != std::string::npos && cursor >= dot + static_cast<std::size_t>(field.decimals) + 1;
  }
};

enum class Outcome { kGoOn, kNormal, kAbandoned };

Outcome Act(Editor& e, platform::Key key, FieldEnd& end) {
  const std::size_t at = e.cursor;
  ++e.cursor;
  const bool atFirst = at == 0;
  const auto back = [&] {
    if (atFirst) {
      end.backedOut = true;
      return Outcome::kAbandoned;
    }
    e.cursor = at - 1;
    return Outcome::kGoOn;
  };
  if (key.ascii == 0) {
    switch (key.scan) {
      case sc::kDown:
        return Outcome::kNormal;
      case sc::kUp:
        end.backedOut = true;
        return Outcome::kAbandoned;
      case sc::kRight:
        return Outcome::kGoOn;
      case sc::kLeft:
        return back();
      case sc::kDel:
        e.DeleteAt(at);
        e.cursor = at;
        return Outcome::kGoOn;
      default:
        return Outcome::kGoOn;  // not reached: other extended keys are ignored before
    }
  }
  switch (key.ascii) {
    case kEnter:
      return Outcome::kNormal;
    case kEscape:
      end.escaped = true;
      return Outcome::kAbandoned;
    case '+':
      // "+" ends a number field; a date or time takes digits only, a text takes it as typed.
      if (e.rule.kind == Kind::kNumber || e.rule.kind == Kind::kOther) {
        e.value[at] = '+';
        return Outcome::kAbandoned;
      }
      e.Type('+', at);
      return Outcome::kGoOn;
    case kBackspace: {
      if (atFirst) return back();
      if (e.rule.kind == Kind::kDate || e.rule.kind == Kind::kTime) {
        const bool overSeparator =
            at == kTimeColon + 1 || (e.rule.kind == Kind::kDate && at == kDateDash2 + 1);
        e.cursor = overSeparator ? at - 2 : at - 1;
      } else {
        e.DeleteAt(at - 1);
        e.cursor = at - 1;
      }
      return Outcome::kGoOn;
    }
    default:
      e.Type(static_cast<char>(key.ascii), at);
      return Outcome::kGoOn;
  }
}

// A pasted character is only ever a character: written when the mask accepts it, refused
// otherwise, and never Enter, Escape, "+" or an arrow.
Outcome ActPasted(Editor& e, platform::Key key) {
  const std::size_t at = e.cursor++;
  if (key.ascii < 32 || key.ascii == 127)
    e.cursor = at;
  else
    e.Type(static_cast<char>(key.ascii), at);
  return Outcome::kGoOn;
}

bool Handled(platform::Key key) {
  if (key.ascii != 0) return true;
  return key.scan == sc::kUp || key.scan == sc::kDown || key.scan == sc::kLeft || key.scan == sc::kRight ||
         key.scan == sc::kDel;
}

void Finish(Editor& e) {
  std::string& v = e.value;
  v.erase(v.find_last_not_of(std::string_view(" \0", 2)) + 1);
  if (e.rule.mask == "N" && e.rule.kind == Kind::kNumber && v.find(' ') != std::string::npos)
    v.erase(0, v.find_first_not_of(' '));
  if (e.rule.kind == Kind::kNumber && e.field.decimals == 2 && v.find('.') == std::string::npos) {
    const std::string number = ImpliedDecimalText(v);
    v = std::string(e.maxLen > number.size() ? e.maxLen - number.size() : 0, ' ') + number;
  }
}

}  // namespace

std::string ImpliedDecimalText(std::string_view text) {
  const double number = LeadingNumber(text) / 100.0;
  std::array<char, 64> buf{};
  const auto r = std::to_chars(buf.data(), buf.data() + buf.size(), number, std::chars_format::fixed);
  std::string out(buf.data(), r.ptr);
  if (out == "-0") out = "0";
  return number >= 0 || out == "0" ? " " + out : out;
}

FieldEnd EditField(platform::Platform& pf, const FieldSpec& field, std::string& value, int& startPos,
                   int& cursorAttr, int normalAttr, int editAttr) {
  const std::size_t maxLen = static_cast<std::size_t>(std::max(field.maxLen, 0));
  const std::size_t width =
      field.width <= 0 ? maxLen : std::min(static_cast<std::size_t>(field.width), maxLen);
  Editor e{pf, field, RuleOf(field.mask), value, maxLen, width};
  if (e.rule.numLock == NumLock::kOn) common::NumLockOn(pf);
  if (e.rule.numLock == NumLock::kOff) common::NumLockOff(pf);
  value.resize(maxLen, ' ');
  if (e.rule.kind == Kind::kDate) {
    for (std::size_t at : {kDateDash1, kDateDash2})
      if (at < maxLen) value[at] = '-';
  }
  if (e.rule.kind == Kind::kTime && kTimeColon < maxLen) value[kTimeColon] = ':';
  cursorAttr = kCursorStartAttr;
  e.DrawStart(editAttr);
  e.cursor = static_cast<std::size_t>(std::clamp(startPos, 0, static_cast<int>(maxLen)));
  startPos = 0;  // keys typed ahead are the field's: nothing typed is lost

  FieldEnd end;
  Outcome outcome = Outcome::kNormal;
  bool lastPasted = false;
  while (e.cursor < maxLen) {
    if (e.cursor >= e.viewStart && e.cursor < e.viewStart + width && width != 1)
      common::FastPrint(pf, std::string_view(value).substr(e.cursor, 1), field.row,
                        field.col + static_cast<int>(e.cursor - e.viewStart), cursorAttr);
    const platform::Key key = common::ReadKeyOrPaste(pf);
    if (!key.pasted || !lastPasted) pf.speaker().Play(kKeyClickTune);  // one click a paste
    lastPasted = key.pasted;
    if (!key.pasted && key.ascii == 0 && field.exitScan != 0 && key.scan == field.exitScan) {
      end.escaped = end.exitKey = true;
      outcome = Outcome::kAbandoned;
      break;
    }
    if (!Handled(key)) continue;
    e.Draw(normalAttr);
    outcome = key.pasted ? ActPasted(e, key) : Act(e, key, end);
    if (outcome != Outcome::kGoOn) break;
    if (e.rule.kind == Kind::kTime) e.CheckTime();
    if (e.rule.kind == Kind::kDate) e.CheckDate();
    e.Scroll();
    e.Draw(editAttr);
    outcome = Outcome::kNormal;
    if (e.DecimalsDone()) break;
  }
  pf.keys.DropPaste();  // what did not fit is not for whatever reads keys next
  e.DrawStart(normalAttr);
  if (outcome == Outcome::kNormal) Finish(e);
  return end;
}

}  // namespace mvcursor
