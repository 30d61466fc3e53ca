// Start-up of the real platform: where the drive map comes from.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "platform/terminal_platform.h"
#include "support/temp_dir.h"

namespace platform {
namespace {

namespace fs = std::filesystem;

// The members are initialised in the order they are declared, so temp has to stay before the paths
// built from it.
struct DriveMapFiles : ::testing::Test {
  testing_support::TempDir temp;
  fs::path cur = temp.File("cur"), prog = temp.File("prog");
  void SetUp() override {
    temp.MakeDir("cur");
    temp.MakeDir("prog");
  }
  // The directories are handed over with a closing slash, the form ProgramDir returns.
  static std::string Dir(const fs::path& p) { return p.string() + "/"; }
};

TEST_F(DriveMapFiles, CurrentDirectoryFirstThenBesideTheProgram) {
  EXPECT_TRUE(LoadDriveMap(Dir(cur), Dir(prog)).roots.empty());
  // The unnamed stream closes at the end of the statement, so the text is on disk before the map
  // is loaded.
  std::ofstream(prog / kDriveMapFile) << "C: /srv/prog\r\n";
  EXPECT_EQ(LoadDriveMap(Dir(cur), Dir(prog)).roots.at('C'), "/srv/prog");
  std::ofstream(cur / kDriveMapFile) << "D: /srv/cur\r\n";
  const DriveMap map = LoadDriveMap(Dir(cur), Dir(prog));
  EXPECT_EQ(map.roots.at('D'), "/srv/cur");
  // The two files are not merged: once the current directory has one, drive C of the program's
  // file is gone.
  EXPECT_EQ(map.roots.count('C'), 0u);
}

TEST_F(DriveMapFiles, AFileThatCannotBeReadStopsWithItsName) {
  std::ofstream(cur / kDriveMapFile) << "this is not a drive line\n";
  // Caught by hand because the message is checked too: it has to name the file.
  try {
    LoadDriveMap(Dir(cur), Dir(prog));
    FAIL() << "no error";
  } catch (const std::runtime_error& e) {
    EXPECT_NE(std::string(e.what()).find(kDriveMapFile), std::string::npos) << e.what();
  }
}

TEST(ProgramDir, IsTheDirectoryOfTheExecutable) {
  const std::string dir = ProgramDir(nullptr);
  ASSERT_FALSE(dir.empty());
  EXPECT_EQ(dir.back(), '/');
  EXPECT_TRUE(fs::exists(fs::path(dir) / "test_terminal")) << dir;
}

}  // namespace
}  // namespace platform
