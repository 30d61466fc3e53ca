// Terminfo capabilities through ncurses' low-level interface (no curses screen is made).
#include "platform/terminal_caps.h"

#include <curses.h>
#include <langinfo.h>
#include <locale.h>
#include <term.h>
#include <unistd.h>

#include <string>
#include <string_view>

namespace platform {
namespace {

// Padding ("$<5>") is for tputs, which the renderer does not use: modern terminals need none.
std::string WithoutPadding(std::string_view s) {
  std::string out;
  for (std::size_t i = 0; i < s.size(); ++i) {
    // "a$<5>b" comes out as "ab": i lands on the '>' and the loop steps past it. A "$<" with no
    // '>' after it is kept as text.
    if (s[i] == '$' && i + 1 < s.size() && s[i + 1] == '<') {
      const std::size_t end = s.find('>', i);
      if (end != std::string_view::npos) {
        i = end;
        continue;
      }
    }
    out += s[i];
  }
  return out;
}

const char* String(const char* name) {
  const char* s = tigetstr(name);
  // tigetstr's "not a string capability" is the address -1.
  // NOLINTNEXTLINE(performance-no-int-to-ptr)
  if (s == nullptr || s == reinterpret_cast<const char*>(-1) || *s == '\0') return nullptr;
  return s;
}

bool HasString(const char* name) {
  return String(name) != nullptr;
}

// Leaves into as it was when the capability is missing, so a value set beforehand stands;
// TakeOrNone gives an empty string instead.
void Take(std::string& into, const char* name) {
  if (const char* s = String(name)) into = WithoutPadding(s);
}

std::string TakeOrNone(const char* name) {
  std::string s;
  Take(s, name);
  return s;
}

std::string Param(const char* cap, int a, int b = 0) {
  // Copied at once, as tiparm's result may be overwritten by its next call.
  const char* s = tiparm(cap, a, b);
  return s ? WithoutPadding(s) : "";
}

// The cursor moves of the entry: ANSI ones leave the renderer its short forms; any other
// kind is written out for every cell.
void ReadCursor(TerminalSequences& seq) {
  const char* cup = String("cup");
  if (!cup) return;
  // Parameters count from 0 and the sequence from 1: cell 9, 19 must give 10;20. The unequal pair
  // also tells row first from column first.
  seq.ansiCursor = Param(cup, 0, 0) == "\x1b[1;1H" && Param(cup, 9, 19) == "\x1b[10;20H";
  if (seq.ansiCursor) return;
  seq.cup.reserve(kScreenRows * kScreenCols);
  for (int row = 0; row < kScreenRows; ++row)
    for (int col = 0; col < kScreenCols; ++col) seq.cup.push_back(Param(cup, row, col));
}

void ReadColours(TerminalSequences& seq, int colours) {
  const char* setaf = String("setaf");
  const char* setab = String("setab");
  if (!setaf || !setab || colours < 8) return;
  seq.ansiColour = Param(setaf, 1) == "\x1b[31m" && Param(setab, 4) == "\x1b[44m" &&
                   (colours < 16 || Param(setaf, 9) == "\x1b[91m");
  // With 8 colours the bright ones fall back on their plain counterparts: 9 takes the sequence of
  // 1.
  for (int i = 0; i < 16; ++i) seq.setaf[i] = Param(setaf, i < colours ? i : i - 8);
  for (int i = 0; i < 8; ++i) seq.setab[i] = Param(setab, i);
}

void ReadLineDrawing(TerminalSequences& seq) {
  const char* acsc = String("acsc");
  if (!acsc || !HasString("smacs") || !HasString("rmacs")) return;
  Take(seq.acsOn, "smacs");
  Take(seq.acsOff, "rmacs");
  // Each pair is a VT100 line-drawing letter and the byte this terminal wants for it; an odd byte
  // at the end is ignored.
  for (std::string_view pairs(acsc); pairs.size() >= 2; pairs.remove_prefix(2)) {
    const unsigned char vt = static_cast<unsigned char>(pairs[0]);
    const char own = pairs[1];
    // Only printable bytes: a cell must stay one column wide.
    if (vt < 0x80 && static_cast<unsigned char>(own) >= 0x20 && static_cast<unsigned char>(own) < 0x7F)
      seq.acs[vt] = own;
  }
}

}  // namespace

TerminfoFacts ReadTerminfo() {
  TerminfoFacts facts;
  int err = 0;
  // Given err, setupterm returns on failure rather than ending the program.
  if (setupterm(nullptr, STDOUT_FILENO, &err) != OK) {
    facts.colours = 8;
    return facts;
  }
  facts.known = true;
  facts.cursorAddressing = HasString("cup");
  facts.colours = tigetnum("colors") > 0 ? tigetnum("colors") : 0;
  facts.blink = HasString("blink");
  facts.mouse = HasString("kmous");
  TerminalSequences& seq = facts.seq;
  ReadCursor(seq);
  ReadColours(seq, facts.colours);
  ReadLineDrawing(seq);
  Take(seq.sgr0, "sgr0");
  Take(seq.bold, "bold");
  Take(seq.blink, "blink");
  Take(seq.underline, "smul");
  Take(seq.reverse, "rev");
  Take(seq.clear, "clear");
  Take(seq.showCursor, "cnorm");
  Take(seq.hideCursor, "civis");
  // A terminal without an alternate screen keeps its text; the console clears it itself.
  seq.enterScreen = TakeOrNone("smcup");
  seq.leaveScreen = TakeOrNone("rmcup");
  seq.noWrap = TakeOrNone("rmam");
  seq.wrap = TakeOrNone("smam");
  // Comes last, since tigetstr's pointers belong to the entry freed here; facts holds copies.
  del_curterm(cur_term);
  return facts;
}

// The environment's locale looked at on the side: the program's own stays as it is.
bool LocaleIsUtf8() {
  const locale_t env = newlocale(LC_CTYPE_MASK, "", static_cast<locale_t>(nullptr));
  if (env == static_cast<locale_t>(nullptr)) return false;
  const std::string_view codeset = nl_langinfo_l(CODESET, env);
  const bool utf8 = codeset == "UTF-8" || codeset == "utf8" || codeset == "UTF8";
  freelocale(env);
  return utf8;
}

Charset ChooseCharset(bool utf8Locale, const TerminalSequences& seq) {
  if (utf8Locale) return Charset::kUtf8;
  // q is the horizontal line in VT100 naming; an entry that does not map it gets plain ASCII.
  if (!seq.acsOn.empty() && seq.acs['q'] != 0) return Charset::kLineDrawing;
  return Charset::kAscii;
}

}  // namespace platform
