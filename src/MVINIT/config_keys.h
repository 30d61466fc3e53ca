// The keys of MVMON.CFG in one table: each key's name, the setting it feeds, how a setting
// line feeds it and how the editor writes it. The loader and the editor's writer both walk
// this table, so no key can be known to one and missing from the other.
#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>

#include "MVINIT/settings.h"

namespace mvinit {

// A setting line as one key sees it.
struct KeyLine {
  Settings& s;
  int lineNumber;                 // counting every line of the file from 1
  std::string_view value;         // after the first "=", trailing blanks cut, upper-cased
  std::string_view writtenValue;  // the same part as written in the file, byte for byte beside value
};

struct ConfigKey {
  std::string_view name;  // as it stands in the file
  std::size_t filePlace;  // where the editor writes it: 0 for the first key of the file
  void (*read)(KeyLine& line);
  // Appends the key's lines, each ended by CR LF: none, one, or one per list entry.
  void (*write)(const Settings& s, std::string_view name, std::string& out);
};

// The columns of an EVENT line's value, in file order, each field at its full width. The
// last, the command, is at least that wide: it runs to the end of the line, as a PROG
// command runs from its ";".
struct EventColumn {
  std::string Event::*field;
  std::size_t width;
};
inline constexpr EventColumn kEventColumns[] = {
    {&Event::name, 20},     {&Event::lastRan, 10}, {&Event::startTime, 5},  {&Event::endTime, 5},
    {&Event::frequency, 1}, {&Event::days, 7},     {&Event::dayOfMonth, 2}, {&Event::command, 20},
};

// A field's width, and where its column starts within the value.
constexpr std::size_t EventColumnWidth(std::string Event::*field) {
  for (const EventColumn& c : kEventColumns)
    if (c.field == field) return c.width;
  return 0;
}
constexpr std::size_t EventColumnStart(std::string Event::*field) {
  std::size_t start = 0;
  for (const EventColumn& c : kEventColumns) {
    if (c.field == field) break;
    start += c.width;
  }
  return start;
}

// In reading order: a line that names several keys ahead of its "=" feeds them in this order.
std::span<const ConfigKey> ConfigKeys();

// The same keys in the order the editor writes them.
std::span<const ConfigKey* const> ConfigKeysAsWritten();

}  // namespace mvinit
