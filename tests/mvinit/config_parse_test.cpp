// MVMON.CFG line rules, run over configuration texts.
#include "MVINIT/config_parse.h"

#include <gtest/gtest.h>

#include "MVCONFIG/config_writer.h"

namespace mvinit {
namespace {

// Runs a text through both steps, parsing and then limiting, on new Settings. Expected values in
// the tests below are therefore the limited ones: MAXNODE=300 comes back as 254, not 300.
Settings Read(std::string_view text) {
  Settings s;
  ApplyConfigText(s, text);
  LimitConfigValues(s);
  return s;
}

// Gives the fixed-width form that list entries are stored in. resize fills with blanks up to
// width, and would also cut a text longer than that.
std::string Padded(std::string_view text, std::size_t width) {
  std::string out(text);
  out.resize(width, ' ');
  return out;
}

// The table fixes the edges of the number rule. Halves go to the even neighbour, so 2.5 gives 2
// but 3.5 gives 4. D works as an exponent letter like E, and an exponent without digits is
// ignored, so 4E is 4. Reading stops at the first character that does not fit, which makes "1 2" a
// 1. Results outside 16 bits stick at 32767 or -32768 instead of wrapping, and text without a
// leading number is 0.
TEST(ConfigNumber, LeadingNumericPartRoundedTo16Bits) {
  const struct {
    const char* text;
    int value;
  } cases[] = {
      {"12", 12},         {"   7", 7},        {"", 0},          {"abc", 0},
      {"20 ;TWENTY", 20}, {"5X", 5},          {"+5", 5},        {"-", 0},
      {"2.5", 2},         {"3.5", 4},         {"-2.5", -2},     {".7", 1},
      {"1E3", 1000},      {"1D2", 100},       {"E5", 0},        {"4E", 4},
      {"40000", 32767},   {"-40000", -32768}, {"1E999", 32767}, {"1E-999", 0},
      {"32767.4", 32767}, {"-32768", -32768}, {"1 2", 1},
  };
  for (const auto& c : cases) EXPECT_EQ(ConfigNumber(c.text), c.value) << '"' << c.text << '"';
}

// Only a semicolon ahead of the first "=" turns a line into a comment; one behind it belongs to
// the value, as in MAXNODE=5;X. A bare "=" still counts as a setting line, although it names no
// key.
TEST(ConfigLine, SettingNeedsEqualsWithoutSemicolonAhead) {
  const struct {
    const char* line;
    bool setting;
  } cases[] = {
      {"MAXNODE=5", true},   {";MAXNODE=5", false}, {"MAXNODE;=5", false}, {"MAXNODE 5", false},
      {"MAXNODE=5;X", true}, {"A;B=C", false},      {"=", true},           {"", false},
  };
  for (const auto& c : cases) EXPECT_EQ(IsSettingLine(c.line), c.setting) << c.line;
  // Trailing blanks go and ASCII letters are upper-cased, but the byte 0xE9 must come through
  // unchanged.
  EXPECT_EQ(NormaliseConfigLine("HelloChat=Hi there \xe9  "), "HELLOCHAT=HI THERE \xe9");
}

// Values outside 1 to 254 become 254, the same as when the key is absent; a low value is not
// raised to 1. MAXNODE=many reads as 0 and so ends at 254, and 99999 first sticks at 32767 and is
// then limited.
TEST(ConfigText, MaxNodeLimits) {
  const struct {
    const char* text;
    int maxNode;
  } cases[] = {
      {"MAXNODE=300", 254},  {"MAXNODE=0", 254},     {"REFRESH=3", 254},   {"MAXNODE=20 ; twenty", 20},
      {";MAXNODE=20", 254},  {"MAXNODE=254", 254},   {"MAXNODE=1", 1},     {"MAXNODE=-3", 254},
      {"MAXNODE=many", 254}, {"MAXNODE=99999", 254}, {"MAXNODE=253", 253}, {"MAXNODE=255", 254},
  };
  for (const auto& c : cases) EXPECT_EQ(Read(c.text).maxNode, c.maxNode) << c.text;
}

// A saver wait of 0 or less would start the saver again a second after every key.
TEST(ConfigText, SaverOfZeroOrLessIsThirty) {
  const struct {
    const char* text;
    int saver;
  } cases[] = {{"SAVER=-5", 30}, {"SAVER=0", 30}, {"SAVER=-32768", 30}, {"SAVER=1", 1}, {"SAVER=600", 600}};
  // Only 0 and below are replaced. A wait of 1 is kept, so 30 is a substitute for unusable values
  // and not a minimum.
  for (const auto& c : cases) EXPECT_EQ(Read(c.text).saver, c.saver) << c.text;
}

TEST(ConfigText, TogglesAreOnOnlyForOn) {
  const struct {
    const char* value;
    int toggle;
  } cases[] = {{"ON", kToggleOn},   {"on", kToggleOn}, {"On ", kToggleOn}, {"ONWARD", kToggleOn},
               {"OFF", kToggleOff}, {"1", kToggleOff}, {"", kToggleOff},   {"O", kToggleOff}};
  // The value is matched by its first two letters in either case, which is why ONWARD switches on.
  // Everything else, including an empty value, gives off and not "leave".
  for (const auto& c : cases)
    EXPECT_EQ(Read(std::string("UPBELL=") + c.value).onLoad.bell, c.toggle) << c.value;

  // UPBELL is left out on purpose: a key without a line must stay at kToggleLeave, which differs
  // from an explicit OFF.
  const Settings s = Read(
      "UPPRINTER=ON\r\nUPPAGE=OFF\r\nUPKEYBOARD=ON\r\nDNPRINTER=OFF\r\nDNPAGE=ON\r\n"
      "DNBELL=ON\r\nDNKEYBOARD=OFF\r\n");
  EXPECT_EQ(s.onLoad.printer, kToggleOn);
  EXPECT_EQ(s.onLoad.page, kToggleOff);
  EXPECT_EQ(s.onLoad.bell, kToggleLeave);  // no line: leave the flag
  EXPECT_EQ(s.onLoad.keyboard, kToggleOn);
  EXPECT_EQ(s.onExit.printer, kToggleOff);
  EXPECT_EQ(s.onExit.page, kToggleOn);
  EXPECT_EQ(s.onExit.bell, kToggleOn);
  EXPECT_EQ(s.onExit.keyboard, kToggleOff);
}

// The name is upper-cased like every value; the command keeps the case it was written in.
TEST(ConfigText, ProgramsNeedSemicolon) {
  // The value splits at its first semicolon, so the third line's command is "X;y" with the second
  // semicolon kept. Its name is cut to 25 characters, which leaves the blank after NAME as the
  // last one. A PROG line with no semicolon adds no entry, and blanks at the end of a command are
  // dropped.
  const Settings s = Read(
      "PROG=Editor;c:\\tools\\ed.exe /n\r\n"
      "PROG=NOSEMICOLON\r\n"
      "PROG=A very long program name indeed;X;y\r\n"
      ";PROG=COMMENTED;X\r\n"
      "prog=Disk Space;df -h .  \r\n");
  ASSERT_EQ(s.programs.size(), 3u);
  EXPECT_EQ(s.programs[0].name, Padded("EDITOR", 25));
  EXPECT_EQ(s.programs[0].command, "c:\\tools\\ed.exe /n");
  EXPECT_EQ(s.programs[1].name, "A VERY LONG PROGRAM NAME ");
  EXPECT_EQ(s.programs[1].command, "X;y");
  EXPECT_EQ(s.programs[2].name, Padded("DISK SPACE", 25));
  EXPECT_EQ(s.programs[2].command, "df -h .");
}

// Only the name ahead of the "=" feeds a key: values holding "user", "event" or another key's
// name (Linux paths and commands) feed nothing else.
TEST(ConfigText, ALineFeedsOnlyTheKeyItNamesBeforeItsEquals) {
  const struct {
    const char* line;
    void (*clear)(Settings&);  // puts back what the line must feed, and only that
  } cases[] = {
      {"PROG=Top users;sort -r users.log", [](Settings& s) { s.programs.clear(); }},
      {"PROG=Events;cat /srv/bbs/EVENT.LOG", [](Settings& s) { s.programs.clear(); }},
      {"MVDIR=/home/user/bbs/", [](Settings& s) { s.mvDir.clear(), s.bbsDirGiven = false; }},
      {"MVLOGDIR=/home/user/event/logs", [](Settings& s) { s.mvLogDir.clear(); }},
      {"EVENT=Clean               01:0002:00D1111111  rm /home/user/tmp/*",
       [](Settings& s) { s.events.clear(); }},
      {"SYSNAME=Prog Userman Savers", [](Settings& s) { s.sysopNames.clear(); }},
      {"USER=Jim Savers", [](Settings& s) { s.vipCallers.clear(); }},
      {"BADCALLER=Eventide Maxnode", [](Settings& s) { s.badCallers.clear(); }},
      {"HELLOCHAT=Hi USER, EVENT and REFRESH=9 here", [](Settings& s) { s.helloChat.clear(); }},
      {"NODEBATPREF=USER", [](Settings& s) { s.nodeBatPref.clear(); }},
  };
  // The baseline goes through the same limits as the cases, so defaults such as maxNode 254 are
  // equal on both sides and cannot hide or fake a difference.
  const Settings untouched = Read("");
  for (const auto& c : cases) {
    // Two comparisons are needed. The first shows that the line was taken at all; the second,
    // after clear has undone the expected field, shows that no other field moved. MVDIR has to
    // undo two, since it also sets bbsDirGiven.
    Settings s = Read(c.line);
    EXPECT_NE(s, untouched) << c.line;  // the line's own key was fed
    c.clear(s);
    EXPECT_EQ(s, untouched) << c.line;  // and nothing else
  }
  // A VIP caller named SAVERS no longer sets SAVER.
  EXPECT_EQ(Read("SAVER=120\r\nUSER=Jim Savers\r\n").saver, 120);
  // A name ahead of the "=" still counts with blanks or other text around it.
  EXPECT_EQ(Read(" MAXNODE =12").maxNode, 12);
}

// Saving what was read and reading it again gives the same file every time.
TEST(ConfigText, SaveAndReloadAddsNothing) {
  const std::string file =
      "MVDIR=/home/user/bbs/\r\nMVLOGDIR=/home/user/bbs/logs/\r\nPROG=Top users;sort -r users.log\r\n"
      "EVENT=Nightly             12-21-202602:0003:00D1111111  touch /home/user/event.ran\r\n"
      "USER=Alice Smith\r\n";
  // Each pass starts from new Settings that already hold the shell entry, with the entries from
  // the text appended behind it. Anything a save adds or repeats would therefore show in the next
  // text.
  auto reload = [](const std::string& text) {
    Settings s;
    s.programs.push_back({Padded(kShellEntryName, kProgramNameWidth), "COMMAND"});
    ApplyConfigText(s, text);
    return mvconfig::ConfigFileText(s);
  };
  // The first saved text is the reference, not the handwritten one, whose layout the writer is not
  // required to reproduce.
  const std::string once = reload(file);
  EXPECT_EQ(reload(reload(once)), once);
  // Equal texts are not proof enough: an entry lost in the first pass would stay lost and still
  // compare equal. The search includes the line break so that only keys at the start of a line
  // count, not "user" inside a path.
  std::size_t users = 0, events = 0;
  for (std::size_t at = once.find("\nUSER="); at != std::string::npos; at = once.find("\nUSER=", at + 1))
    ++users;
  for (std::size_t at = once.find("\nEVENT="); at != std::string::npos; at = once.find("\nEVENT=", at + 1))
    ++events;
  EXPECT_EQ(users, 1u) << once;
  EXPECT_EQ(events, 1u) << once;
}

TEST(ConfigText, DirectoriesEndWithTheirSeparator) {
  // An empty MVDIR stays empty and gets no separator, yet still counts as given. Letter case is
  // kept, unlike in most other values, because host paths depend on it.
  const struct {
    const char* text;
    const char* mvDir;
    const char* logDir;
    bool given;
  } cases[] = {
      {"MVDIR=c:\\bbs\r\nMVLOGDIR=C:\\BBS\\Logs\\", "c:\\bbs\\", "C:\\BBS\\Logs\\", true},
      {"MVDIR=C:\\BBS\\", "C:\\BBS\\", "", true},
      {"mvdir=/srv/bbs/", "/srv/bbs/", "", true},
      // A host path gets a "/", and its "\" (as an older editor wrote them) become "/".
      {"MVDIR=/srv/Bbs\r\nMVLOGDIR=/srv/bbs\\logs\\", "/srv/Bbs/", "/srv/bbs/logs/", true},
      {"MVDIR=", "", "", true},
      {"MVLOGDIR=D:", "", "D:\\", false},
      {";MVDIR=C:\\BBS", "", "", false},
  };
  for (const auto& c : cases) {
    const Settings s = Read(c.text);
    EXPECT_EQ(s.mvDir, c.mvDir) << c.text;
    EXPECT_EQ(s.mvLogDir, c.logDir) << c.text;
    EXPECT_EQ(s.bbsDirGiven, c.given) << c.text;
  }
  // The flag is set beforehand so that a text without MVDIR has to clear it; starting from false
  // would prove nothing.
  Settings again;
  again.bbsDirGiven = true;
  ApplyConfigText(again, "REFRESH=5");
  EXPECT_FALSE(again.bbsDirGiven);  // every reading decides afresh
}

TEST(ConfigText, AlarmsTolerancesAndTexts) {
  const Settings s = Read(
      "CALLERALARM=0\r\nPAGEALARM=7\r\nHUNGALARM=0\r\nSECALARM=12\r\nHUNGTOLERANCE=600\r\n"
      "HUNGTOLERANCE=0\r\nHelloChat=Hi, this is %N%; hello\r\nByeChat=Bye now\r\n"
      "SECURITY=Twit\r\nBADCALLER=Bad Guy\r\nNODEBATPREF=node\r\nREFRESH=9\r\nREFRESH=3\r\nSAVER=0\r\n");
  // An alarm value of 0 only switches the alarm off, while any other value here sets its seconds
  // too. For a key that holds one value the last line wins, so REFRESH ends at 3 and not 9.
  EXPECT_FALSE(s.callerAlarm.on);
  EXPECT_EQ(s.callerAlarm.seconds, 5);  // off keeps the duration
  EXPECT_TRUE(s.pageAlarm.on);
  EXPECT_EQ(s.pageAlarm.seconds, 7);
  EXPECT_FALSE(s.hungAlarm.on);
  EXPECT_EQ(s.hungAlarm.seconds, 10);
  EXPECT_EQ(s.secAlarm.seconds, 12);
  EXPECT_EQ(s.hungTolerance, 600);  // 0 leaves it
  EXPECT_EQ(s.helloChat, "HI, THIS IS %N%; HELLO");
  EXPECT_EQ(s.byeChat, "BYE NOW");
  EXPECT_EQ(s.securityAlarms, std::vector<std::string>{Padded("TWIT", 25)});
  EXPECT_EQ(s.badCallers, std::vector<std::string>{Padded("BAD GUY", 25)});
  EXPECT_EQ(s.nodeBatPref, "NODE");
  EXPECT_EQ(s.refresh, 3);
  EXPECT_EQ(s.saver, 30);
}

TEST(ConfigText, ListsAppendInFileOrder) {
  // Duplicates are kept, and a line with another key between them does not break the list.
  const Settings s = Read("USER=Ann\r\nREFRESH=4\r\nUSER=Bob\r\nUSER=Ann\r\n");
  EXPECT_EQ(s.vipCallers,
            (std::vector<std::string>{Padded("ANN", 25), Padded("BOB", 25), Padded("ANN", 25)}));
}

TEST(ConfigText, EventColumnsAndLineNumbers) {
  // Fields are found by column alone: widths 20, 10, 5, 5, 1, 7 and 2 add up to 50, so the command
  // starts at column 51 of the value.
  const std::string full =
      "Nightly Maint       "  // name
      "03-16-1994"            // last ran
      "02:00"                 // start
      "02:30"                 // end
      "D"                     // frequency
      "YYYYYYY"               // days
      "  "                    // day of month
      "maint.bat";            // command
  const Settings s = Read("; events follow\r\n\r\nREFRESH=5\r\nEVENT=" + full +
                          "\r\nEvent=Monthly\r\n;EVENT=commented\r\nEVENT=Backup              " +
                          "          01:0002:00M       15backup.bat  extra columns beyond seventy\r\n");
  ASSERT_EQ(s.events.size(), 3u);
  const Event& e = s.events[0];
  EXPECT_EQ(e.name, "NIGHTLY MAINT       ");
  EXPECT_EQ(e.lastRan, "03-16-1994");
  EXPECT_EQ(e.startTime, "02:00");
  EXPECT_EQ(e.endTime, "02:30");
  EXPECT_EQ(e.frequency, "D");
  EXPECT_EQ(e.days, "YYYYYYY");
  EXPECT_EQ(e.dayOfMonth, "  ");
  // The command's width of 20 is a minimum for padding, not a cut; the Backup command below keeps
  // all 40 characters.
  EXPECT_EQ(e.command, Padded("maint.bat", 20));  // as written, the name upper-cased
  EXPECT_EQ(e.lineNumber, 4);
  const Event& m = s.events[1];  // a short value: every field blank-padded to its width
  EXPECT_EQ(m.name, Padded("MONTHLY", 20));
  EXPECT_EQ(m.lastRan, Padded("", 10));
  EXPECT_EQ(m.command, Padded("", 20));
  EXPECT_EQ(m.lineNumber, 5);
  const Event& b = s.events[2];
  EXPECT_EQ(b.lastRan, Padded("", 10));
  EXPECT_EQ(b.startTime, "01:00");
  EXPECT_EQ(b.frequency, "M");
  EXPECT_EQ(b.days, Padded("", 7));
  EXPECT_EQ(b.dayOfMonth, "15");
  EXPECT_EQ(b.command, "backup.bat  extra columns beyond seventy");  // the rest of the line
  EXPECT_EQ(b.lineNumber, 7);
}

TEST(ConfigText, LineEndingsAndEndOfFile) {
  // A lone LF or a lone CR ends a line just as CR LF does.
  EXPECT_EQ(Read("REFRESH=2\nEVENT=A\n").events.at(0).lineNumber, 2);
  EXPECT_EQ(Read("REFRESH=2\rEVENT=A").events.at(0).lineNumber, 2);
  EXPECT_EQ(Read("REFRESH=2\r\n\x1aREFRESH=9\r\n").refresh, 2);  // Ctrl-Z ends a DOS text file
  // The explicit length of 12 carries the NUL and the two letters into the string; without it the
  // text would end at the 4.
  EXPECT_EQ(Read(std::string("REFRESH=4\0ZZ", 12)).refresh, 4);
}

}  // namespace
}  // namespace mvinit
