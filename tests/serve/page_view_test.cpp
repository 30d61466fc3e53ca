// The web page's view of the nodes: the alarms that mark a row, the detail's fields, and a
// row sent again whenever anything its detail shows has changed.
#include <gtest/gtest.h>

#include "MVMON/serve/serve_view.h"

namespace mvmon {
namespace {

NodeState Caller(int number, const std::string& name) {
  NodeState n;
  n.number = number;
  n.read = n.onLine = true;
  n.record.statusCode = n.status = 3;
  n.callerName = name;
  n.record.detailNumber = 45;
  n.record.flags[10] = true;
  return n;
}

TEST(PageView, AlarmsMarkTheirRowsAndTheDetailFollowsEveryField) {
  Snapshot s;
  s.nodes = {Caller(1, "Ann"), Caller(2, "Bob")};
  s.nodes[1].paging = true;
  s.nodes[1].status = 8;
  const mvinit::Settings settings;
  PageViewBuilder builder(settings);
  builder.Update(s);
  const auto& rows = builder.View()["rows"];
  EXPECT_TRUE(rows[0]["alarms"].empty());
  EXPECT_EQ(rows[1]["alarms"], nlohmann::ordered_json::array({"page"}));
  EXPECT_EQ(rows[0]["detail"]["name"], "Ann");
  EXPECT_EQ(rows[0]["detail"]["minutesLeft"], "45");
  EXPECT_EQ(rows[0]["detail"]["flags"], nlohmann::ordered_json::array({10}));
  EXPECT_EQ(builder.View()["alarms"].size(), 1u);

  const std::string page = PageHtml(builder.View());
  EXPECT_NE(page.find("<tr id=\"n2\" class=\"alarm\" data-alarms=\"page\">"), std::string::npos);
  EXPECT_NE(page.find("<tr id=\"n1\">"), std::string::npos);
  EXPECT_NE(page.find("data-flag=\"19\""), std::string::npos);

  // Fields only the detail shows make the row again too.
  s.nodes[0].record.detailNumber = 44;
  const auto changes = builder.Update(s);
  ASSERT_EQ(changes["rows"].size(), 1u);
  EXPECT_EQ(changes["rows"][0]["detail"]["minutesLeft"], "44");
  // An alarm's lines stay in the banner while its row is unchanged.
  EXPECT_EQ(changes["alarms"].size(), 1u);
  EXPECT_TRUE(builder.Update(s)["rows"].empty());
}

}  // namespace
}  // namespace mvmon
