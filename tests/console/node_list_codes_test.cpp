// Every code of the status, chat and activity tables in the node list: its text and its
// colour on a colour screen, and the first code past the end of each table; the chat
// partner beside the chat code only while paged or in chat.
#include <gtest/gtest.h>

#include <vector>

#include "support/test_bbs.h"

namespace {

using testing_support::Caller;
using testing_support::TestBbs;
using testing_support::TestConsole;

constexpr int kAlert = 28, kNotice = 30;  // the colour adapter's alert and notice colours

struct Shown {
  int code;
  std::string text;
  int attr;
  std::string partner = "   ";  // column 16, in the code's colour when shown
};

struct CodeTable {
  const char* name;
  int col;
  int mvfile::NodeRecord::*field;
  std::vector<Shown> shown;
};

const CodeTable kTables[] = {
    {"status",
     6,
     &mvfile::NodeRecord::statusCode,
     {{0, "DOWN", kAlert},
      {1, " UP ", 31},
      {2, "SIGN", 30},
      {3, "LOGG", 31},
      {4, "CRSH", kAlert + 128},
      {5, "EVNT", 158},
      {6, "STAY", kAlert},
      {7, "HUNG", kAlert + 128},
      {8, "PSYS", 159},
      {9, "\x09   ", 31}}},
    {"chat",
     11,
     &mvfile::NodeRecord::chatCode,
     {{0, "AVAL", 31},
      {1, "UNAV", 22},
      {2, "PAGD", 159, "9  "},
      {3, "INCH", 30, "9  "},
      {4, "\x04   ", 31, "9  "}}},
    {"activity",
     20,
     &mvfile::NodeRecord::activityCode,
     {{0, "NONE ", 31},
      {1, "XFER ", kAlert},
      {2, "MSG  ", kNotice},
      {3, "DOOR ", kAlert},
      {4, "DOS  ", kAlert + 128},
      {5, "PCHAT", kNotice + 128},
      {6, "GCHAT", 159},
      {7, "\x07    ", 31}}},
};

TEST(NodeListCodes, EveryCodeShowsItsTextInItsColour) {
  for (const CodeTable& t : kTables) {
    SCOPED_TRACE(t.name);
    // One caller per code from node 2 on; node 1 has the cursor bar over it.
    TestBbs bbs(static_cast<int>(t.shown.size()) + 1);
    for (std::size_t i = 0; i < t.shown.size(); ++i) {
      mvfile::NodeRecord r = Caller("CALLER " + std::to_string(i));
      r.*t.field = t.shown[i].code;
      r.chatWith = 9;  // past the chat table's nodes, so not mirrored onto one of its rows
      bbs.WriteNode(static_cast<int>(i) + 2, r);
    }
    TestConsole tc(bbs);
    tc.Run();
    ASSERT_EQ(tc.con->colours.alert, kAlert);
    ASSERT_EQ(tc.con->colours.notice, kNotice);
    for (std::size_t i = 0; i < t.shown.size(); ++i) {
      const Shown& s = t.shown[i];
      const int row = static_cast<int>(i) + 7;
      EXPECT_EQ(tc.Row(row, t.col, static_cast<int>(s.text.size())), s.text) << s.code;
      EXPECT_EQ(tc.Attr(row, t.col), s.attr) << s.code;
      EXPECT_EQ(tc.Row(row, 16, 3), t.field == &mvfile::NodeRecord::chatCode ? s.partner : "   ") << s.code;
      EXPECT_EQ(tc.Attr(row, 16), s.partner == "   " ? 31 : s.attr) << s.code;
    }
  }
}

}  // namespace
