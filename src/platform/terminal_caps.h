// What the terminal's terminfo entry says it can do, and the locale's character set. Kept
// apart because the terminfo header defines a macro for every capability name.
#pragma once

#include "platform/terminal_render.h"

namespace platform {

struct TerminfoFacts {
  bool known = false;            // TERM has an entry
  bool cursorAddressing = true;  // "cup": false refuses the terminal
  int colours = 0;               // "colors"
  bool blink = false;            // "blink": the terminal blinks text itself
  bool mouse = false;            // "kmous": it sends mouse reports
  TerminalSequences seq;         // ANSI defaults where the entry has nothing
};

// Reads the entry of $TERM; an unknown terminal gets 8 colours, no blink, no mouse and the
// ANSI sequences.
TerminfoFacts ReadTerminfo();

// True when the locale (LC_ALL, LC_CTYPE, LANG) uses UTF-8. The program itself keeps the
// C locale, so that upper-casing never depends on it.
bool LocaleIsUtf8();

// The character set to draw with: UTF-8 when the locale has it, else the line-drawing set
// when the terminal has one, else ASCII.
Charset ChooseCharset(bool utf8Locale, const TerminalSequences& seq);

}  // namespace platform
