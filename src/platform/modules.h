// Modules of this program: shared objects built with it that hold what only some runs use
// (the MQTT client, the web server) with the outside library they link, so that every other
// run starts without loading them.
#pragma once

#include <string>

namespace platform {

// The factory that module `file` ("mvmon-mqtt.so") gives for interface version `abi`. Found by
// full path only, never on the library search path: beside the program (the build tree), then
// in lib/mvmon beside the program's bin/ folder, then in the installed library folder. Null with `error` set
// when it is missing, cannot be loaded or is of another version. The module stays loaded until the process
// ends.
const void* LoadModule(const std::string& file, int abi, std::string& error);

}  // namespace platform

// The one symbol a module exports.
#define MV_MODULE_ENTRY "mvmon_module"
