// Configuration files linked to a device or grown without end: read up to a limit, then
// refused with a clear line and the exit code of an unreadable configuration.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/files.h"
#include "support/run_program.h"
#include "support/test_bbs.h"

namespace {

namespace fs = std::filesystem;

TEST(BoundedReads, AConfigurationFileLinkedToADeviceOrHugeIsRefused) {
  const struct {
    const char* file;
    bool device;  // else a plain file one byte over the limit
  } cases[] = {{"MVDRIVES.CFG", true}, {"MVMON.CFG", true}, {"MVMON.CFG", false}, {"MVDRIVES.CFG", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.file) + (c.device ? " -> /dev/zero" : " huge"));
    testing_support::TestBbs bbs(2);
    fs::remove(bbs.dir.File(c.file));
    if (c.device)
      fs::create_symlink("/dev/zero", bbs.dir.File(c.file));
    else
      bbs.dir.Write(c.file, std::string(platform::kConfigFileLimit + 1, ';'));
    const testing_support::RunResult r = testing_support::RunMvmon(bbs.dir.path(), "--status");
    EXPECT_EQ(r.code, 2);
    EXPECT_NE(r.err.find(c.file), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("larger than 1 MB"), std::string::npos) << r.err;
    EXPECT_LT(r.seconds, 5);
  }
}

// SECLEVEL.DAT the size of a disk image (a sparse file here) is not read level by level.
TEST(BoundedReads, ASecurityFileOfMillionsOfLevelsIsNotRead) {
  testing_support::TestBbs bbs(1);
  bbs.dir.Write("SECLEVEL.DAT", "");
  fs::resize_file(bbs.dir.File("SECLEVEL.DAT"), std::uintmax_t{3} << 30);
  testing_support::TestConsole tc(bbs);
  tc.Run();
  EXPECT_TRUE(tc.con->settings.securityLevels.empty());
  EXPECT_NE(bbs.Log().find("SECLEVEL.DAT] holds more than 4096 levels (3221225472 bytes) and is not read"),
            std::string::npos)
      << bbs.Log();
}

}  // namespace
