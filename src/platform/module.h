// Shared objects of this program that only the runs using them load, so that the other runs
// never load the outside libraries those link. A module is found by full path only, never
// through the library search path or the current folder: beside the program (the build
// tree), in lib/mvmon beside the program's bin/ folder (a staged or moved install), else in
// the folder the build was configured to install into.
#pragma once

#include <string>

namespace platform {

// Every module exports `extern "C" int mv_module_abi()`, its interface's version.
inline constexpr const char* kModuleAbiSymbol = "mv_module_abi";

// The loaded module (it stays until the process ends), or null with "cannot load the WHAT
// module: why" in error.
void* LoadModule(const std::string& file, const char* what, int abi, std::string& error);

void* ModuleSymbol(void* module, const char* name);

}  // namespace platform
