// The lines of MVMON.CFG in the order the editor writes them. Comments and unknown lines of
// the old file are not carried over; they stay in MVMON.CF1.
#include "MVCONFIG/config_writer.h"

#include <string_view>

#include "MVINIT/config_file.h"
#include "MVINIT/config_loader.h"
#include "common/format.h"
#include "console/console.h"
#include "platform/files.h"

namespace mvconfig {
namespace {

using mvinit::Settings;
using mvinit::Toggles;

struct Lines {
  std::string text;
  void Add(std::string_view key, std::string_view value) {
    text.append(key).append("=").append(value).append("\r\n");
  }
};

int AlarmValue(const mvinit::Alarm& a) {
  return a.on ? a.seconds : 0;
}

std::string EventValue(const mvinit::Event& e) {
  return common::Pad(e.name, 20) + common::Pad(e.lastRan, 10) + common::Pad(e.startTime, 5) +
         common::Pad(e.endTime, 5) + common::Pad(e.frequency, 1) + common::Pad(e.days, 7) +
         common::Pad(e.dayOfMonth, 2) + common::Pad(e.command, 20);
}

struct ToggleLine {
  const char* key;
  Toggles Settings::*group;
  int Toggles::*field;
};

constexpr ToggleLine kToggleLines[] = {
    {"UPBELL", &Settings::onLoad, &Toggles::bell}, {"UPPRINTER", &Settings::onLoad, &Toggles::printer},
    {"UPPAGE", &Settings::onLoad, &Toggles::page}, {"UPKEYBOARD", &Settings::onLoad, &Toggles::keyboard},
    {"DNBELL", &Settings::onExit, &Toggles::bell}, {"DNPRINTER", &Settings::onExit, &Toggles::printer},
    {"DNPAGE", &Settings::onExit, &Toggles::page}, {"DNKEYBOARD", &Settings::onExit, &Toggles::keyboard},
};

void AddEach(Lines& out, std::string_view key, const std::vector<std::string>& list) {
  for (const std::string& entry : list) out.Add(key, common::RTrim(entry));
}

}  // namespace

std::string ConfigFileText(const Settings& s) {
  using common::RTrim;
  Lines out;
  if (s.bbsDirGiven) out.Add("MVDIR", RTrim(s.mvDir));
  out.Add("MVLOGDIR", RTrim(s.mvLogDir));
  out.Add("MAXNODE", std::to_string(s.maxNode));
  out.Add("REFRESH", std::to_string(s.refresh));
  out.Add("SAVER", std::to_string(s.saver));
  out.Add("CALLERALARM", std::to_string(AlarmValue(s.callerAlarm)));
  out.Add("PAGEALARM", std::to_string(AlarmValue(s.pageAlarm)));
  out.Add("HUNGALARM", std::to_string(AlarmValue(s.hungAlarm)));
  out.Add("HUNGTOLERANCE", std::to_string(s.hungTolerance));
  out.Add("SECALARM", std::to_string(AlarmValue(s.secAlarm)));
  for (std::size_t i = 1; i < s.programs.size(); ++i)  // entry 1 is the built-in shell
    out.Add("PROG", RTrim(s.programs[i].name) + ";" + RTrim(s.programs[i].command));
  AddEach(out, "SYSNAME", s.sysopNames);
  AddEach(out, "SECURITY", s.securityAlarms);
  AddEach(out, "USER", s.vipCallers);
  AddEach(out, "BADCALLER", s.badCallers);
  out.Add("HELLOCHAT", RTrim(s.helloChat));
  out.Add("BYECHAT", RTrim(s.byeChat));
  for (const mvinit::Event& e : s.events) out.Add("EVENT", EventValue(e));
  for (const ToggleLine& t : kToggleLines)
    out.Add(t.key, (s.*t.group).*t.field == mvinit::kToggleOn ? "ON" : "OFF");
  if (const std::string pref = RTrim(s.nodeBatPref); !pref.empty()) out.Add("NODEBATPREF", pref);
  return out.text;
}

mvinit::ReplaceResult SaveConfig(console::Console& con) {
  return mvinit::ReplaceConfigFile(con.pf.files(), ConfigFileText(con.settings));
}

}  // namespace mvconfig
