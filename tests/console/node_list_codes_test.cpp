// Every code of the status, chat and activity tables in the node list: its text and its
// colour on a colour screen, and the first code past the end of each table; the chat
// partner beside the chat code only while paged or in chat. The web page shows the same
// cells, text and colour, for each of them.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <vector>

#include "MVDISP/node_row.h"
#include "MVMON/redraw.h"
#include "MVMON/serve/serve_view.h"
#include "MVMON/status/status_events.h"
#include "MVMON/status/status_json.h"
#include "MVMON/status/status_snapshot.h"
#include "support/held_lock.h"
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

// The board of one table: one caller per code from node 2 on; node 1 has the cursor bar over it.
int Nodes(const CodeTable& t) {
  return static_cast<int>(t.shown.size()) + 1;
}
void WriteCodes(TestBbs& bbs, const CodeTable& t) {
  for (std::size_t i = 0; i < t.shown.size(); ++i) {
    mvfile::NodeRecord r = Caller("CALLER " + std::to_string(i));
    r.*t.field = t.shown[i].code;
    r.chatWith = 9;  // past the chat table's nodes, so not mirrored onto one of its rows
    bbs.WriteNode(static_cast<int>(i) + 2, r);
  }
}

// The console started over the board of one table.
struct CodeConsole {
  explicit CodeConsole(const CodeTable& t) : bbs(Nodes(t)) {
    WriteCodes(bbs, t);
    tc = std::make_unique<TestConsole>(bbs);
    tc->Run();
  }
  TestBbs bbs;
  std::unique_ptr<TestConsole> tc;
};

// The web page's rows of the board the console shows, read and made as --serve does.
struct WebPage {
  explicit WebPage(const console::Console& con) : detector(con.settings), builder(con.settings) {}
  const nlohmann::ordered_json& Rows(console::Console& con) {
    mvmon::Snapshot s;
    EXPECT_EQ(mvmon::TakeSnapshot(mvmon::PlatformHost(con.pf), con.settings, s), 0);
    detector.Next(s);
    builder.Update(s);
    return builder.View()["rows"];
  }
  mvmon::ChangeDetector detector;
  mvmon::PageViewBuilder builder;
};

// Every cell of the console's rows first..last against the web page's.
void ExpectSameCells(const TestConsole& tc, const nlohmann::ordered_json& rows, int first, int last) {
  for (int n = first; n <= last; ++n) {
    const nlohmann::ordered_json& cells = rows[static_cast<std::size_t>(n - 1)]["cells"];
    ASSERT_EQ(cells.size(), mvdisp::kListColumns) << n;
    for (std::size_t c = 0; c < mvdisp::kListColumns; ++c) {
      const mvdisp::ColumnPlace& p = mvdisp::kListPlaces[c];
      const int row = n + 5;
      EXPECT_EQ(cells[c][0], mvmon::Cp437Text(tc.Row(row, p.col, p.width)))
          << "node " << n << " column " << c;
      EXPECT_EQ(cells[c][1], mvmon::AttrClass(tc.Attr(row, p.col))) << "node " << n << " column " << c;
    }
  }
}

TEST(NodeListCodes, TheWebPageShowsTheConsolesCellsForEveryCode) {
  for (const CodeTable& t : kTables) {
    SCOPED_TRACE(t.name);
    CodeConsole c(t);
    WebPage web(*c.tc->con);
    ExpectSameCells(*c.tc, web.Rows(*c.tc->con), 2, Nodes(t));
  }
}

// A row the console shows as last read (its record locked now) is grey on both; a record cut
// short is no node on both.
TEST(NodeListCodes, TheWebPageShowsTheConsolesStaleAndMissingRows) {
  TestBbs bbs(4);
  bbs.WriteNode(2, Caller("LOCKED LATER"));
  bbs.WriteNode(3, Caller("ON LINE"));
  bbs.WriteNode(4, Caller("CUT SHORT"));
  TestConsole tc(bbs);
  tc.Run();
  tc.vm.terminal->endWhenEmpty = false;  // a pass's lock waits let the virtual time go on
  WebPage web(*tc.con);
  web.Rows(*tc.con);
  const std::string file = bbs.dir.File("NODEINFO.DAT");
  std::filesystem::resize_file(file, 5 * mvfile::kNodeRecordLength - 100);
  const testing_support::HeldLock lock(file, 3);  // node 2's record
  mvmon::RefreshAndShow(*tc.con, true);
  ASSERT_TRUE(tc.con->nodes[2].stale);
  ASSERT_TRUE(tc.con->nodes[4].absent);
  EXPECT_EQ(tc.Attr(7, 32), mvdisp::kStaleColour);
  EXPECT_EQ(tc.Row(9, 1, 80).substr(1, 3), "4  ");
  ExpectSameCells(tc, web.Rows(*tc.con), 2, 4);
}

TEST(NodeListCodes, EveryCodeShowsItsTextInItsColour) {
  for (const CodeTable& t : kTables) {
    SCOPED_TRACE(t.name);
    CodeConsole c(t);
    const TestConsole& tc = *c.tc;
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
