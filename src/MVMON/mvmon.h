// The console program: start-up, the main loop and the way out.
#pragma once

namespace mvmon {

int MvmonMain(int argc, char** argv);

}  // namespace mvmon
