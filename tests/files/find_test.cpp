// DOS wildcard patterns and directory searches.
#include <gtest/gtest.h>

#include "platform/files.h"
#include "support/temp_dir.h"

namespace platform {
namespace {

// Each row gives a pattern, a name and whether they match. Letter case is ignored, and a star runs
// across dots, so "*" takes "anything.at.all". A literal dot must be present in the name ("*.DAT"
// refuses "DAT") unless only an empty extension would follow: "ACTIVITY.*" takes "ACTIVITY", and
// "MVMDN." takes "MVMDN".
TEST(DosPattern, Table) {
  const struct {
    const char* pattern;
    const char* name;
    bool match;
  } cases[] = {
      {"ACTIVITY.*", "ACTIVITY.001", true},
      {"ACTIVITY.*", "activity.001", true},
      {"ACTIVITY.*", "ACTIVITY", true},
      {"ACTIVITY.*", "ACTIVITYX.001", false},
      {"*.*", "README", true},
      {"*.*", "a.b.c", true},
      {"*", "anything.at.all", true},
      {"*.DAT", "NODEINFO.DAT", true},
      {"*.DAT", "NODEINFO.DATA", false},
      {"*.DAT", "DAT", false},
      {"CHAT.???", "CHAT.001", true},
      {"CHAT.???", "CHAT.1", true},  // trailing ? match nothing
      {"CHAT.???", "CHAT.0001", false},
      {"CHAT.?", "CHAT.12", false},
      {"CH?T.GRP", "CHAT.GRP", true},
      {"CH?T.GRP", "CHT.GRP", false},
      {"MVMDN.*", "MVMDN.7", true},
      {"MVMDN.", "MVMDN", true},
      {"MVMDN.", "MVMDN.7", false},
      {"*A*B*", "xxAyyBzz", true},
      {"*A*B*", "xxByyAzz", false},
      {"NODE*.DAT", "NODEINFO.DAT", true},
      {"x", ".", false},
      {"*", "..", false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(MatchesDosPattern(c.pattern, c.name), c.match) << c.pattern << " " << c.name;
}

// The name holds no b, so every way of sharing 4000 letters among the stars fails. A matcher that
// tries them all would practically never return; no time limit is asserted, so that would show as
// a hanging test.
TEST(DosPattern, ManyStarsStayFast) {
  const std::string name(4000, 'a');
  EXPECT_FALSE(MatchesDosPattern("*a*a*a*a*a*a*a*a*a*a*a*a*b", name));
}

// The order expected is plain byte order, not one that ignores case: "Activity.dir" comes before
// "activity.002" because capital A sorts before small a, although 0 sorts before d.
TEST(Find, ListsMatchesOfADirectorySorted) {
  testing_support::TempDir dir;
  dir.Write("bbs/activity.002", "22");
  dir.Write("bbs/ACTIVITY.001", "1");
  dir.Write("bbs/nodeinfo.dat", "");
  dir.MakeDir("bbs/Activity.dir");
  DriveMap map;
  map.roots['C'] = dir.File("bbs");
  DosFiles files(map);
  std::vector<FindEntry> found;
  ASSERT_EQ(files.Find("C:\\ACTIVITY.*", found), 0);
  ASSERT_EQ(found.size(), 3u);
  EXPECT_EQ(found[0].name, "ACTIVITY.001");
  EXPECT_EQ(found[1].name, "Activity.dir");
  EXPECT_TRUE(found[1].directory);
  EXPECT_EQ(found[2].name, "activity.002");
  EXPECT_EQ(found[2].size, 2);
  // With C as the current drive, a pattern without a drive letter is looked up in the mapped
  // folder.
  ASSERT_EQ(files.ChangeDrive('C'), 0);
  ASSERT_EQ(files.Find("*.DAT", found), 0);
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0].name, "nodeinfo.dat");
  ASSERT_EQ(files.Find("C:", found), 0);  // the drive's directory, everything
  EXPECT_EQ(found.size(), 4u);
  // The vector still holds four entries from the search before, so a failed search has to clear
  // it.
  EXPECT_EQ(files.Find("C:\\*.ZIP", found), doserr::kNotFound);
  EXPECT_TRUE(found.empty());
}

}  // namespace
}  // namespace platform
