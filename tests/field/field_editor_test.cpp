// The field editor run on the virtual machine: a table of masks and scripted keys, checked
// against the value, how the edit ended, and the cells on the screen.
#include "MVCURSOR/field_editor.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/virtual.h"
#include "support/test_bbs.h"

namespace {

namespace sc = platform::scan;
using mvcursor::EditField;
using mvcursor::FieldEnd;
using mvcursor::FieldSpec;

// Rig::Edit puts the tested field at this spot and Row and Attr read the screen from it. A test
// that calls EditField itself must set f.row and f.col to the same values.
constexpr int kRow = 5, kCol = 10;
// The two colours must differ: the drawing test tells an open edit (kEdit) from a finished one
// (kNormal) by the cells' attribute alone.
constexpr int kNormal = 116, kEdit = 78;

// Keys as text: characters are typed ('\r' Enter, '\x1b' Esc, '\b' Backspace); "{Name}" is
// an extended key.
void Script(platform::VirtualTerminal& term, std::string_view keys) {
  // A name missing from this table matches nothing below and queues no key, without an error, so a
  // script that uses a new key name needs its row here first.
  static constexpr struct {
    std::string_view name;
    std::uint8_t scan;
  } kNames[] = {{"Up", sc::kUp},     {"Down", sc::kDown}, {"Left", sc::kLeft}, {"Right", sc::kRight},
                {"Del", sc::kDel},   {"F1", sc::F(1)},    {"Home", sc::kHome}, {"End", sc::kEnd},
                {"PgUp", sc::kPgUp}, {"Ins", sc::kIns}};
  while (!keys.empty()) {
    if (keys[0] == '{') {
      // A '{' needs its '}': without one, find gives npos, close + 1 wraps to 0 and the loop would
      // not advance. For "{Right}" close is 6, the name is the 5 characters from index 1, and 7
      // characters are removed.
      const std::size_t close = keys.find('}');
      const std::string_view name = keys.substr(1, close - 1);
      for (const auto& k : kNames)
        if (k.name == name) term.Extended(k.scan);
      keys.remove_prefix(close + 1);
    } else {
      // Typed characters are queued one at a time, so they keep their order among the extended
      // keys around them.
      term.Keys(keys.substr(0, 1));
      keys.remove_prefix(1);
    }
  }
}

struct EditRun {
  std::string value;
  // Set only when EditField returns; look at ended before relying on it.
  FieldEnd end;
  bool ended = true;  // false: the editor was still waiting when the script ran out
};

// One virtual machine with one field on it. The order of the members matters: vm is built from
// dir's path, and it is destroyed before the directory is.
struct Rig {
  testing_support::TempDir dir;
  platform::VirtualMachine vm = platform::MakeVirtualMachine(dir.path());
  int cursorAttr = 0;

  // The spec and the value are taken by copy, so a caller can use the same FieldSpec for several
  // edits. The whole script is queued before the editor starts, because EditField does not return
  // until the edit ends or the keys run out.
  EditRun Edit(FieldSpec f, std::string value, std::string_view keys, int startPos = 0) {
    f.row = kRow;
    f.col = kCol;
    Script(*vm.terminal, keys);
    EditRun r;
    try {
      r.end = EditField(*vm.platform, f, value, startPos, cursorAttr, kNormal, kEdit);
      // The editor hands the start position back as 0 after an edit that ended, whatever it was
      // given (3, 6 and 9 occur in the table). A script that runs out skips this check.
      EXPECT_EQ(startPos, 0);
    } catch (const platform::ScriptEnded&) {
      // Not a failure here: the tests of the open field let the script run out on purpose, to look
      // at the screen in mid-edit.
      r.ended = false;
    }
    r.value = value;
    return r;
  }
  std::string Row(int col, int length) const {
    return platform::RowText(vm.platform->video, kRow, col, length);
  }
  int Attr(int col) const { return vm.platform->video.at(kRow, col).attr; }
};

// The rows fill this by position, so one that needs decimals must first write out escaped and
// backedOut. A new member belongs at the end, with a default, or the existing rows shift.
struct Case {
  const char* name;
  const char* mask;
  int maxLen;
  std::string start;
  std::string keys;
  // Compared exactly, blanks included: Down turns "ab  " into "ab", while Up leaves "12  " at its
  // full four places.
  std::string value;
  bool escaped = false, backedOut = false;
  int decimals = 0;
  const char* allowed = "";
  int startPos = 0;
};

TEST(EditField, MasksAndKeys) {
  // Tracing the month 13 row: 1 and 3 give month 13, which becomes 01 with the cursor back on its
  // first digit; 1 2 then gives 12, 2 5 the day, and 1975 is replaced by this year. The rows that
  // expect 2026 hold only while the test machine's year is 2026. The literal after \x0a is split
  // because a hex escape would take the b as another digit.
  const Case cases[] = {
      // Numbers.
      {"N: a digit at the start replaces the number", "N", 6, "12345", "7\r", "7"},
      {"N: typing after the number appends", "N", 6, "123", "{Right}{Right}{Right}4\r", "1234"},
      {"n works as N", "n", 6, "123", "9\r", "9"},
      {"N: letters are refused", "N", 6, "12", "{Right}{Right}a5\r", "125"},
      {"N: a refused key at the start leaves the number", "N", 6, "12", "x\r", "12"},
      {"N: -.* and blank are numbers", "N", 6, "", "-1.5*\r", "-1.5*"},
      {"N trims leading blanks", "N", 6, "  12", "\r", "12"},
      {"R keeps leading blanks", "R", 6, "  12", "\r", "  12"},
      {"N, 2 decimals: ends two places after the dot", "N", 8, "", "12.50", "12.50", false, false, 2},
      {"N, 2 decimals: no dot divides by 100", "N", 8, "", "1250\r", "    12.5", false, false, 2},
      {"empty mask, 2 decimals, negative", "", 8, "", "-1234\r", "  -12.34", false, false, 2},
      {"N, 1 decimal ends one place after the dot", "N", 8, "", "3.7", "3.7", false, false, 1},
      // Times.
      {"M: hours over 23 clear the time, then 12:36 ends it", "M", 5, "", "251236", "12:36"},
      {"M: minutes over 59 become 00", "M", 5, "", "1275", "12:00"},
      {"M: 23:59 is the last time", "M", 5, "", "2359", "23:59"},
      {"M: minute 60 becomes 00", "M", 5, "", "1260", "12:00"},
      {"M: hour 24 clears the time", "M", 5, "", "241236", "12:36"},
      {"M: the colon is put in and skipped", "M", 5, "0930", "{Right}{Right}45", "09:45"},
      {"M: Backspace jumps over the colon", "M", 5, "12:34", "\b0\r", "10:34", false, false, 0, "", 3},
      {"M: letters are refused", "M", 5, "", "1a2b34", "12:34"},
      // Dates.
      {"D: dashes put in; a full date ends the edit", "D", 10, "", "07041999", "07-04-1999"},
      {"D: month 13 becomes 01, year before 1980 this year", "D", 10, "",
       "13122519"
       "75\r",
       "12-25-2026"},
      {"D: year after 2050 is this year too", "D", 10, "",
       "010120"
       "51\r",
       "01-01-2026"},
      {"D: 12-31 and the years 1980 and 2050 stand", "D", 10, "", "12311980", "12-31-1980"},
      {"D: 2050 is the last year", "D", 10, "", "01012050", "01-01-2050"},
      {"D: year 1979 is this year", "D", 10, "",
       "010119"
       "79\r",
       "01-01-2026"},
      {"D: month 00 becomes 01", "D", 10, "",
       "00"
       "0215"
       "2000",
       "02-15-2000"},
      {"D: day 00 becomes 01 with the cursor on its second digit", "D", 10, "",
       "0500"
       "5"
       "2000",
       "05-05-2000"},
      {"D: day 32 becomes 01 with the cursor on its second digit", "D", 10, "",
       "0132"
       "52000",
       "01-05-2000"},
      {"D: Backspace jumps over the first dash", "D", 10, "12-25-2026", "\b1\r", "11-25-2026", false, false,
       0, "", 3},
      {"D: Backspace jumps over the second dash", "D", 10, "12-25-2026", "\b3\r", "12-23-2026", false, false,
       0, "", 6},
      {"D: Backspace deletes nothing", "D", 10, "12-25-2026", "{Right}\b\r", "12-25-2026"},
      {"MD: digits only", "MD", 4, "", "1a2b3c4", "1234"},
      // Texts.
      {"U folds to upper case", "U", 8, "", "abc\r", "ABC"},
      {"C capitalises every word", "C", 20, "", "john smith\r", "John Smith"},
      {"X takes anything printable", "X", 8, "", "a-B %\r", "a-B %"},
      {"X refuses control codes", "X", 8, "",
       "a\x0a"
       "b\r",
       "ab"},
      {"X with a set takes only the set", "X", 8, "", "abcab\r", "abab", false, false, 0, "ab"},
      {"an unknown mask with no set takes nothing", "Z", 8, "abc", "xy\r", "abc"},
      {"an unknown mask takes its set", "Z", 8, "abc", "xq\r", "xbc", false, false, 0, "xy"},
      {"the field filled ends the edit", "X", 3, "", "abc", "abc"},
      {"Right to the end ends the edit", "X", 3, "abc", "{Right}{Right}{Right}", "abc"},
      {"a longer value is cut to maxLen", "X", 3, "abcdef", "\r", "abc"},
      // Keys.
      {"Backspace deletes left", "X", 6, "abcd", "{Right}{Right}\b\r", "acd"},
      {"Del deletes under the cursor", "X", 6, "abcd", "{Right}{Del}\r", "acd"},
      {"Left then type overwrites", "X", 6, "abcd", "{Right}{Right}{Left}Z\r", "aZcd"},
      {"Down ends normally", "X", 6, "ab  ", "{Down}", "ab"},
      {"F1, Home, End, PgUp and Ins do nothing", "X", 6, "abc", "{F1}{Home}{End}{PgUp}{Ins}Z\r", "Zbc"},
      {"Escape keeps what was typed", "X", 5, "hello", "J\x1b", "Jello", true},
      {"Up backs out", "N", 4, "12", "{Right}{Up}", "12  ", false, true},
      {"Backspace at the first character backs out", "X", 4, "abc", "\b", "abc ", false, true},
      {"Backspace at the first character of a date backs out", "D", 10, "12-25-2026", "\b", "12-25-2026",
       false, true},
      {"Left at the first character backs out", "M", 5, "12:00", "{Left}", "12:00", false, true},
      // "+" ends a number field only: a date or time takes digits, a text takes it as typed.
      {"N: + is written and ends the edit", "N", 4, "12", "{Right}{Right}+", "12+ "},
      {"M: + is refused", "M", 5, "", "+1+2+3+4", "12:34"},
      {"D: + is refused", "D", 10, "", "+02+23+2026", "02-23-2026"},
      {"MD: + is refused", "MD", 4, "", "1+234", "1234"},
      {"U: + is a character", "U", 6, "", "a+b\r", "A+B"},
      {"C: + is a character", "C", 6, "", "+a b\r", "+a B"},
      {"a start position past the end ends at once", "X", 3, "abc", "", "abc", false, false, 0, "", 9},
  };
  for (const Case& c : cases) {
    // A new rig for each row, so no leftover key, screen cell or cursor colour reaches the next
    // one.
    Rig rig;
    FieldSpec f;
    f.maxLen = c.maxLen;
    f.mask = c.mask;
    f.allowed = c.allowed;
    f.decimals = c.decimals;
    const EditRun r = rig.Edit(f, c.start, c.keys, c.startPos);
    // This is what proves that a row without Enter, such as a full date or a filled field, ends by
    // itself.
    EXPECT_TRUE(r.ended) << c.name << ": still editing";
    EXPECT_EQ(r.value, c.value) << c.name;
    EXPECT_EQ(r.end.escaped, c.escaped) << c.name;
    EXPECT_EQ(r.end.backedOut, c.backedOut) << c.name;
  }
}

TEST(EditField, DrawsTheCursorAndTheFieldInItsColours) {
  Rig rig;
  FieldSpec f;
  f.maxLen = 6;
  f.mask = "X";
  const EditRun r = rig.Edit(f, "abc", "{Right}");  // the script ends in the edit
  // The colours below are those of an open edit, so the test stops here if the edit has ended.
  ASSERT_FALSE(r.ended);
  EXPECT_EQ(rig.cursorAttr, mvcursor::kCursorStartAttr);
  EXPECT_EQ(rig.Row(kCol, 6), "abc   ");
  EXPECT_EQ(rig.Attr(kCol), kEdit);
  // One Right moved the cursor from the first cell to the second, and the first went back to the
  // edit colour.
  EXPECT_EQ(rig.Attr(kCol + 1), mvcursor::kCursorStartAttr);
  EXPECT_EQ(rig.Attr(kCol + 5), kEdit);
  EXPECT_EQ(rig.Attr(kCol + 6), 7);              // nothing past the field
  ASSERT_EQ(rig.vm.speaker->played.size(), 1u);  // one click a key
  EXPECT_EQ(rig.vm.speaker->played[0], mvcursor::kKeyClickTune);

  Rig done;
  done.Edit(f, "abc", "\r");
  EXPECT_EQ(done.Row(kCol, 6), "abc   ");
  // Covers all six cells, the one the cursor stood on and the blank ones after the value too.
  for (int col = kCol; col < kCol + 6; ++col) EXPECT_EQ(done.Attr(col), kNormal) << col;
}

TEST(EditField, ALongValueScrollsInANarrowField) {
  Rig rig;
  FieldSpec f;
  f.maxLen = 20;
  f.width = 5;
  f.mask = "X";
  // Seven characters do not fill the 20 allowed, so the edit stays open with the cursor on the
  // empty place after g.
  ASSERT_FALSE(rig.Edit(f, "", "abcdefg").ended);
  // The cursor is at index 7, so the five cells show indexes 3 to 7: d, e, f, g and the blank
  // under the cursor.
  EXPECT_EQ(rig.Row(kCol, 6), "defg  ");  // the five ending at the cursor; nothing drawn past them
  EXPECT_EQ(rig.Attr(kCol + 4), mvcursor::kCursorStartAttr);
  Rig back;
  std::string value = "abcdefg";
  // EditField is called directly from here on, so the script, the row and the column are set by
  // hand. Enter has to be in the script, as nothing here catches ScriptEnded.
  Script(*back.vm.terminal, "\r");
  // Index 7 is the place after g, where the cursor stood in the first half.
  int start = 7;
  f.row = kRow;
  f.col = kCol;
  EditField(*back.vm.platform, f, value, start, back.cursorAttr, kNormal, kEdit);
  EXPECT_EQ(value, "abcdefg");
  EXPECT_EQ(back.Row(kCol, 6), "abcde ");  // at the end the field shows its start again
}

TEST(EditField, NumLockFollowsTheMask) {
  const struct {
    const char* mask;
    // N and the empty mask turn NumLock on, U and C turn it off, and X leaves it either way. Each
    // row that expects a change starts from the opposite state, or it would prove nothing.
    bool before, after;
  } cases[] = {{"N", false, true}, {"", false, true},   {"U", true, false}, {"C", true, false},
               {"X", true, true},  {"X", false, false}, {"M", true, true}};
  for (const auto& c : cases) {
    Rig rig;
    rig.vm.platform->keyboard.numLock = c.before;
    FieldSpec f;
    f.maxLen = 5;
    f.mask = c.mask;
    rig.Edit(f, "", "\r");
    EXPECT_EQ(rig.vm.platform->keyboard.numLock, c.after) << c.mask;
  }
}

// Typed faster than the field opened (the item's letter and the value in one burst): the
// keys are the field's, none is lost.
TEST(EditField, KeysTypedBeforeTheEditGoIntoTheField) {
  Rig rig;
  // Goes straight into the platform's key queue, ahead of the Enter that Edit scripts on the
  // terminal. The x must overwrite the a at the start position, which gives "xb"; an editor that
  // emptied the queue on opening would return "ab".
  rig.vm.platform->keys.Push({'x', 45});
  FieldSpec f;
  f.maxLen = 4;
  f.mask = "X";
  EXPECT_EQ(rig.Edit(f, "ab", "\r").value, "xb");
}

// The digits count as hundredths, trailing zeros after the dot are dropped, and the first place
// holds a minus or a blank: 1250 is 12.50, written " 12.5". The table's N row with 1250 shows the
// same number set to the right of an 8-place field.
TEST(ImpliedDecimalText, ShortestFormWithASignPlace) {
  EXPECT_EQ(mvcursor::ImpliedDecimalText("1234"), " 12.34");
  EXPECT_EQ(mvcursor::ImpliedDecimalText("1250"), " 12.5");
  EXPECT_EQ(mvcursor::ImpliedDecimalText("100"), " 1");
  EXPECT_EQ(mvcursor::ImpliedDecimalText("5"), " 0.05");
  EXPECT_EQ(mvcursor::ImpliedDecimalText("-5"), "-0.05");
  EXPECT_EQ(mvcursor::ImpliedDecimalText(""), " 0");
  // Reading stops at the first character that is no part of a number: 12 is left, so 0.12.
  EXPECT_EQ(mvcursor::ImpliedDecimalText("12*3"), " 0.12");
}

}  // namespace
