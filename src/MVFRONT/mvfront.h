// The node loader program.
#pragma once

namespace mvfront {

int MvfrontMain(int argc, char** argv);

}  // namespace mvfront
