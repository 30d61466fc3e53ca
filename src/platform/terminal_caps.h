// What the terminal's terminfo entry says it can do. Kept apart because the terminfo
// header defines a macro for every capability name.
#pragma once

namespace platform {

struct TerminfoFacts {
  bool known = false;  // TERM has an entry
  int colours = 0;     // "colors"
  bool blink = false;  // "blink": the terminal blinks text itself
  bool mouse = false;  // "kmous": it sends mouse reports
};

// Reads the entry of $TERM; an unknown terminal gets 8 colours, no blink and no mouse.
TerminfoFacts ReadTerminfo();

}  // namespace platform
