// What the chat keeps in the console's state between one chat and the next.
#pragma once

#include <string>

#include "MVDISP/chat_window_state.h"

namespace mvmon {

// ChatMode values: the chat view shows a log, watches a live chat, or the sysop takes part.
inline constexpr int kChatViewLog = 0;
inline constexpr int kChatWatch = 1;
inline constexpr int kChatJoined = 2;

struct ChatState {
  mvdisp::ChatWindow window;
  std::string ChatName;  // kept from one chat to the next
  std::string typing;
  std::string echo;  // the last line sent
};

}  // namespace mvmon
