// The key decoder against the byte strings real terminals send.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/terminal_keys.h"

namespace platform {
namespace {

// Events as short words: "0/59" a key (ascii/scan), "p97/30" a pasted one, "a1"/"a0" Alt,
// "m10,5,1" the mouse.
std::string Words(const std::vector<InputEvent>& events) {
  // Words are joined by single spaces, and no events give an empty string, which is how the tests
  // below state that nothing was decoded. A pasted a, with ascii 97 and scan code 30, becomes
  // "p97/30".
  std::string out;
  for (const InputEvent& e : events) {
    if (!out.empty()) out += ' ';
    switch (e.kind) {
      case InputEvent::Kind::kKey:
        out += (e.key.pasted ? "p" : "") + std::to_string(e.key.ascii) + "/" + std::to_string(e.key.scan);
        break;
      case InputEvent::Kind::kAlt:
        out += e.alt ? "a1" : "a0";
        break;
      case InputEvent::Kind::kMouse:
        // buttons is the set held after the event, not the button that changed: pressing right
        // gives 2, and middle on top of it gives 6.
        out += "m" + std::to_string(e.col) + "," + std::to_string(e.row) + "," + std::to_string(e.buttons);
        break;
      // No expectation here contains this word or the files word below, so a stray event of either
      // kind fails the comparison instead of passing unseen.
      case InputEvent::Kind::kResize:
        out += "r";
        break;
      case InputEvent::Kind::kFiles:
        out += "f" + std::to_string(e.files);
        break;
    }
  }
  return out;
}

// Everything a sequence gives when it arrives in one read (nothing may wait for a timeout).
std::string Decode(std::string_view bytes) {
  // A new decoder for each call keeps latches, held buttons and half sequences from leaking
  // between rows. Expire is not called, so input that still waits for a timeout, such as a lone
  // Escape, would yield nothing.
  KeyDecoder d;
  std::vector<InputEvent> events;
  d.Feed(bytes, 100.0, events);
  return Words(events);
}

struct Row {
  const char* what;
  // A std::string rather than a plain pointer, because the Ctrl-@ row contains a NUL byte and has
  // to give its length explicitly.
  std::string bytes;
  const char* events;
};

// Some literals are split in two because a hex escape takes in every hex digit that follows:
// "\x1b1" would be one escape, not Escape and a 1. In the xterm and kitty rows the modifier
// parameter is one more than the sum of Shift 1, Alt 2, Ctrl 4 and Num Lock 128, so 3 is Alt, 7 is
// Ctrl-Alt and 129 is Num Lock alone. After a colon kitty gives the event type: 1 press, 2 repeat,
// 3 release.
const Row kRows[] = {
    // xterm
    {"xterm F1", "\x1bOP", "0/59"},
    {"xterm F4", "\x1bOS", "0/62"},
    {"xterm F5", "\x1b[15~", "0/63"},
    {"xterm F10", "\x1b[21~", "0/68"},
    {"xterm Alt-F1", "\x1b[1;3P", "0/104"},
    {"xterm Alt-F3, not a cursor report", "\x1b[1;3R", "0/106"},
    {"xterm Alt-F4", "\x1b[1;3S", "0/107"},
    {"xterm Alt-F9", "\x1b[20;3~", "0/112"},
    {"xterm Shift-F1", "\x1b[1;2P", "0/84"},
    {"xterm Ctrl-F10", "\x1b[21;5~", "0/103"},
    {"xterm Ctrl-Alt-F4 counts as Alt", "\x1b[1;7S", "0/107"},
    {"xterm Up", "\x1b[A", "0/72"},
    {"xterm Up, application mode", "\x1bOA", "0/72"},
    {"xterm Down Left Right", "\x1b[B\x1b[D\x1b[C", "0/80 0/75 0/77"},
    {"xterm Home End", "\x1b[H\x1b[F", "0/71 0/79"},
    {"xterm Home End, application mode", "\x1bOH\x1bOF", "0/71 0/79"},
    {"xterm Ins Del PgUp PgDn", "\x1b[2~\x1b[3~\x1b[5~\x1b[6~", "0/82 0/83 0/73 0/81"},
    {"xterm Ctrl-Left", "\x1b[1;5D", "0/115"},
    {"xterm Shift-Tab", "\x1b[Z", "0/15"},
    {"xterm modifyOtherKeys Alt-Enter", "\x1b[27;3;13~", "0/28"},
    // tmux and screen
    {"tmux Home End", "\x1b[1~\x1b[4~", "0/71 0/79"},
    {"tmux M-F9", "\x1b[20;3~", "0/112"},
    // rxvt
    {"rxvt Home End", "\x1b[7~\x1b[8~", "0/71 0/79"},
    {"rxvt F1", "\x1b[11~", "0/59"},
    {"rxvt Shift-F3", "\x1b[25~", "0/86"},
    {"rxvt Ctrl-F1", "\x1b[11^", "0/94"},
    {"rxvt Shift-Del", "\x1b[3$", "0/83"},
    {"rxvt Alt-F1 (ESC prefix)", "\x1b\x1b[11~", "0/104"},
    {"rxvt Shift-Up, Ctrl-Up", "\x1b[a\x1bOa", "0/72 0/141"},
    // Linux console
    {"console F1", "\x1b[[A", "0/59"},
    {"console F5", "\x1b[[E", "0/63"},
    {"console F6", "\x1b[17~", "0/64"},
    {"console Shift-F10", "\x1b[34~", "0/93"},
    {"console keypad 5 is nothing", "\x1b[G", ""},
    // Plain keys
    {"Enter", "\r", "13/28"},
    {"Ctrl-Enter (LF)", "\n", "10/28"},
    {"Backspace as DEL", "\x7f", "8/14"},
    {"Backspace as BS", "\x08", "8/14"},
    {"Tab", "\t", "9/15"},
    {"letters with scan codes", "aZ", "97/30 90/44"},
    {"digits and shifted digits", "1!0)", "49/2 33/2 48/11 41/11"},
    {"punctuation", " ~\\|", "32/57 126/41 92/43 124/43"},
    {"Ctrl-C", "\x03", "3/46"},
    {"Ctrl-@ and Ctrl-]", std::string("\x00\x1d", 2), "0/3 29/27"},
    {"Alt-x", "\x1bx", "0/45"},
    {"Alt-1",
     "\x1b"
     "1",
     "0/120"},
    {"Alt-Enter", "\x1b\r", "0/28"},
    {"Alt-Backspace", "\x1b\x7f", "0/14"},
    {"Alt-F1 as ESC then F1", "\x1b\x1bOP", "0/104"},
    {"stray high byte",
     "\xff"
     "a",
     "97/30"},
    // UTF-8 of characters in the code page becomes their byte
    {"UTF-8 e acute", "\xc3\xa9", "130/0"},
    {"UTF-8 shade block", "\xe2\x96\x91", "176/0"},
    {"UTF-8 not in the code page",
     "\xe2\x82\xac"
     "a",
     "97/30"},
    {"UTF-8 broken",
     "\xc3"
     "a",
     "97/30"},
    // The Alt latch
    {"latch then F1", "\x01\x1bOP", "a1 0/104 a0"},
    {"latch then F4", "\x01\x1bOS", "a1 0/107 a0"},
    {"latch then F9", "\x01\x1b[20~", "a1 0/112 a0"},
    {"latch then Enter", "\x01\r", "a1 0/28 a0"},
    {"latch then a letter", "\x01x", "a1 0/45 a0"},
    {"latch twice releases", "\x01\x01", "a1 a0"},
    {"latch is for one key", "\x01\x1bOPx", "a1 0/104 a0 120/45"},
    // kitty keyboard protocol
    {"kitty left Alt press, release", "\x1b[57443u\x1b[57443;3:3u", "a1 a0"},
    {"kitty right Alt press", "\x1b[57449;3:1u", "a1"},
    {"kitty Alt held with F1", "\x1b[57443u\x1b[1;3P\x1b[57443;3:3u", "a1 0/104 a0"},
    {"kitty letter", "\x1b[97u", "97/30"},
    {"kitty letter release is nothing", "\x1b[97;1:3u", ""},
    {"kitty key repeat", "\x1b[97;1:2u", "97/30"},
    {"kitty shifted letter with text", "\x1b[97;2;65u", "65/30"},
    {"kitty shifted digit, alternate key", "\x1b[49:33;2u", "33/2"},
    {"kitty Enter Escape Tab Backspace", "\x1b[13u\x1b[27u\x1b[9u\x1b[127u", "13/28 27/1 9/15 8/14"},
    {"kitty Alt-Enter", "\x1b[13;3u", "0/28"},
    {"kitty Ctrl-A is the latch", "\x1b[97;5u\x1b[13u", "a1 0/28 a0"},
    {"kitty Ctrl-C", "\x1b[99;5u", "3/46"},
    {"kitty Ins release", "\x1b[2;1:3~", ""},
    {"kitty keypad 8 without Num Lock", "\x1b[57407u", "0/72"},
    {"kitty keypad 1 with Num Lock", "\x1b[57400;129u", "49/2"},
    {"kitty F3", "\x1b[13~", "0/61"},
    {"kitty query answer and device attributes", "\x1b[?1u\x1b[?62;22c", ""},
    // Mouse
    {"SGR left press and release", "\x1b[<0;10;5M\x1b[<0;10;5m", "m10,5,1 m10,5,0"},
    {"SGR drag", "\x1b[<0;3;4M\x1b[<32;4;4M\x1b[<0;4;4m", "m3,4,1 m4,4,1 m4,4,0"},
    {"SGR right and middle", "\x1b[<2;1;1M\x1b[<1;1;1M", "m1,1,2 m1,1,6"},
    {"SGR motion without buttons", "\x1b[<35;7;8M", "m7,8,0"},
    {"SGR wheel ignored", "\x1b[<64;1;1M\x1b[<65;1;1M", ""},
    {"X10 press and release", "\x1b[M !!\x1b[M#!!", "m1,1,1 m1,1,0"},
    // Bracketed paste: text only, whatever it holds
    {"paste: +, Escape and a sequence are characters, CR LF one Enter", "\x1b[200~a+\x1b[A\r\nb\x1b[201~x",
     "p97/30 p43/13 p27/0 p91/26 p65/30 p13/28 p98/48 120/45"},
    {"paste: lone CR and LF are line ends, UTF-8 becomes CP437", "\x1b[200~\r\n\n\xe2\x96\x91\x1b[201~",
     "p13/28 p13/28 p176/0"},
    {"paste: characters CP437 lacks and broken UTF-8 are left out", "\x1b[200~\xe2\x82\xac\xffz\x1b[201~",
     "p122/44"},
    {"paste end without a start is nothing", "\x1b[201~", ""},
    // Junk
    {"unknown sequence", "\x1b[99x", ""},
    {"cursor-report look-alike", "\x1b[12;40R", ""},
    {"sequence torn by a control byte", "\x1b[1\r", "13/28"},
    {"overlong sequence", "\x1b[" + std::string(100, '1') + "~a", "97/30"},
};

// Two mouse rows by hand: SGR code 32 in the drag is the motion flag plus left button 0, while 35
// is motion plus 3, no button. X10 adds 32 to each value, so a space is button 0, "!" is column or
// row 1 and "#" is 3, a release.
TEST(KeyDecoder, SequencesOfRealTerminals) {
  for (const Row& row : kRows) EXPECT_EQ(Decode(row.bytes), row.events) << row.what;
}

// Bytes arrive in reads that cut sequences anywhere; the timeouts decide what a pause means.
struct Timeline {
  KeyDecoder d;
  // Gathers events over the whole timeline, so each At returns everything since the start, not
  // just what is new.
  std::vector<InputEvent> events;
  void Feed(double t, std::string_view bytes) { d.Feed(bytes, t, events); }
  std::string At(double t) {
    // Settles whatever has timed out by t before looking. Times are plain arguments, so no test
    // here sleeps.
    d.Expire(t, events);
    return Words(events);
  }
};

TEST(KeyDecoder, SequenceSplitOverTwoReads) {
  const std::string sequences[] = {"\x1b[1;3P",    "\x1b[20;3~",    "\x1bOP",
                                   "\x1b[[A",      "\x1b[<0;10;5M", "\x1b[57443u",
                                   "\xe2\x96\x91", "\x1b\x1bOP",    "\x1b[200~a\x1b[201~"};
  for (const std::string& seq : sequences) {
    // The uncut result is the reference, so this loop shows that cutting changes nothing; whether
    // the result itself is right is for the table above.
    const std::string whole = Decode(seq);
    for (std::size_t cut = 1; cut < seq.size(); ++cut) {
      Timeline tl;
      tl.Feed(0.0, seq.substr(0, cut));
      // One millisecond is too short for a timeout, so each unfinished prefix must stay silent,
      // even a first byte that is an Escape.
      EXPECT_EQ(tl.At(0.001), "") << "cut " << cut;
      tl.Feed(0.002, seq.substr(cut));
      EXPECT_EQ(tl.At(0.002), whole) << "cut " << cut << " of " << whole;
    }
  }
}

TEST(KeyDecoder, PasteComesWholeOnceItsEndHasComeWhereverTheReadsCut) {
  const std::string paste = "\x1b[200~ab\x1b[201~";
  // The start marker is 6 bytes long, so the first read always holds it whole. With a shorter cut
  // the pause that follows would time out the Escape before the decoder knew of a paste.
  for (std::size_t cut = 6; cut < paste.size(); ++cut) {
    Timeline tl;
    tl.Feed(0.0, paste.substr(0, cut));
    EXPECT_EQ(tl.At(0.3), "") << "cut " << cut;  // no Escape timeout inside a paste
    tl.Feed(0.4, paste.substr(cut));
    EXPECT_EQ(tl.At(0.4), "p97/30 p98/48") << "cut " << cut;
  }
}

TEST(KeyDecoder, PasteWithoutItsEndEndsAfterItsTimeout) {
  Timeline tl;
  tl.Feed(0.0, "\x1b[200~ab");
  tl.Feed(0.8, "c\x1b[20");
  // The timeout counts from the latest read, at 0.8, not from the start of the paste.
  EXPECT_DOUBLE_EQ(tl.d.Deadline(), 0.8 + kPasteTimeout);
  EXPECT_EQ(tl.At(1.7), "");
  // The half-arrived end marker is given out as pasted text: Escape, [, 2 and 0 are the last four
  // words.
  EXPECT_EQ(tl.At(1.8), "p97/30 p98/48 p99/46 p27/0 p91/26 p50/3 p48/11");
  tl.Feed(2.0, "x");
  // The x has no p, which shows that the timeout also ended paste mode.
  EXPECT_EQ(tl.At(2.0), "p97/30 p98/48 p99/46 p27/0 p91/26 p50/3 p48/11 120/45");
}

TEST(KeyDecoder, LoneEscapeArrivesAfterFiftyMilliseconds) {
  Timeline tl;
  tl.Feed(10.0, "\x1b");
  // Until this moment the Escape may still be the start of a sequence, so it is held back.
  EXPECT_DOUBLE_EQ(tl.d.Deadline(), 10.0 + kEscapeTimeout);
  EXPECT_EQ(tl.At(10.049), "");
  EXPECT_EQ(tl.At(10.05), "27/1");
  // With nothing pending there is no moment to wake up for.
  EXPECT_EQ(tl.d.Deadline(), std::numeric_limits<double>::infinity());
}

TEST(KeyDecoder, EscapeThenSlowKeysAreSeparateKeys) {
  Timeline tl;
  tl.Feed(0.0, "\x1b");
  // Expire has not been called since the Escape, so Feed itself must settle what is overdue before
  // it takes new bytes; otherwise the three would join into the Up key, 0/72.
  tl.Feed(0.2, "[A");  // too late to be a sequence: Escape, then two characters
  EXPECT_EQ(tl.At(0.2), "27/1 91/26 65/30");
}

TEST(KeyDecoder, TornSequenceIsDroppedAfterItsTimeout) {
  Timeline tl;
  tl.Feed(0.0, "\x1b[1;3");
  EXPECT_EQ(tl.At(0.4), "");
  EXPECT_EQ(tl.At(0.5), "");
  tl.Feed(0.6, "x");
  // Shows that the torn bytes are gone: still pending, they would have taken the x as their final
  // letter, and an unknown sequence yields nothing.
  EXPECT_EQ(tl.At(0.6), "120/45");
}

TEST(KeyDecoder, AltLatchLetsGoAfterThreeSeconds) {
  Timeline tl;
  tl.Feed(0.0, "\x01");
  EXPECT_TRUE(tl.d.AltLatched());
  EXPECT_EQ(tl.At(2.9), "a1");
  // The release is an event of its own, so whoever saw Alt go down also sees it come up without a
  // key.
  EXPECT_EQ(tl.At(3.0), "a1 a0");
  tl.Feed(3.1, "\x1bOP");
  // Plain F1; under the latch it would have been 0/104.
  EXPECT_EQ(tl.At(3.1), "a1 a0 0/59");
}

TEST(KeyDecoder, StartupAnswersAreRecorded) {
  KeyDecoder d;
  std::vector<InputEvent> events;
  // The terminal's reply arrives in the same read as a typed x. It sets a flag and yields no
  // event, so the x alone comes out.
  d.Feed("x\x1b[?62;22c", 0, events);
  EXPECT_FALSE(d.KittyAnswered());
  EXPECT_TRUE(d.DeviceAttributesAnswered());
  EXPECT_EQ(Words(events), "120/45");
  KeyDecoder k;
  // An answer reporting flags 0 still counts, since any reply shows that the terminal knows the
  // protocol.
  k.Feed("\x1b[?0u\x1b[?62c", 0, events);
  EXPECT_TRUE(k.KittyAnswered());
}

TEST(KeyDecoder, ResetForgetsButtonsAndLatch) {
  Timeline tl;
  tl.Feed(0, "\x1b[<0;1;1M\x01");
  tl.d.Reset();
  tl.Feed(1, "\x1b[<35;2;2Mx");
  // Reset itself adds no events: there is neither a button release nor an a0 between the two
  // reads. The x then arrives as a plain letter, not as Alt-x, 0/45.
  EXPECT_EQ(tl.At(1), "m1,1,1 a1 m2,2,0 120/45");
}

}  // namespace
}  // namespace platform
