// MVFRONT.CFG lines, the node number of the command line and the down-request file name.
#include "MVFRONT/front_config.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using mvfront::FrontConfig;

struct ConfigCase {
  const char* text;
  const char* mvDir;
  int waitTime;
};

TEST(FrontConfig, LinesAsTheLoaderReadsThem) {
  const ConfigCase cases[] = {
      {"MVDIR=C:\\BBS\r\nWAITTIME=5\r\n", "C:\\BBS\\", 5},
      {"MVDIR=C:\\BBS\\\r\n", "C:\\BBS\\", 0},
      {"MVDIR=C:\\BBS   \r\n", "C:\\BBS\\", 0},                // trailing blanks go first
      {"mvdir=C:\\X\r\nwaittime=9\r\nMvDir=D:\\\r\n", "", 0},  // keys are taken as written
      {"; MVDIR=C:\\X\r\n;WAITTIME=4\r\n", "", 0},             // comments
      {"MVDIR=C:\\A;B\r\n", "C:\\A;B\\", 0},                   // a ";" after the "=" is text
      {"NODE MVDIR=D:\\NET\r\n", "D:\\NET\\", 0},              // the key anywhere in the line
      {"MVDIR C:\\X\r\n", "", 0},                              // no "="
      {"MVDIR=\r\n", "", 0},                                   // empty stays the current directory
      {"MVDIR=/srv/bbs\r\n", "/srv/bbs/", 0},                  // a host path gets a "/"
      {"MVDIR=/srv/bbs\\nodes\\\r\n", "/srv/bbs/nodes/", 0},
      {"WAITTIME=2.6\r\n", "", 3},
      {"WAITTIME=1.4\r\n", "", 1},
      {"WAITTIME = 4\r\n", "", 4},
      {"WAITTIME=abc\r\n", "", 0},
      {"WAITTIME=.6\r\n", "", 1},
      {"WAITTIME=2E\r\n", "", 2},  // an exponent needs digits
      {"WAITTIME=-3\r\n", "", -3},
      {"WAITTIME=1E2\r\n", "", 100},
      {"WAITTIME=1E9\r\n", "", 32767},
      {"WAITTIME=1\r\nWAITTIME=2\r\n", "", 2},  // the last one stands
      {"WAITTIME=1\nMVDIR=E:\\\rWAITTIME=3", "E:\\", 3},
      {"WAITTIME=1\r\n\x1aWAITTIME=7\r\n", "", 1},  // Ctrl-Z ends the text
      {"", "", 0},
  };
  for (const ConfigCase& c : cases) {
    const FrontConfig cfg = mvfront::ParseFrontConfig(c.text);
    EXPECT_EQ(cfg.mvDir, c.mvDir) << c.text;
    EXPECT_EQ(cfg.waitTime, c.waitTime) << c.text;
  }
}

TEST(FrontConfig, NodeNumberIsTheLeadingNumber) {
  const std::pair<const char*, int> cases[] = {
      {"7", 7},     {" 12", 12}, {"12 FAST", 12}, {"3.6", 4},       {"", 0},
      {"NODE3", 0}, {"0", 0},    {"-4", 0},       {"99999", 32767},
  };
  for (const auto& [line, node] : cases) EXPECT_EQ(mvfront::NodeNumber(line), node) << line;
}

TEST(FrontConfig, DownFileNameHasThePlainNumber) {
  EXPECT_EQ(mvfront::DownFileName({"C:\\BBS\\", 0}, 12), "C:\\BBS\\MVMDN.12");
  EXPECT_EQ(mvfront::DownFileName({"", 0}, 7), "MVMDN.7");
  EXPECT_EQ(mvfront::DownFileName({"D:\\", 0}, 123), "D:\\MVMDN.123");
}

}  // namespace
