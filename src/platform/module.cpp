/*
 * Loads a shared object of the program and checks its interface version before handing it out.
 * LoadModule gets a path from ModulePath, opens it and compares the number its version function
 * returns with the caller's; ModuleSymbol then looks names up in the handle. The handle is closed
 * here only when that check fails.
 */
#include "platform/module.h"

#include <dlfcn.h>
#include <sys/stat.h>

#include "platform/terminal_platform.h"

namespace platform {
namespace {

bool IsFile(const std::string& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// When neither folder has the file, a path comes back untested, and dlopen then reports what is
// wrong with it.
std::string ModulePath(const std::string& file) {
  const std::string programDir = ProgramDir(nullptr);
  for (const std::string& dir : {programDir, programDir + "../lib/mvmon/"})
    if (IsFile(dir + file)) return dir + file;
#ifdef MV_LIBDIR
  return std::string(MV_LIBDIR) + "/" + file;
#else
  return programDir + file;
#endif
}

}  // namespace

void* LoadModule(const std::string& file, const char* what, int abi, std::string& error) {
  const std::string path = ModulePath(file);
  const std::string cannot = std::string("cannot load the ") + what + " module: ";
  void* module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!module) {
    const char* why = dlerror();
    error = cannot + (why ? why : path);
    return nullptr;
  }
  const auto version = reinterpret_cast<int (*)()>(dlsym(module, kModuleAbiSymbol));
  if (!version || version() != abi) {
    error = cannot + path + " is not a " + what + " module of this version";
    dlclose(module);
    return nullptr;
  }
  return module;
}

void* ModuleSymbol(void* module, const char* name) {
  return dlsym(module, name);
}

}  // namespace platform
