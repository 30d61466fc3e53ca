/*
 * Finds a module by trying full paths in a fixed order and returns the factory its entry function
 * gives for the requested interface version. Only a missing file moves the search on: once a file
 * exists, a failed load or a null factory ends it with error set. The handle is neither returned
 * nor closed.
 */
#include "platform/modules.h"

#include <dlfcn.h>
#include <unistd.h>

#include "platform/terminal_platform.h"

namespace platform {

const void* LoadModule(const std::string& file, int abi, std::string& error) {
  using Entry = const void* (*)(int);
  std::string tried;
  // A staged or moved install keeps lib/ beside bin/.
  const std::string programDir = ProgramDir(nullptr);
  for (const std::string& dir : {programDir, programDir + "../lib/mvmon/", std::string(MV_LIBDIR) + "/"}) {
    const std::string path = dir + file;
    if (::access(path.c_str(), F_OK) != 0) {
      tried += (tried.empty() ? "" : ", ") + path;
      continue;
    }
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
      error = dlerror();
      return nullptr;
    }
    const auto entry = reinterpret_cast<Entry>(dlsym(handle, MV_MODULE_ENTRY));
    const void* factory = entry ? entry(abi) : nullptr;
    if (!factory) error = path + " is not a module of this version of the program";
    return factory;
  }
  error = "no " + file + " (looked for " + tried + ")";
  return nullptr;
}

}  // namespace platform
