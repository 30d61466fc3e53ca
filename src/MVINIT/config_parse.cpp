// The MVMON.CFG line rules. Every key is looked for anywhere in a setting line, in the
// table's order, so one line can feed several keys: the BBS's own tools and sysops' files
// rely on no particular layout beyond KEY=value.
#include "MVINIT/config_parse.h"

#include <charconv>
#include <cmath>

#include "common/format.h"

namespace mvinit {
namespace {

// What a key sees of its line: everything after the first "=", or the whole line once an
// earlier key has cut the line down to its value.
std::string_view ValueOf(std::string_view line) {
  const std::size_t eq = line.find('=');
  return eq == std::string_view::npos ? line : line.substr(eq + 1);
}

int ToggleValue(std::string_view value) {
  return value.substr(0, 2) == "ON" ? kToggleOn : kToggleOff;
}

void SetAlarm(Alarm& alarm, std::string_view value) {
  const int n = ConfigNumber(value);
  alarm.on = n != 0;
  if (n != 0) alarm.seconds = n;  // off keeps the duration it had
}

constexpr std::size_t kEventCommandColumn = 51, kEventCommandWidth = 20;

// One field of an EVENT value: 1-based columns, blank-padded when the value is short.
std::string Column(std::string_view value, std::size_t first, std::size_t width) {
  return common::Pad(first - 1 < value.size() ? value.substr(first - 1, width) : std::string_view{}, width);
}

Event ParseEvent(std::string_view v, int lineNumber) {
  Event e;
  e.name = Column(v, 1, 20);
  e.lastRan = Column(v, 21, 10);
  e.startTime = Column(v, 31, 5);
  e.endTime = Column(v, 36, 5);
  e.frequency = Column(v, 41, 1);
  e.days = Column(v, 42, 7);
  e.dayOfMonth = Column(v, 49, 2);
  e.command = Column(v, kEventCommandColumn, kEventCommandWidth);
  e.lineNumber = lineNumber;
  return e;
}

// Each key sees the line upper-cased; the keys whose values are commands or paths take
// them as written, since Linux is not case-blind.
struct LineContext {
  Settings& s;
  std::string& line;     // the later keys see what an earlier one leaves here
  std::string& written;  // the same text as written in the file, byte for byte beside line
  int lineNumber;
  std::string_view writtenValue;  // the value the key sees, as written
};

using KeyHandler = void (*)(LineContext&, std::string_view value);

struct KeyRule {
  std::string_view key;
  KeyHandler apply;
};

void AddProgram(LineContext& c, std::string_view v) {
  const std::size_t semi = v.find(';');
  if (semi != std::string_view::npos)
    c.s.programs.push_back(
        {common::Pad(v.substr(0, semi), kProgramNameWidth), std::string(c.writtenValue.substr(semi + 1))});
  c.line = std::string(v);
  c.written = std::string(c.writtenValue);
}

void AddSysopName(LineContext& c, std::string_view v) {
  std::string name = common::Pad(common::RTrim(v), kSysopNameWidth);
  c.s.sysopNames.push_back(name);
  c.line = std::move(name);
  c.written = common::Pad(common::RTrim(c.writtenValue), kSysopNameWidth);
}

void AddEvent(LineContext& c, std::string_view v) {
  Event e = ParseEvent(v, c.lineNumber);
  e.command = Column(c.writtenValue, kEventCommandColumn, kEventCommandWidth);
  c.s.events.push_back(std::move(e));
}

Toggles& OnLoad(Settings& s) {
  return s.onLoad;
}
Toggles& OnExit(Settings& s) {
  return s.onExit;
}

template <Toggles& (*Which)(Settings&), int Toggles::*Field>
void SetToggle(LineContext& c, std::string_view v) {
  Which(c.s).*Field = ToggleValue(v);
}

template <Alarm Settings::*Field>
void SetAlarmKey(LineContext& c, std::string_view v) {
  SetAlarm(c.s.*Field, v);
}

template <std::string Settings::*Field>
void SetText(LineContext& c, std::string_view v) {
  c.s.*Field = std::string(v);
}

template <int Settings::*Field>
void SetNumber(LineContext& c, std::string_view v) {
  c.s.*Field = ConfigNumber(v);
}

template <std::vector<std::string> Settings::*List, std::size_t Width>
void AddPadded(LineContext& c, std::string_view v) {
  (c.s.*List).push_back(common::Pad(v, Width));
}

constexpr KeyRule kKeys[] = {
    {"MVLOGDIR", [](LineContext& c, std::string_view) { c.s.mvLogDir = AsDirectory(c.writtenValue); }},
    {"MVDIR",
     [](LineContext& c, std::string_view) {
       c.s.mvDir = AsDirectory(c.writtenValue);
       c.s.bbsDirGiven = true;
     }},
    {"MAXNODE", SetNumber<&Settings::maxNode>},
    {"REFRESH", SetNumber<&Settings::refresh>},
    {"PROG", AddProgram},
    {"SYSNAME", AddSysopName},
    {"SECURITY",
     [](LineContext& c, std::string_view v) {
       c.s.securityAlarms.push_back(common::Pad(common::RTrim(v), kCallerWidth));
     }},
    {"CALLERALARM", SetAlarmKey<&Settings::callerAlarm>},
    {"SECALARM", SetAlarmKey<&Settings::secAlarm>},
    {"PAGEALARM", SetAlarmKey<&Settings::pageAlarm>},
    {"HUNGALARM", SetAlarmKey<&Settings::hungAlarm>},
    {"HUNGTOLERANCE",
     [](LineContext& c, std::string_view v) {
       if (const int n = ConfigNumber(v); n != 0) c.s.hungTolerance = n;
     }},
    {"USER", AddPadded<&Settings::vipCallers, kCallerWidth>},
    {"BADCALLER", AddPadded<&Settings::badCallers, kCallerWidth>},
    {"SAVER", SetNumber<&Settings::saver>},
    {"BYECHAT", SetText<&Settings::byeChat>},
    {"HELLOCHAT", SetText<&Settings::helloChat>},
    {"EVENT", AddEvent},
    {"UPPRINTER", SetToggle<OnLoad, &Toggles::printer>},
    {"UPPAGE", SetToggle<OnLoad, &Toggles::page>},
    {"UPBELL", SetToggle<OnLoad, &Toggles::bell>},
    {"UPKEYBOARD", SetToggle<OnLoad, &Toggles::keyboard>},
    {"DNPRINTER", SetToggle<OnExit, &Toggles::printer>},
    {"DNPAGE", SetToggle<OnExit, &Toggles::page>},
    {"DNBELL", SetToggle<OnExit, &Toggles::bell>},
    {"DNKEYBOARD", SetToggle<OnExit, &Toggles::keyboard>},
    {"NODEBATPREF", SetText<&Settings::nodeBatPref>},
};

constexpr bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

std::size_t SkipDigits(std::string_view v, std::size_t i) {
  while (i < v.size() && IsDigit(v[i])) ++i;
  return i;
}

}  // namespace

std::string UpperCase(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return out;
}

std::string NormaliseConfigLine(std::string_view raw) {
  return UpperCase(common::RTrim(raw));
}

// A host path may end with "/" too.
std::string AsDirectory(std::string_view text) {
  std::string dir(text);
  if (!dir.empty() && dir.back() != '\\' && dir.back() != '/') dir += '\\';
  return dir;
}

bool IsSettingLine(std::string_view line) {
  const std::size_t eq = line.find('=');
  return eq != std::string_view::npos && line.substr(0, eq).find(';') == std::string_view::npos;
}

std::int16_t ConfigNumber(std::string_view v) {
  std::size_t i = 0;
  while (i < v.size() && v[i] == ' ') ++i;
  const bool negative = i < v.size() && v[i] == '-';
  if (i < v.size() && (v[i] == '-' || v[i] == '+')) ++i;
  const std::size_t start = i;
  i = SkipDigits(v, i);
  bool digits = i > start;
  if (i < v.size() && v[i] == '.') {
    const std::size_t frac = i + 1;
    i = SkipDigits(v, frac);
    digits = digits || i > frac;
  }
  if (!digits) return 0;
  std::string number(v.substr(start, i - start));
  bool tinyExponent = false;
  if (i < v.size() && (v[i] == 'E' || v[i] == 'D')) {  // BASIC reads D as a double's exponent
    std::size_t j = i + 1;
    const bool expNegative = j < v.size() && v[j] == '-';
    if (j < v.size() && (v[j] == '-' || v[j] == '+')) ++j;
    const std::size_t end = SkipDigits(v, j);
    if (end > j) {
      number += 'E';
      if (expNegative) number += '-';
      number.append(v.substr(j, end - j));
      tinyExponent = expNegative;
    }
  }
  double value = 0;
  const std::errc ec = std::from_chars(number.data(), number.data() + number.size(), value).ec;
  if (ec == std::errc::result_out_of_range) value = tinyExponent ? 0.0 : HUGE_VAL;
  if (negative) value = -value;
  value = std::nearbyint(value);
  if (!(value > -32768.0)) return -32768;  // also NaN, which cannot arise here
  if (value > 32767.0) return 32767;
  return static_cast<std::int16_t>(value);
}

void ApplyConfigLine(Settings& s, std::string_view rawLine, int lineNumber) {
  std::string written(common::RTrim(rawLine));
  std::string line = UpperCase(written);
  if (!IsSettingLine(line)) return;
  LineContext c{s, line, written, lineNumber, {}};
  for (const KeyRule& rule : kKeys) {
    if (line.find(rule.key) == std::string::npos) continue;
    // Copies: the handler may replace the lines.
    const std::string value(ValueOf(line));
    const std::string writtenValue(ValueOf(written));
    c.writtenValue = writtenValue;
    rule.apply(c, value);
  }
}

void ApplyConfigText(Settings& s, std::string_view text) {
  s.bbsDirGiven = false;
  if (const std::size_t eof = text.find('\x1a'); eof != std::string_view::npos) text = text.substr(0, eof);
  int lineNumber = 0;
  std::size_t pos = 0;
  while (pos < text.size()) {
    const std::size_t end = text.find_first_of("\r\n", pos);
    const std::size_t lineEnd = end == std::string_view::npos ? text.size() : end;
    ApplyConfigLine(s, text.substr(pos, lineEnd - pos), ++lineNumber);
    pos = lineEnd;
    if (pos < text.size() && text[pos] == '\r') ++pos;
    if (pos < text.size() && text[pos] == '\n') ++pos;
  }
}

void LimitConfigValues(Settings& s) {
  if (s.maxNode < 1 || s.maxNode > kMaxNodes) s.maxNode = kMaxNodes;
  if (s.saver <= 0) s.saver = 30;  // a negative wait would start the saver again at once
}

}  // namespace mvinit
