/*
 * Starts MVMON in one of its ways of running and carries the console's main loop. MvmonMain checks
 * the options, loads the modules they ask for and hands over to the page server, the status
 * reader, the watch loop or RunOnTerminal. RunOnTerminal builds the Console with its links, and
 * RunConsole prepares it and repeats MainLoopPass until a pass returns false. Within a pass the
 * periodic work comes before the mouse and the mouse before the key; they share con.state, above
 * all keyWaiting, which a click overwrites so that it is handled as a key.
 */
#include "MVMON/mvmon.h"

#include <cmath>
#include <csignal>
#include <cstdio>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

#include "MVCONFIG/config_editor.h"
#include "MVCURSOR/regions.h"
#include "MVDISP/frame.h"
#include "MVDISP/keybar.h"
#include "MVDISP/saver.h"
#include "MVDISP/screens.h"
#include "MVDISP/views.h"
#include "MVINIT/config_loader.h"
#include "MVINIT/startup.h"
#include "MVMON/action_log.h"
#include "MVMON/alarm/alarm_command.h"
#include "MVMON/bbs_claim.h"
#include "MVMON/chat.h"
#include "MVMON/event_runner.h"
#include "MVMON/keys.h"
#include "MVMON/mqtt/mqtt_link.h"
#include "MVMON/mqtt/mqtt_publish.h"
#include "MVMON/options.h"
#include "MVMON/periodic.h"
#include "MVMON/quit.h"
#include "MVMON/redraw.h"
#include "MVMON/serve/serve_main.h"
#include "MVMON/status/status_main.h"
#include "MVMON/system_control.h"
#include "MVMON/web_link.h"
#include "common/input.h"
#include "common/screen.h"
#include "console/console.h"
#include "console/monitor_log.h"

namespace mvmon {
namespace {

using console::Console;

// A second press within this time of the last accepted one is dropped.
constexpr double kClickGuardSeconds = 0.25;

bool Switch(const Console& con, std::string_view name) {
  return HasSwitch(con.pf.arguments, name);
}

// Both times are set to now, so the time spent on the help page does not count as idle, and screen
// and view are drawn again over the page.
void LeaveHelp(Console& con) {
  console::ConsoleState& s = con.state;
  s.helpShown = s.codesShown = false;
  s.LastRefreshTime = s.LastActivityTime = Now(con);
  mvdisp::ShowScreen(con);
  mvdisp::ShowView(con);
}

// A click on a row of the node list moves the cursor to its node; false for a row past the
// last node.
bool SelectListRow(Console& con, int row) {
  const int n = con.nodes.MaxNode();
  if (row > n) return false;
  console::ConsoleState& s = con.state;
  mvdisp::UnmarkRow(con);
  // Row 3 of a list that starts at node 11 is node 3 + 11 - 1 = 13. FixCursor then brings the
  // three values into line with the last node and the rows on screen.
  mvdisp::Cursor c{row, row + s.firstNode - 1, s.firstNode};
  mvdisp::FixCursor(c, n, s.listFrame.listRows);
  s.cursorRow = c.cursorRow;
  s.currentNode = c.currentNode;
  s.firstNode = c.firstNode;
  RefreshAndShow(con, false);
  return true;
}

// A click on a region becomes the region's key; right and middle buttons add an Enter.
void Click(Console& con, const platform::MousePress& press) {
  console::ConsoleState& s = con.state;
  // A click on a help page just closes it; the waiting key and the buffer are emptied so that
  // nothing typed before acts on the view behind.
  if (s.helpShown) {
    LeaveHelp(con);
    s.keyWaiting = {};
    con.pf.keys.Clear();
    return;
  }
  const int region = mvcursor::HitRegion(con, press.row, press.col);
  if (region == 0) return;
  mvcursor::RegionResult r = mvcursor::RegionKey(s.viewMode, region, s.frame.listRows);
  // A row past the last node gives an empty result: no key now, and no Enter below either, unless
  // the detail view is open.
  if (r.selectedRow != 0 && !SelectListRow(con, r.selectedRow)) r = {};
  s.keyWaiting = {r.ascii, r.scan};
  // The click's key replaces whatever waits in the buffer, and so does the Enter of a
  // right or middle click: one Enter, not two, on a region that is Enter already.
  if (r.ascii != 0) common::StuffKeys(con.pf, std::string(1, static_cast<char>(r.ascii)));
  // In the detail view no row is needed for the added Enter.
  if (press.button > platform::kLeftButton && (r.selectedRow != 0 || s.viewMode == console::kViewDetail)) {
    s.keyWaiting.ascii = 13;
    common::StuffKeys(con.pf, "\r");
  }
}

void Mouse(Console& con) {
  console::ConsoleState& s = con.state;
  const bool alt = common::AltDown(con.pf);
  if (alt != s.lastAlt) {
    s.lastAlt = alt;
    mvdisp::DrawKeyBar(con);
  }
  const platform::MouseReading m = common::MouseStatus(con.pf);
  const bool moved = con.pf.mouse.reported && (m.col != s.lastMouseCol || m.row != s.lastMouseRow);
  platform::MousePress press;
  // Taken before the test below, so a press without any movement is noticed too.
  const bool pressed = common::TakeClick(con.pf, press);
  if (!moved && !pressed) return;
  s.lastMouseCol = m.col;
  s.lastMouseRow = m.row;
  // Movement alone wakes the saver. A press does so as well and then goes on to act as a click.
  if (s.SaverActive) {
    s.LastActivityTime = Now(con);
    console::RefreshSoon(con);
    mvdisp::StopSaver(con);
  }
  // With the last click at 100.00, a press at 100.20 is dropped and one at 100.30 counts. A
  // dropped press leaves lastClickTime as it was, so it does not lengthen the wait. The absolute
  // value lets clicks through again after the clock has been set back by more than the guard.
  if (!pressed || std::fabs(Now(con) - s.lastClickTime) <= kClickGuardSeconds) return;
  s.LastActivityTime = s.lastClickTime = Now(con);
  mvcursor::MousePointer(con, false);
  Click(con, press);
  mvcursor::MousePointer(con, true);
}

// One character for a plain key, two for an extended one: a NUL and the scan code, whether the key
// came with 0 or 0xE0. Empty when no key was waiting.
std::string TakeKeyText(Console& con) {
  platform::Key k;
  if (!con.pf.keys.Get(k)) return {};
  if (k.ascii == 0 || k.ascii == 0xE0) return std::string{'\0', static_cast<char>(k.scan)};
  return std::string(1, static_cast<char>(k.ascii));
}

// The sysop's typing line of a joined chat is on screen: the one place of the main loop
// that takes pasted text.
bool ChatLineOpen(const Console& con) {
  const console::ConsoleState& s = con.state;
  return s.viewMode == console::kViewChat && s.ChatMode == kChatJoined && !s.helpShown && !s.SaverActive;
}

// Leaves the key in the buffer; PastedKey or TakeKeyText takes it out later in the pass.
bool PeekInput(Console& con, platform::Key& key) {
  return ChatLineOpen(con) ? con.pf.keys.PeekWithPaste(key) : con.pf.keys.Peek(key);
}

// Pasted text goes into the typing line as typed characters would; a pasted line end sends
// the line. Nothing in it is a command key.
void PastedKey(Console& con) {
  platform::Key k;
  con.pf.keys.GetWithPaste(k);
  con.state.LastActivityTime = Now(con);
  if (k.ascii == 13) DrawAgain(con, SendTypedLine(con));
  if (k.ascii >= 32 && k.ascii != 127) DrawAgain(con, ChatTypeKey(con, k.ascii));
}

// F1 on a help page that has a second page, the codes of its view, turns to it.
bool TurnToCodes(Console& con) {
  console::ConsoleState& s = con.state;
  // Key asks this before it closes the help page, or F1 would never turn it. With the codes shown
  // already the answer is false, and the page closes as for other keys.
  if (!s.helpShown || s.codesShown || s.keyWaiting != platform::Key{0, platform::scan::kF1} ||
      !mvdisp::HasCodesPage(s.viewMode))
    return false;
  // Taken out of the buffer and thrown away; left there, the next pass would see the same F1
  // again.
  TakeKeyText(con);
  s.codesShown = true;
  mvdisp::ShowScreen(con);
  return true;
}

// Handles the one key of this pass. A key that stops the saver, closes the help page or clears the
// notice is not used up by that: it still reaches KeyHandler. Only a pasted key and the F1 of
// TurnToCodes end here early.
void Key(Console& con) {
  console::ConsoleState& s = con.state;
  // PeekInput asks for pasted keys only with the help page closed and the saver off, so the steps
  // below are not needed for them.
  if (s.keyWaiting.pasted) return PastedKey(con);
  s.LastActivityTime = Now(con);
  if (s.SaverActive) mvdisp::StopSaver(con);
  if (TurnToCodes(con)) return;
  if (s.helpShown) LeaveHelp(con);
  if (!s.rowOneNotice.empty()) {
    s.rowOneNotice.clear();
    mvdisp::ShowScreen(con);
    mvdisp::ShowView(con);
  }
  s.keyText = TakeKeyText(con);
  DrawAgain(con, KeyHandler(con));
}

// Returns false when the /D bring-down is complete and the program should end.
bool Switches(Console& con) {
  console::ConsoleState& s = con.state;
  if (Switch(con, "/D")) {
    // The bring-down takes several passes: the first starts it, those in between fall through both
    // tests and keep the loop going, and the one that finds kAllDown ends it. While the state is
    // still kNormal after a failed start, the next pass tries again.
    if (s.SystemDownState == console::SystemDown::kNormal) {
      if (const ActionResult r = StartSystemDown(con); !r.ok()) LogAction(con, "/D: every node down now", r);
    } else if (s.SystemDownState == console::SystemDown::kAllDown) {
      common::ClearBox(con.pf, 1, 1, con.pf.video.rows, con.pf.video.cols, 7);
      return false;
    }
  }
  // Tried once, in the first pass; a failure is logged and not repeated.
  if (Switch(con, "/U") && s.firstPass)
    if (const ActionResult r = BringAllNodesUp(con); !r.ok()) LogAction(con, "/U: every node up", r);
  s.firstPass = false;
  return true;
}

// The terminal took another size: the screen is laid out for it and drawn whole at once.
void FitToTerminal(Console& con) {
  if (!mvdisp::FitScreen(con)) return;
  // The saver's copy is of the old screen: the view comes back instead.
  if (con.state.SaverActive) mvdisp::Saver(con, false);
  con.state.SaverActive = false;
  // Drawn in this pass rather than left to the next refresh.
  DrawAgain(con, console::Redraw::kScreen);
}

// The one place the up-calls are set; one a test has set already stays.
void SetUpCalls(Console& con, AlarmCommand* alarm) {
  // The functions keep a reference to con, which holds them itself, so con must stay where it is
  // as long as they may be called.
  console::UpCalls& up = con.upCalls;
  if (!up.periodicTasks) up.periodicTasks = [&con] { PeriodicTasks(con, TasksCaller::kRefresh); };
  if (!up.keepAlive) up.keepAlive = [&con] { KeepAlive(con); };
  if (!up.runConfigEditor) up.runConfigEditor = [&con] { mvconfig::RunConfigEditor(con); };
  if (alarm) con.alarmCommand = alarm;
}

}  // namespace

// Brings con to the point where MainLoopPass can run. The order matters: the up-calls are set
// before anything else, and the configuration is loaded before the node table is created, since
// settings.maxNode gives its size.
void StartConsole(Console& con, AlarmCommand* alarm) {
  SetUpCalls(con, alarm);
  console::ConsoleState& s = con.state;
  s.version = console::kVersion;
  s.displayType = mvinit::SetColours(con);
  mvdisp::FitScreen(con);
  mvinit::SetStartupState(con);
  mvinit::LoadConfiguration(con);
  ClaimBbsAtStart(con);
  console::WriteLogLine(con, "MVMON Started");
  con.nodes.Create(con.settings.maxNode);
  RunDueEvents(con);
  s.viewMode = console::kViewNodeList;
  mvdisp::ShowScreen(con);
  s.keyText.clear();
}

// One round of the loop; false means the program should end, after /D is complete or when a quit
// was requested.
bool MainLoopPass(Console& con) {
  console::ConsoleState& s = con.state;
  if (!Switches(con)) return false;
  FitToTerminal(con);
  PeriodicTasks(con, TasksCaller::kMainLoop);
  // Emptied when nothing waits, or the key of an earlier pass would be handled again.
  if (!PeekInput(con, s.keyWaiting)) s.keyWaiting = {};
  // Extended keys are brought to the one form with 0, which TurnToCodes compares with.
  if (s.keyWaiting.ascii == 0xE0) s.keyWaiting.ascii = 0;
  // Before Key, because a click puts its region's key into keyWaiting and this same pass then
  // handles it.
  if (s.mousePresent) Mouse(con);
  // Both parts 0 means no key; an extended key has just its scan code.
  if (s.keyWaiting.ascii + s.keyWaiting.scan != 0) Key(con);
  return !s.quitRequested;
}

int RunLoop(Console& con) {
  while (MainLoopPass(con)) {
    // Sleeps only with no key and no file change pending, so neither is left waiting. The wait is
    // limited to the time until the next periodic work is due.
    if (!con.pf.keys.HasAny() && con.pf.fileChanges == 0) con.pf.WaitInputOrChange(SecondsToNextWork(con));
  }
  return 0;
}

int RunConsole(Console& con, AlarmCommand* alarm) {
  StartConsole(con, alarm);
  return RunLoop(con);
}

namespace {

const char* SignalName(int sig) {
  switch (sig) {
    case SIGTERM:
      return "SIGTERM";
    case SIGHUP:
      return "SIGHUP";
    case SIGINT:
      return "SIGINT";
  }
  return "a signal";
}

// The console's web page: its options and the server of the module, loaded already.
struct WebStart {
  // A reference to MvmonMain's own options, which outlive the run on the terminal.
  const ServeOptions& options;
  ServerHandle server;  // null: no page
};

// Runs the console and returns the exit code. Messages are kept in a string until the terminal is
// restored, since text written to standard error before that would land on the console's screen.
int RunOnTerminal(const platform::PlatformOptions& options, const StatusOptions& status,
                  const MqttOptions& mqttOptions, const MqttModule* mqttModule, WebStart web, bool force,
                  const console::ScreenOptions& screen) {
  std::unique_ptr<platform::Platform> pf;
  try {
    pf = platform::MakeTerminalPlatform(options);
  } catch (const platform::DriveMapError& e) {
    std::fprintf(stderr, "MVMON: %s\n", e.what());
    return common::kExitUsage;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "MVMON: %s\n", e.what());
    return common::kExitFailure;
  }
  int code = common::kExitDone;
  std::string message;
  {
    // The block ends the console before pf goes. The alarm, the MQTT link and the page are
    // declared after con and refer to it, so they are destroyed first, in reverse order.
    Console con(*pf);
    con.bbsClaim.force = force;
    con.state.screenOptions = screen;
    std::unique_ptr<AlarmCommand> alarm;
    if (!status.alarmCommand.empty()) {
      alarm =
          std::make_unique<AlarmCommand>(status.alarmCommand, status.alarmTimeout,
                                         [&con](std::string_view line) { console::WriteLogLine(con, line); });
    }
    std::unique_ptr<MqttLink> mqtt;
    // con.mqtt is a plain pointer; the link is owned here. Without a module it is not set.
    if (mqttModule) con.mqtt = (mqtt = std::make_unique<MqttLink>(*mqttModule, mqttOptions, con)).get();
    std::unique_ptr<WebLink> page;
    if (web.server) {
      page = std::make_unique<WebLink>(web.options, con);
      std::string error;
      if (page->Start(std::move(web.server), error)) {
        con.web = page.get();
      } else {
        // The failure is kept as a message, and the test below then skips the console altogether.
        code = common::kExitUsage;
        message = "MVMON: " + error;
      }
    }
    if (message.empty()) {  // not a page that could not listen
      try {
        code = RunConsole(con, alarm.get());
      } catch (const platform::ProgramExit& e) {
        // The program ended itself from somewhere inside the loop; its code is passed on, with the
        // configured exit message.
        code = e.code;
        message = con.settings.exitMessage;
      } catch (const platform::Terminated& t) {
        // The exception came before code was assigned, so the exit code stays kExitDone.
        EndBySignal(con, t.signal);
      }
    }
  }
  pf.reset();  // restores the terminal
  if (!message.empty()) std::fprintf(stderr, "%s\n", message.c_str());
  return code;
}

}  // namespace

// The log line is written after Quit has done its work, as in "MVMON Ended by SIGTERM".
void EndBySignal(Console& con, int sig) {
  platform::BeginTermination();
  Quit(con);
  console::WriteLogLine(con, std::string("MVMON Ended by ") + SignalName(sig));
}

// Options are judged group by group and the first error ends the program with kExitUsage, before a
// module is loaded or the terminal is taken over.
int MvmonMain(int argc, char** argv) {
  // The console takes no words but /D and /U: "-V" is a mistyped option, not a word to ignore.
  const common::ParsedArguments args =
      common::ParseArguments(kOptions, argc, argv, common::DashWords::kRefuse);
  platform::PlatformOptions options;
  // A value means the option was answered in full and the program is done.
  if (const std::optional<int> code = common::HandleCommonOptions(args, "MVMON", UsageText(), options.sound))
    return *code;
  options.argv0 = argc > 0 ? argv[0] : nullptr;
  const StatusOptions status = StatusOptionsFrom(args);
  if (!status.error.empty()) {
    std::fprintf(stderr, "MVMON: %s (MVMON --help lists the options)\n", status.error.c_str());
    return common::kExitUsage;
  }
  const ServeOptions serve = ServeOptionsFrom(args);
  if (!serve.error.empty()) {
    std::fprintf(stderr, "MVMON: %s (MVMON --help lists the options)\n", serve.error.c_str());
    return common::kExitUsage;
  }
  const MqttOptions mqtt = MqttOptionsFrom(args, LocalHostName());
  if (!mqtt.error.empty()) {
    std::fprintf(stderr, "MVMON: %s (MVMON --help lists the options)\n", mqtt.error.c_str());
    return common::kExitUsage;
  }
  console::ScreenOptions screen;
  if (const std::string error = ScreenOptionsFrom(args, screen); !error.empty()) {
    std::fprintf(stderr, "MVMON: %s (MVMON --help lists the options)\n", error.c_str());
    return common::kExitUsage;
  }
  const bool force = args.Has("--force");
  // With control the page belongs to the console and is served from RunOnTerminal; without it the
  // server runs alone.
  const bool headlessServe = serve.serve && !serve.control;
  if (force && (headlessServe || status.status || status.watch)) {
    std::fprintf(stderr, "MVMON: --force works with the console only (MVMON --help lists the options)\n");
    return common::kExitUsage;
  }
  if (headlessServe) return RunServe(serve, status, options.argv0);
  if (status.status) return RunStatus(status, options.argv0);
  // Stays null without --mqtt, which the code below takes as "no broker".
  const MqttModule* mqttModule = nullptr;
  if (mqtt.enabled) {
    std::string error;
    if (!(mqttModule = MqttModule::Load(error))) {
      std::fprintf(stderr, "MVMON: cannot load the MQTT module: %s\n", error.c_str());
      return common::kExitUsage;
    }
  }
  // The factory holds references to locals of this function, which is fine because RunWatch is
  // called from here. An empty factory means that no sink is wanted.
  if (status.watch)
    return RunWatch(status, options.argv0,
                    mqttModule ? SinkFactory([&] { return MakeMqttSink(*mqttModule, mqtt, StderrLine); })
                               : SinkFactory());
  // Loaded before the terminal is taken, so a failure can still be reported plainly; null means no
  // page.
  ServerHandle webServer;
  if (serve.control) {
    std::string error;
    if (!(webServer = LoadWebServer(error))) {
      std::fprintf(stderr, "MVMON: %s\n", error.c_str());
      return common::kExitUsage;
    }
  }
  options.arguments = args.words;
  options.poll = status.poll;
  return RunOnTerminal(options, status, mqtt, mqttModule, {serve, std::move(webServer)}, force, screen);
}

}  // namespace mvmon
