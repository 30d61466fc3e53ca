// MVFRONT: the node loader.
#include "MVFRONT/mvfront.h"

int main(int argc, char** argv) {
  return mvfront::MvfrontMain(argc, argv);
}
