// The key table between the editor's writer and the loader's reader: what the editor writes
// reads back as the settings it was written from, and every key of the table is written.
#include "MVINIT/config_keys.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "MVCONFIG/config_writer.h"
#include "MVINIT/config_parse.h"
#include "common/format.h"

namespace mvinit {
namespace {

using common::Pad;

// The settings a reading starts from: the start-up values and the built-in shell.
Settings BeforeReading() {
  Settings s;
  s.programs.push_back({Pad(kShellEntryName, kProgramNameWidth), "/bin/sh"});
  return s;
}

// Every key away from its start-up value, no two numbers alike, every list with entries, and
// texts as a reading leaves them: upper case, except commands and paths.
Settings EveryKeySet() {
  Settings s = BeforeReading();
  s.mvDir = "C:\\Nodes\\";
  s.bbsDirGiven = true;
  s.mvLogDir = "/srv/bbs/Logs/";
  s.maxNode = 17;
  s.refresh = 9;
  s.saver = 45;
  s.callerAlarm = {true, 6};
  s.pageAlarm = {true, 7};
  s.hungAlarm = {true, 8};
  s.secAlarm = {false, 5};  // off: written as 0, the duration as a reading leaves it
  s.hungTolerance = 900;
  s.programs.push_back({Pad("EDITOR", kProgramNameWidth), "vi /etc/motd"});
  s.programs.push_back({Pad("DISK SPACE", kProgramNameWidth), "df -h; du -s ."});
  s.sysopNames = {Pad("JOHN DOE", kSysopNameWidth), Pad("MARY ROE THE SECOND", kSysopNameWidth)};
  s.securityAlarms = {Pad("TWIT", kCallerWidth)};
  s.vipCallers = {Pad("ALICE SMITH", kCallerWidth), Pad("BOB JONES", kCallerWidth)};
  s.badCallers = {Pad("EVIL EDDIE", kCallerWidth)};
  s.helloChat = "HI, THIS IS %N% BREAKING IN";
  s.byeChat = "IT WAS NICE";
  s.events = {
      {Pad("NIGHTLY MAINT", 20), "03-16-1994", "02:00", "02:30", "D", "1 1 1 1", "  ", Pad("maint.sh", 20)},
      {Pad("BACKUP", 20), Pad("", 10), "01:00", "04:00", "M", Pad("", 7), "15", Pad("backup.sh -q", 20)},
  };
  s.onLoad = {kToggleOn, kToggleOff, kToggleOn, kToggleOff};  // printer, page, bell, keyboard
  s.onExit = {kToggleOff, kToggleOn, kToggleOn, kToggleOff};
  s.nodeBatPref = "NODE";
  return s;
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  for (std::size_t pos = 0, end; (end = text.find("\r\n", pos)) != std::string::npos; pos = end + 2)
    lines.push_back(text.substr(pos, end - pos));
  return lines;
}

bool IsLineOfKey(const std::string& line, std::string_view key) {
  return line.starts_with(std::string(key) + "=");
}

Settings Read(const std::string& text) {
  Settings s = BeforeReading();
  ApplyConfigText(s, text);
  LimitConfigValues(s);
  return s;
}

TEST(ConfigKeys, WhatTheEditorWritesReadsBackTheSame) {
  const Settings written = EveryKeySet();
  const std::string text = mvconfig::ConfigFileText(written);
  Settings expected = written;
  const std::vector<std::string> lines = Lines(text);
  std::size_t event = 0;
  for (std::size_t i = 0; i < lines.size(); ++i)  // an event remembers the line it came from
    if (IsLineOfKey(lines[i], "EVENT")) expected.events.at(event++).lineNumber = static_cast<int>(i + 1);
  ASSERT_EQ(event, expected.events.size()) << text;

  const Settings read = Read(text);
  EXPECT_EQ(mvconfig::ConfigFileText(read), text);
  EXPECT_TRUE(read == expected) << text;

  // Each key's lines alone move the settings off their start-up values, so no key of the
  // round trip above was left at its default.
  for (const ConfigKey& key : ConfigKeys()) {
    std::string own;
    for (const std::string& line : lines)
      if (IsLineOfKey(line, key.name)) own += line + "\r\n";
    EXPECT_FALSE(Read(own) == BeforeReading()) << key.name;
  }
}

TEST(ConfigKeys, TheWrittenFileHoldsEveryKeyAndNothingElse) {
  const std::vector<std::string> lines = Lines(mvconfig::ConfigFileText(EveryKeySet()));
  for (const ConfigKey& key : ConfigKeys()) {
    EXPECT_TRUE(std::ranges::any_of(lines, [&](const std::string& l) { return IsLineOfKey(l, key.name); }))
        << key.name;
  }
  for (const std::string& line : lines) {
    EXPECT_EQ(
        std::ranges::count_if(ConfigKeys(), [&](const ConfigKey& k) { return IsLineOfKey(line, k.name); }), 1)
        << line;
  }
}

}  // namespace
}  // namespace mvinit
