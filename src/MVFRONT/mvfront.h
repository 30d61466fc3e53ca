// The node loader program: run by a node's batch file between two runs of the BBS, it holds
// the node while the console's down request stands and tells the batch file by its exit
// code whether to start the BBS again (0), stop (1) or reboot (2).
#pragma once

namespace mvfront {

int MvfrontMain(int argc, char** argv);

}  // namespace mvfront
