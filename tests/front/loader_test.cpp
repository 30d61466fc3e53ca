// The node loader on a virtual machine over real files: MVFRONT.CFG and MVMDN.3 in a scratch
// directory, keys and time scripted, exit codes, screens and the down-request file checked.
#include "MVFRONT/loader.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "common/format.h"
#include "common/screen.h"
#include "platform/virtual.h"
#include "slb/slb_bytes.h"
#include "support/read_only_view.h"
#include "support/test_bbs.h"

namespace {

using mvfront::LoaderResult;
using platform::RowText;

constexpr const char* kDownFile = "MVMDN.3";
constexpr const char* kPlainHoldLine = "This node is being held down by the sysop.";
constexpr double kRebootPause = 37 / platform::kTicksPerSecond;
constexpr double kKeyTime = 0.05;  // the few keystrokes of a script

struct Node {
  explicit Node(const std::string& config = "WAITTIME=0\r\n") : vm(platform::MakeVirtualMachine(dir.path())) {
    vm.terminal->endWhenEmpty = false;
    vm.platform->commandLine = "3";
    if (!config.empty()) dir.Write("MVFRONT.CFG", config);
  }
  double Now() const { return vm.clock->SecondsSinceMidnight(); }
  LoaderResult Run() {
    start = Now();
    return mvfront::RunLoader(*vm.platform);
  }
  double Took() const { return Now() - start; }
  std::string Row(int row) const { return RowText(vm.platform->video, row); }
  bool ShowsPlainHold() const { return Row(9).find(kPlainHoldLine) != std::string::npos; }
  // Passes of the watch until it ends or the clock reaches `until`.
  std::optional<LoaderResult> PassUntil(mvfront::DownWatch& watch, double until) {
    while (Now() < until)
      if (std::optional<LoaderResult> done = watch.Pass()) return done;
    return std::nullopt;
  }

  testing_support::TempDir dir;
  platform::VirtualMachine vm;
  double start = 0;
};

struct Keys {
  double after;  // seconds after the previous step
  const char* text;
};

struct ExitCase {
  const char* name;
  std::optional<std::string> downFile;
  int waitTime;
  std::vector<Keys> script;
  int code;
  double seconds;  // how long the run takes, within kKeyTime
};

TEST(Loader, ExitCodesFromRealDownRequestFiles) {
  const ExitCase cases[] = {
      {"no request goes on at once", std::nullopt, 0, {}, mvfront::kExitGoOn, 0},
      {"no request is never kept waiting", std::nullopt, 30, {}, mvfront::kExitGoOn, 0},
      {"empty file holds until Space", "", 0, {{3.2, " "}}, mvfront::kExitGoOn, 3.2},
      {"empty file holds until Escape", "", 0, {{2, "\x1b"}}, mvfront::kExitStop, 2},
      {"other keys are ignored", "", 0, {{1, "a\rq"}, {1, "\x1b"}}, mvfront::kExitStop, 2},
      {"two bytes hold", "  ", 0, {{2.5, "\x1b"}}, mvfront::kExitStop, 2.5},
      {"a blank asks for a reboot", " ", 0, {}, mvfront::kExitReboot, kRebootPause},
      {"any one byte asks for a reboot", "X", 9, {}, mvfront::kExitReboot, kRebootPause},
  };
  for (const ExitCase& c : cases) {
    SCOPED_TRACE(c.name);
    Node node("WAITTIME=" + std::to_string(c.waitTime) + "\r\n");
    if (c.downFile) node.dir.Write(kDownFile, *c.downFile);
    for (const Keys& k : c.script) {
      node.vm.terminal->Pass(k.after);
      node.vm.terminal->Keys(k.text);
    }
    node.vm.terminal->Pass(100);  // ends a run that would otherwise hold for ever
    node.vm.terminal->Keys("\x1b");
    const LoaderResult r = node.Run();
    EXPECT_EQ(r.code, c.code);
    EXPECT_NEAR(node.Took(), c.seconds, kKeyTime);
    const bool reboot = c.code == mvfront::kExitReboot;
    // Only a reboot request is deleted, and only by acting on it.
    EXPECT_EQ(node.dir.Exists(kDownFile), c.downFile.has_value() && !reboot);
    EXPECT_EQ(node.ShowsPlainHold(), c.downFile.has_value() && !reboot);
    if (reboot) {
      EXPECT_EQ(node.vm.speaker->played, std::vector<std::string>{std::string(mvfront::kRebootTune)});
      EXPECT_EQ(node.Row(1), common::Pad(mvfront::kRebootText, 80));
      EXPECT_EQ(r.message, mvfront::kRebootText);
    } else {
      EXPECT_TRUE(node.vm.speaker->played.empty());
    }
  }
}

TEST(Loader, KeysTypedBeforeTheStartAreNoAnswer) {
  Node node("WAITTIME=0\r\n");
  node.dir.Write(kDownFile, "");
  node.vm.platform->keys.Push({27, platform::scan::kEscape});  // in the buffer already
  node.vm.terminal->Keys("\x1b");                              // arrived, not yet read
  node.vm.terminal->Pass(2);
  node.vm.terminal->Keys(" ");
  EXPECT_EQ(node.Run().code, mvfront::kExitGoOn);
  EXPECT_NEAR(node.Took(), 2, kKeyTime);
}

// Holds node 3 for a few seconds, redrawing the hold screen at every check, then removes
// the request and returns the time it was removed.
double HoldThenRelease(Node& node, mvfront::DownWatch& watch) {
  node.dir.Write(kDownFile, "");
  EXPECT_FALSE(node.PassUntil(watch, node.Now() + 5));
  EXPECT_TRUE(watch.Held());
  EXPECT_TRUE(node.ShowsPlainHold());
  common::FastPrint(*node.vm.platform, std::string(80, 'x'), 9, 1, 7);
  EXPECT_FALSE(node.ShowsPlainHold());
  EXPECT_FALSE(node.PassUntil(watch, node.Now() + 1.01));
  EXPECT_TRUE(node.ShowsPlainHold());
  EXPECT_TRUE(std::filesystem::remove(node.dir.File(kDownFile)));
  return node.Now();
}

TEST(Loader, EscapeInThePassThatSeesTheReleaseStillStops) {
  Node node;
  mvfront::DownWatch watch(*node.vm.platform, {"", 0}, 3);
  HoldThenRelease(node, watch);
  node.vm.platform->keys.Push({27, platform::scan::kEscape});
  node.vm.clock->Advance(mvfront::kCheckSeconds);  // the check that finds the file gone is due
  const std::optional<LoaderResult> r = watch.Pass();
  ASSERT_TRUE(r);
  EXPECT_EQ(r->code, mvfront::kExitStop);
}

// After the release the node goes on within a check, or once WAITTIME has passed, a grace
// that Escape can end.
TEST(Loader, WaittimeIsAGraceAfterTheReleaseThatKeysCanEnd) {
  struct Case {
    const char* name;
    int waitTime;
    double escapeAt;  // seconds after the release; 0: no key
    int code;
    double from, to;  // when the run ends, in seconds after the release
  };
  constexpr double kCheck = mvfront::kCheckSeconds;
  const Case cases[] = {
      {"no grace goes on within a check", 0, 0, mvfront::kExitGoOn, 0, kCheck},
      {"the grace ends by itself", 3, 0, mvfront::kExitGoOn, 3, 3 + kCheck},
      {"Escape ends the grace", 30, 1.5, mvfront::kExitStop, 1.5, 1.5 + kCheck},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Node node;
    mvfront::DownWatch watch(*node.vm.platform, {"", c.waitTime}, 3);
    const double removed = HoldThenRelease(node, watch);
    if (c.escapeAt > 0) {
      node.vm.terminal->Pass(c.escapeAt);
      node.vm.terminal->Keys("\x1b");
    }
    if (c.waitTime > 0) {
      ASSERT_FALSE(node.PassUntil(watch, removed + 1.4));
      EXPECT_NE(node.Row(1).find("Node 3 starts the BBS in"), std::string::npos);
    }
    const std::optional<LoaderResult> r = node.PassUntil(watch, removed + 10);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->code, c.code);
    EXPECT_GE(node.Now() - removed, c.from - 1e-6);
    EXPECT_LE(node.Now() - removed, c.to + 1e-6);
  }
}

TEST(Loader, RequestThatComesBackDuringTheGraceHoldsAndCanTurnIntoAReboot) {
  Node node;
  mvfront::DownWatch watch(*node.vm.platform, {"", 3}, 3);
  const double removed = HoldThenRelease(node, watch);
  ASSERT_FALSE(node.PassUntil(watch, removed + 1.5));
  node.dir.Write(kDownFile, "");
  ASSERT_FALSE(node.PassUntil(watch, removed + 20));
  EXPECT_TRUE(node.ShowsPlainHold());

  node.dir.Write(kDownFile, " ");  // the console marks the reboot in the same file
  const double marked = node.Now();
  const std::optional<LoaderResult> r = node.PassUntil(watch, marked + 10);
  ASSERT_TRUE(r);
  EXPECT_EQ(r->code, mvfront::kExitReboot);
  EXPECT_LE(node.Now() - marked, mvfront::kCheckSeconds + kRebootPause + 1e-6);
  EXPECT_FALSE(node.dir.Exists(kDownFile));
}

// A reboot request the node may not delete (a read-only share, a Novell right) would ask
// again after the reboot, for ever: the node is held instead and says why; Space, Escape
// and a request taken back end that hold as any other.
TEST(Loader, ARebootRequestThatCannotBeDeletedHoldsTheNode) {
  enum class End { kSpace, kEscape, kTakenBack };
  const struct {
    End end;
    int code;
  } cases[] = {{End::kSpace, mvfront::kExitGoOn},
               {End::kEscape, mvfront::kExitStop},
               {End::kTakenBack, mvfront::kExitGoOn}};
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.end));
    Node node("");
    const std::string data = node.dir.File("data"), view = node.dir.File("view");
    node.dir.Write("data/" + std::string(kDownFile), " ");
    node.dir.MakeDir("view");
    if (!testing_support::BindReadOnly(data, view)) GTEST_SKIP() << "no read-only mount here";
    const testing_support::ReadOnlyBind unbind(view);
    node.dir.Write("MVFRONT.CFG", "MVDIR=" + view + "\r\nWAITTIME=0\r\n");
    node.vm.terminal->Pass(3);
    if (c.end == End::kSpace) node.vm.terminal->Keys(" ");
    if (c.end == End::kEscape) node.vm.terminal->Keys("\x1b");
    node.vm.terminal->Pass(2);
    std::optional<LoaderResult> r;
    if (c.end == End::kTakenBack) {
      mvfront::DownWatch watch(*node.vm.platform, {view + "/", 0}, 3);
      ASSERT_FALSE(node.PassUntil(watch, node.Now() + 3));
      std::filesystem::remove(data + "/" + kDownFile);  // the console brings the node up
      r = node.PassUntil(watch, node.Now() + 3);
      ASSERT_TRUE(r);
      EXPECT_EQ(watch.Warnings().size(), 1u);
    } else {
      r = node.Run();
      EXPECT_NEAR(node.Took(), 3, kKeyTime);
      ASSERT_EQ(r->warnings.size(), 1u);
      EXPECT_EQ(r->warnings[0].rfind("the reboot request " + view, 0), 0u) << r->warnings[0];
      EXPECT_NE(
          r->warnings[0].find(
              "MVMDN.3 could not be deleted (DOS error 70 (locked or write-protected)); the node was held"),
          std::string::npos)
          << r->warnings[0];
      EXPECT_NE(node.Row(20).find("The reboot request MVMDN.3 could not be removed:"), std::string::npos);
      EXPECT_NE(node.Row(21).find("The node is held instead."), std::string::npos) << node.Row(21);
      EXPECT_TRUE(node.ShowsPlainHold());
      EXPECT_TRUE(node.dir.Exists("data/" + std::string(kDownFile)));
    }
    EXPECT_EQ(r->code, c.code);
    EXPECT_TRUE(node.vm.speaker->played.empty());  // no reboot tune
    EXPECT_EQ(r->message, "");
  }
}

TEST(Loader, MvdirWithoutBackslashFindsTheRequest) {
  Node node("MVDIR=C:\\BBS\r\n");
  std::filesystem::create_directory(node.dir.File("BBS"));
  node.dir.Write("BBS/MVMDN.3", " ");
  node.dir.Write(kDownFile, " ");  // the current directory's is not this node's request
  EXPECT_EQ(node.Run().code, mvfront::kExitReboot);
  EXPECT_FALSE(node.dir.Exists("BBS/MVMDN.3"));
  EXPECT_TRUE(node.dir.Exists(kDownFile));
}

// A missing MVFRONT.CFG is reported, a missing node number is not; either way the loader
// ends at once and leaves the request alone.
TEST(Loader, NoConfigurationOrNoNodeNumberEndsAtOnceAndTouchesNothing) {
  struct Case {
    const char* config;  // "": no MVFRONT.CFG
    const char* commandLine;
    std::string_view message;
  };
  const Case cases[] = {
      {"", "3", mvfront::kMissingConfigText},
      {"WAITTIME=0\r\n", "", ""},
      {"WAITTIME=0\r\n", "X3", ""},
      {"WAITTIME=0\r\n", "0", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("config \"") + c.config + "\", command line \"" + c.commandLine + "\"");
    Node node(c.config);
    node.vm.platform->commandLine = c.commandLine;
    node.dir.Write(kDownFile, " ");
    const LoaderResult r = node.Run();
    EXPECT_EQ(r.code, mvfront::kExitGoOn);
    EXPECT_EQ(r.message, c.message);
    EXPECT_EQ(node.Took(), 0);
    EXPECT_EQ(node.Row(1), common::Pad(c.message, 80));
    if (!c.message.empty()) {
      EXPECT_EQ(node.vm.platform->video.cursorRow, 2);
    }
    EXPECT_EQ(node.dir.Read(kDownFile), " ");
    EXPECT_TRUE(node.vm.speaker->played.empty());
  }
}

// A configuration that is there but cannot be read (held, a device, far too long) is said
// with its DOS error in words; the request is still looked for in the current folder.
TEST(Loader, UnreadableConfigurationIsNamedWithTheErrorInWords) {
  enum class Fault { kHeld, kDevice, kHuge };
  const struct {
    Fault fault;
    std::string words;
  } cases[] = {
      {Fault::kHeld, "DOS error 86 (sharing violation)"},
      {Fault::kDevice, "DOS error 89 (larger than 1 MB, the most a configuration file may be)"},
      {Fault::kHuge, "DOS error 89 (larger than 1 MB, the most a configuration file may be)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.words);
    Node node;
    int held = -1;
    if (c.fault == Fault::kHeld) {
      ASSERT_EQ(node.vm.platform->files().Open("MVFRONT.CFG", platform::Access::kReadWrite,
                                               platform::Share::kDenyAll, held),
                0);
    }
    if (c.fault == Fault::kDevice) {
      std::filesystem::remove(node.dir.File("MVFRONT.CFG"));
      std::filesystem::create_symlink("/dev/zero", node.dir.File("MVFRONT.CFG"));
    }
    if (c.fault == Fault::kHuge)
      node.dir.Write("MVFRONT.CFG", std::string(platform::kConfigFileLimit + 1, ';'));
    node.dir.Write(kDownFile, " ");
    const LoaderResult r = node.Run();
    EXPECT_EQ(r.code, mvfront::kExitReboot);
    EXPECT_EQ(r.warnings, std::vector<std::string>{"MVFRONT.CFG cannot be read (" + c.words +
                                                   "); watching the current folder"});
    if (held >= 0) node.vm.platform->files().Close(held);
  }
}

// A folder or a link of the request's name is no request the loader may read or delete:
// the node is held, and the screen says why.
TEST(Loader, ARequestThatIsNoPlainFileHoldsTheNode) {
  enum class Kind { kFolder, kLinkToARebootRequest, kDanglingLink };
  for (const Kind kind : {Kind::kFolder, Kind::kLinkToARebootRequest, Kind::kDanglingLink}) {
    SCOPED_TRACE(static_cast<int>(kind));
    Node node;
    const std::string request = node.dir.File(kDownFile), target = node.dir.File("elsewhere");
    if (kind == Kind::kFolder) node.dir.MakeDir(kDownFile);
    if (kind == Kind::kLinkToARebootRequest) node.dir.Write("elsewhere", " ");
    if (kind != Kind::kFolder) std::filesystem::create_symlink(target, request);
    node.vm.terminal->Pass(3);
    node.vm.terminal->Keys(" ");
    const LoaderResult r = node.Run();
    EXPECT_EQ(r.code, mvfront::kExitGoOn);
    EXPECT_NEAR(node.Took(), 3, kKeyTime);
    EXPECT_TRUE(node.ShowsPlainHold());
    EXPECT_NE(node.Row(20).find("The down request MVMDN.3 is a folder, a link or a device,"),
              std::string::npos)
        << node.Row(20);
    ASSERT_EQ(r.warnings.size(), 1u);
    EXPECT_NE(r.warnings[0].find("MVMDN.3 is not a plain file"), std::string::npos) << r.warnings[0];
    EXPECT_TRUE(std::filesystem::exists(std::filesystem::symlink_status(request)));
    if (kind == Kind::kLinkToARebootRequest) {
      EXPECT_EQ(node.dir.Read("elsewhere"), " ");
    }
    EXPECT_TRUE(node.vm.speaker->played.empty());
  }
}

// A one-row library whose hold screen says `text` at row 5, column 5.
std::string HoldLibrary(const std::string& text, const std::string& name = "MVFRONT") {
  using namespace slbtest;
  const int width = static_cast<int>(text.size());
  const Bytes lib =
      Library({{ScreenData(5, 5, width, 1, Raw(text), RawFill(text.size(), 0x1F))}}, {{name, 0}});
  return {lib.begin(), lib.end()};
}

TEST(Loader, HoldScreenFromTheLibraryHereThenBesideTheProgramThenInstalled) {
  struct Case {
    const char* name;
    std::string here, beside, installed;  // library bytes, empty for none
    const char* shown;                    // nullptr: the plain hold screen
  };
  const Case cases[] = {
      {"here", HoldLibrary("FROM HERE"), "", "", "FROM HERE"},
      {"beside the program", "", HoldLibrary("BESIDE"), "", "BESIDE"},
      {"installed", "", "", HoldLibrary("INSTALLED"), "INSTALLED"},
      {"here first", HoldLibrary("FROM HERE"), HoldLibrary("BESIDE"), HoldLibrary("INSTALLED"), "FROM HERE"},
      {"beside before installed", "", HoldLibrary("BESIDE"), HoldLibrary("INSTALLED"), "BESIDE"},
      {"no hold screen in it", HoldLibrary("OTHER", "MVMON"), HoldLibrary("NOT A LIB").substr(1), "",
       nullptr},
      {"no library", "", "", "", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Node node;
    node.dir.Write(kDownFile, "");
    std::filesystem::create_directory(node.dir.File("prog"));
    std::filesystem::create_directory(node.dir.File("share"));
    node.vm.platform->programDir = node.dir.File("prog/");
    node.vm.platform->dataDir = node.dir.File("share/");
    if (!c.here.empty()) node.dir.Write("MVFRONT.SLB", c.here);
    if (!c.beside.empty()) node.dir.Write("prog/MVFRONT.SLB", c.beside);
    if (!c.installed.empty()) node.dir.Write("share/MVFRONT.SLB", c.installed);
    node.vm.terminal->Pass(1.5);
    node.vm.terminal->Keys(" ");
    EXPECT_EQ(node.Run().code, mvfront::kExitGoOn);
    if (c.shown) {
      EXPECT_EQ(RowText(node.vm.platform->video, 5, 5, static_cast<int>(std::string(c.shown).size())),
                c.shown);
      EXPECT_FALSE(node.ShowsPlainHold());
    } else {
      EXPECT_TRUE(node.ShowsPlainHold());
    }
  }
}

}  // namespace
