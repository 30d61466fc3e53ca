#include "MVFRONT/mvfront.h"

#include <cstdio>

namespace mvfront {

int MvfrontMain(int, char**) {
  std::fprintf(stderr, "MVFRONT: the node loader is not built yet\n");
  return 1;
}

}  // namespace mvfront
