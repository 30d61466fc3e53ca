// The configuration loader. It keeps nothing open: MVMON.CFG is read whole and closed before
// the BBS files are looked at.
#include "MVINIT/config_loader.h"

#include "MVFILE/shared_io.h"
#include "MVINIT/bbs_files.h"
#include "MVINIT/config_file.h"
#include "MVINIT/config_parse.h"
#include "MVINIT/start_message.h"
#include "MVINIT/startup.h"
#include "common/files.h"
#include "common/format.h"
#include "console/console.h"
#include "console/monitor_log.h"

namespace mvinit {
namespace {

constexpr const char* kDefaultShell = "COMMAND";

void AddShellEntry(console::Console& con) {
  const std::optional<std::string> comspec = ComspecEntry(con.pf.environment);
  if (!comspec) mvfile::ProbeFileSharing(con);
  std::string command = comspec.value_or("");
  if (command.empty()) command = kDefaultShell;
  con.settings.programs.push_back({common::Pad(kShellEntryName, kProgramNameWidth), command});
}

// Where a DOS path leads on this machine, for the message a sysop reads on the terminal.
std::string HostPlace(console::Console& con, const std::string& dosPath) {
  std::string host;
  switch (con.pf.files().Resolve(dosPath, host)) {
    case platform::doserr::kOk:
      return host;
    case platform::doserr::kInvalidDrive:
      return "its drive is not in the drive map";
    case platform::doserr::kPathNotFound:
      return "its directory does not exist";
    default:
      return "it cannot be resolved";
  }
}

[[noreturn]] void EndProgram(console::Console& con, std::string message) {
  con.settings.exitMessage = std::move(message);
  throw platform::ProgramExit{kMissingFileExitCode};
}

// The configuration editor is how the sysop supplies a missing file; without one the console
// cannot go on, and says exactly what it looked for.
// The editor keeps the reason over its first row (the start message it draws over) while
// it runs.
void RunEditorFor(console::Console& con, const std::string& fileName, const std::string& dosPath,
                  std::string_view reason) {
  if (!con.upCalls.runConfigEditor)
    EndProgram(con, "MVMON: " + fileName + " was not found at " + dosPath + " (" + HostPlace(con, dosPath) +
                        "); create it or correct MVMON.CFG");
  con.state.rowOneNotice = reason;
  con.upCalls.runConfigEditor();
  con.state.rowOneNotice.clear();
  SetStartupState(con);
}

// The whole of MVMON.CFG as text; a file that is there but cannot be read ends the program
// rather than have the editor write over it.
std::string ReadConfigText(console::Console& con) {
  std::string text;
  const int err = ReadWholeFile(con.pf.files(), kConfigFileName, text);
  if (err)
    EndProgram(con, std::string("MVMON: ") + kConfigFileName + " could not be read (" +
                        common::DosErrorText(err) + ") at " + HostPlace(con, kConfigFileName));
  return text;
}

// One attempt; false when a required file was missing and the editor has run.
bool TryLoad(console::Console& con) {
  Settings& s = con.settings;
  platform::DosFiles& files = con.pf.files();
  s.programDir = con.pf.programDir;
  AddShellEntry(con);

  if (!files.Exists(kConfigFileName)) {
    ClearStartScreen(con);
    ShowStartMessage(con, kNoConfigMessage);
    console::WriteLogLine(con, std::string("MVMON .CFG file [") + kConfigFileName + "] was not found!");
    RunEditorFor(con, kConfigFileName, kConfigFileName, kNoConfigMessage);
    return false;
  }
  ApplyConfigText(s, ReadConfigText(con));
  if (s.bbsDirGiven) s.bbsDir = s.mvDir;

  if (!ReadBbsConfig(con)) {
    RunEditorFor(con, "MAKEMORV.DAT", s.mvLogDir + "MAKEMORV.DAT", kNoMakemorvMessage);
    return false;
  }
  s.nodeInfoPath = s.bbsDir + "NODEINFO.DAT";
  if (!files.Exists(s.nodeInfoPath)) {
    ShowStartMessage(con, kNoNodeInfoMessage);
    console::WriteLogLine(con, "Morvane Nodeinfo file [" + s.nodeInfoPath + "] was not found!");
    RunEditorFor(con, "NODEINFO.DAT", s.nodeInfoPath, kNoNodeInfoMessage);
    return false;
  }
  LimitConfigValues(s);
  ReadSecurityLevels(con);
  return true;
}

}  // namespace

std::optional<std::string> ComspecEntry(const std::vector<std::string>& environment) {
  for (const std::string& entry : environment) {
    if (entry.find("COMSPEC") == std::string::npos) continue;
    const std::size_t eq = entry.find('=');
    return eq == std::string::npos ? std::string() : entry.substr(eq + 1);
  }
  return std::nullopt;
}

void LoadConfiguration(console::Console& con) {
  while (!TryLoad(con)) {
  }
}

}  // namespace mvinit
