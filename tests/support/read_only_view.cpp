/*
 * Puts the test process in a mount namespace of its own, shows one folder read-only at another's
 * path there, and detaches that view on destruction.
 */
#include "support/read_only_view.h"

#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

namespace testing_support {

bool BindReadOnly(const std::string& data, const std::string& view) {
  // Private propagation comes before the bind, so the view stays in this namespace; Linux needs
  // the remount to make a bind read-only.
  return geteuid() == 0 && unshare(CLONE_NEWNS) == 0 &&
         mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 &&
         mount(data.c_str(), view.c_str(), nullptr, MS_BIND, nullptr) == 0 &&
         mount(nullptr, view.c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) == 0;
}

ReadOnlyBind::~ReadOnlyBind() {
  if (geteuid() == 0) umount2(view_.c_str(), MNT_DETACH);
}

}  // namespace testing_support
