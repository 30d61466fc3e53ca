// Terminfo capabilities through ncurses' low-level interface (no curses screen is made).
#include "platform/terminal_caps.h"

#include <curses.h>
#include <term.h>
#include <unistd.h>

namespace platform {
namespace {

bool HasString(const char* name) {
  const char* s = tigetstr(name);
  return s != nullptr && s != reinterpret_cast<const char*>(-1) && *s != '\0';
}

}  // namespace

TerminfoFacts ReadTerminfo() {
  TerminfoFacts facts;
  int err = 0;
  if (setupterm(nullptr, STDOUT_FILENO, &err) != OK) {
    facts.colours = 8;
    return facts;
  }
  facts.known = true;
  facts.colours = tigetnum("colors") > 0 ? tigetnum("colors") : 0;
  facts.blink = HasString("blink");
  facts.mouse = HasString("kmous");
  del_curterm(cur_term);
  return facts;
}

}  // namespace platform
