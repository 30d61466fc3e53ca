/*
 * Passes copies of the console's screen sources through the caller's edit and has slbmake build a
 * library from what is kept.
 */
#include "support/screen_sources.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "support/temp_dir.h"

namespace testing_support {

bool BuildScreenLibrary(const std::string& library,
                        const std::function<bool(const std::string& name, std::string& text)>& edit) {
  TempDir sources;
  std::string names;
  for (const auto& entry :
       std::filesystem::directory_iterator(std::string(MV_SOURCE_DIR) + "/screens/mvmon")) {
    const std::string name = entry.path().filename().string();
    std::ifstream in(entry.path(), std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // A screen left out is neither copied nor named in the command, so slbmake does not see it.
    if (!edit(name, text)) continue;
    sources.Write(name, text);
    names += " " + sources.File(name);
  }
  const std::string cmd = std::string(MV_BUILD_DIR) + "/slbmake -o " + library + names;
  const bool built = std::system(cmd.c_str()) == 0;
  // Marks the calling test as failed and shows the command, but lets it run on with the false
  // result.
  EXPECT_TRUE(built) << cmd;
  return built;
}

}  // namespace testing_support
