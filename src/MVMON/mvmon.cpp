#include "MVMON/mvmon.h"

#include <cstdio>

namespace mvmon {

int MvmonMain(int, char**) {
  std::fprintf(stderr, "MVMON: the console is not built yet\n");
  return 1;
}

}  // namespace mvmon
