// MVMON: the monitor and control console.
#include "MVMON/mvmon.h"

int main(int argc, char** argv) {
  return mvmon::MvmonMain(argc, argv);
}
