// The open chat file of view 3 and the lines it shows, as the console's state keeps them.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace mvdisp {

inline constexpr int kChatWindowLines = 15;

struct ChatWindow {
  int handle = -1;              // the chat file, shared with the BBS nodes
  std::int32_t lineCount = 0;   // records in the file when last looked at
  std::int32_t firstShown = 1;  // record shown on the top line
  std::string header;           // row 4: what the sysop does with the chat
  std::string headerRight;      // over row 4 from column 70 (blanks in a live chat)
  std::string title;            // row 5: whose chat it is
  // As many as the window shows: kChatWindowLines, more in a taller frame.
  std::vector<std::string> lines = std::vector<std::string>(kChatWindowLines);
  std::vector<int> attrs = std::vector<int>(kChatWindowLines);
};

}  // namespace mvdisp
