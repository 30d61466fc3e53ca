// Each kind of value is a pair of functions over the setting it names: Read takes the value
// from a setting line, Write puts the setting back as the editor writes it (no blanks around
// the "=", numbers without blanks, texts without trailing blanks).
#include "MVINIT/config_keys.h"

#include <algorithm>
#include <array>
#include <iterator>

#include "MVINIT/config_parse.h"
#include "common/format.h"

namespace mvinit {
namespace {

using common::Pad;
using common::RTrim;

void AddLine(std::string& out, std::string_view key, std::string_view value) {
  out.append(key).append("=").append(value).append("\r\n");
}

template <int Settings::*Field>
struct Number {
  static void Read(KeyLine& l) { l.s.*Field = ConfigNumber(l.value); }
  static void Write(const Settings& s, std::string_view key, std::string& out) {
    AddLine(out, key, std::to_string(s.*Field));
  }
};

// 0 leaves the setting as it was.
template <int Settings::*Field>
struct NonZeroNumber : Number<Field> {
  static void Read(KeyLine& l) {
    if (const int n = ConfigNumber(l.value); n != 0) l.s.*Field = n;
  }
};

// 0 switches the alarm off and keeps its duration; an alarm that is off is written as 0.
template <Alarm Settings::*Field>
struct AlarmSetting {
  static void Read(KeyLine& l) {
    Alarm& alarm = l.s.*Field;
    const int n = ConfigNumber(l.value);
    alarm.on = n != 0;
    if (n != 0) alarm.seconds = n;
  }
  static void Write(const Settings& s, std::string_view key, std::string& out) {
    const Alarm& alarm = s.*Field;
    AddLine(out, key, std::to_string(alarm.on ? alarm.seconds : 0));
  }
};

// Paths are taken as written, since Linux is not case-blind.
template <std::string Settings::*Field>
struct Directory {
  static void Read(KeyLine& l) { l.s.*Field = AsDirectory(l.writtenValue); }
  static void Write(const Settings& s, std::string_view key, std::string& out) {
    AddLine(out, key, RTrim(s.*Field));
  }
};

// MVDIR: without it the BBS directory comes from MAKEMORV.DAT, so it is written only when given.
struct BbsDirectory {
  static void Read(KeyLine& l) {
    Directory<&Settings::mvDir>::Read(l);
    l.s.bbsDirGiven = true;
  }
  static void Write(const Settings& s, std::string_view key, std::string& out) {
    if (s.bbsDirGiven) Directory<&Settings::mvDir>::Write(s, key, out);
  }
};

template <std::string Settings::*Field>
struct Text {
  static void Read(KeyLine& l) { l.s.*Field = std::string(l.value); }
  static void Write(const Settings& s, std::string_view key, std::string& out) {
    AddLine(out, key, RTrim(s.*Field));
  }
};

// A blank text is not written at all.
template <std::string Settings::*Field>
struct TextIfSet : Text<Field> {
  static void Write(const Settings& s, std::string_view key, std::string& out) {
    if (const std::string text = RTrim(s.*Field); !text.empty()) AddLine(out, key, text);
  }
};

int ToggleValue(std::string_view value) {
  return value.substr(0, 2) == "ON" ? kToggleOn : kToggleOff;
}

template <Toggles Settings::*Group, int Toggles::*Field>
struct Toggle {
  static void Read(KeyLine& l) { (l.s.*Group).*Field = ToggleValue(l.value); }
  static void Write(const Settings& s, std::string_view key, std::string& out) {
    AddLine(out, key, (s.*Group).*Field == kToggleOn ? "ON" : "OFF");
  }
};

// One entry per line, kept blank-padded to the list's width.
template <std::vector<std::string> Settings::*List, std::size_t Width>
struct PaddedList {
  static void Read(KeyLine& l) { (l.s.*List).push_back(Pad(l.value, Width)); }
  static void Write(const Settings& s, std::string_view key, std::string& out) {
    for (const std::string& entry : s.*List) AddLine(out, key, RTrim(entry));
  }
};

// name;command, the command as written. Entry 1, the built-in shell, is never written.
struct Programs {
  static void Read(KeyLine& l) {
    const std::size_t semi = l.value.find(';');
    if (semi != std::string_view::npos)
      l.s.programs.push_back(
          {Pad(l.value.substr(0, semi), kProgramNameWidth), std::string(l.writtenValue.substr(semi + 1))});
  }
  static void Write(const Settings& s, std::string_view key, std::string& out) {
    for (std::size_t i = 1; i < s.programs.size(); ++i)
      AddLine(out, key, RTrim(s.programs[i].name) + ";" + RTrim(s.programs[i].command));
  }
};

// A short value leaves the later fields blank.
std::string Column(std::string_view value, std::size_t offset, std::size_t width) {
  return Pad(offset < value.size() ? value.substr(offset, width) : std::string_view{}, width);
}

// The command's column: the rest of the value, blank-padded to the column's width.
std::string CommandColumn(std::string_view command, std::size_t width) {
  std::string text(command);
  if (text.size() < width) text.resize(width, ' ');
  return text;
}

// The command is taken as written, as paths are, and whole.
struct Events {
  static void Read(KeyLine& l) {
    Event e;
    std::size_t offset = 0;
    for (const EventColumn& c : kEventColumns) {
      e.*c.field =
          c.field == &Event::command
              ? CommandColumn(offset < l.writtenValue.size() ? l.writtenValue.substr(offset) : "", c.width)
              : Column(l.value, offset, c.width);
      offset += c.width;
    }
    e.lineNumber = l.lineNumber;
    l.s.events.push_back(std::move(e));
  }
  static void Write(const Settings& s, std::string_view key, std::string& out) {
    for (const Event& e : s.events) {
      std::string value;
      for (const EventColumn& c : kEventColumns)
        value +=
            c.field == &Event::command ? CommandColumn(RTrim(e.command), c.width) : Pad(e.*c.field, c.width);
      AddLine(out, key, value);
    }
  }
};

template <class Kind>
constexpr ConfigKey Key(std::string_view name, std::size_t filePlace) {
  return {name, filePlace, Kind::Read, Kind::Write};
}

// The reading order is what a line that names several keys ahead of its "=" feeds first;
// files the editor did not write may hold such lines.
constexpr ConfigKey kKeys[] = {
    Key<Directory<&Settings::mvLogDir>>("MVLOGDIR", 1),
    Key<BbsDirectory>("MVDIR", 0),
    Key<Number<&Settings::maxNode>>("MAXNODE", 2),
    Key<Number<&Settings::refresh>>("REFRESH", 3),
    Key<Programs>("PROG", 10),
    Key<PaddedList<&Settings::sysopNames, kSysopNameWidth>>("SYSNAME", 11),
    Key<PaddedList<&Settings::securityAlarms, kCallerWidth>>("SECURITY", 12),
    Key<AlarmSetting<&Settings::callerAlarm>>("CALLERALARM", 5),
    Key<AlarmSetting<&Settings::secAlarm>>("SECALARM", 9),
    Key<AlarmSetting<&Settings::pageAlarm>>("PAGEALARM", 6),
    Key<AlarmSetting<&Settings::hungAlarm>>("HUNGALARM", 7),
    Key<NonZeroNumber<&Settings::hungTolerance>>("HUNGTOLERANCE", 8),
    Key<PaddedList<&Settings::vipCallers, kCallerWidth>>("USER", 13),
    Key<PaddedList<&Settings::badCallers, kCallerWidth>>("BADCALLER", 14),
    Key<Number<&Settings::saver>>("SAVER", 4),
    Key<Text<&Settings::byeChat>>("BYECHAT", 16),
    Key<Text<&Settings::helloChat>>("HELLOCHAT", 15),
    Key<Events>("EVENT", 17),
    Key<Toggle<&Settings::onLoad, &Toggles::printer>>("UPPRINTER", 19),
    Key<Toggle<&Settings::onLoad, &Toggles::page>>("UPPAGE", 20),
    Key<Toggle<&Settings::onLoad, &Toggles::bell>>("UPBELL", 18),
    Key<Toggle<&Settings::onLoad, &Toggles::keyboard>>("UPKEYBOARD", 21),
    Key<Toggle<&Settings::onExit, &Toggles::printer>>("DNPRINTER", 23),
    Key<Toggle<&Settings::onExit, &Toggles::page>>("DNPAGE", 24),
    Key<Toggle<&Settings::onExit, &Toggles::bell>>("DNBELL", 22),
    Key<Toggle<&Settings::onExit, &Toggles::keyboard>>("DNKEYBOARD", 25),
    Key<TextIfSet<&Settings::nodeBatPref>>("NODEBATPREF", 26),
};

// A place beyond the table does not compile; a place given twice leaves another one empty.
constexpr auto kAsWritten = [] {
  std::array<const ConfigKey*, std::size(kKeys)> order{};
  for (const ConfigKey& key : kKeys) order.at(key.filePlace) = &key;
  return order;
}();
static_assert(std::ranges::none_of(kAsWritten, [](const ConfigKey* key) { return key == nullptr; }),
              "every key needs a place of its own in the written file");

}  // namespace

std::span<const ConfigKey> ConfigKeys() {
  return kKeys;
}

std::span<const ConfigKey* const> ConfigKeysAsWritten() {
  return kAsWritten;
}

}  // namespace mvinit
