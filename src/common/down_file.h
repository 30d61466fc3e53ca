// The name of a node's down-request file: the console creates it in the BBS directory to
// hold the node down, the loader watches it.
#pragma once

#include <string>

namespace common {

// "MVMDN." + the node number without leading zeros.
inline std::string DownFileName(int node) {
  return "MVMDN." + std::to_string(node);
}

}  // namespace common
