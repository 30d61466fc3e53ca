// A folder that shows another one read-only, as a share mounted read-only does. As root,
// permissions mean nothing, so the view is a read-only bind mount in a mount namespace of
// the test process alone.
#pragma once

#include <string>

namespace testing_support {

// Makes the existing empty folder `view` a read-only view of folder `data`. Root only;
// false when it cannot be done here.
bool BindReadOnly(const std::string& data, const std::string& view);

// Detaches the view again (before its folder is removed); nothing when there is none.
class ReadOnlyBind {
 public:
  explicit ReadOnlyBind(std::string view) : view_(std::move(view)) {}
  ~ReadOnlyBind();
  ReadOnlyBind(const ReadOnlyBind&) = delete;
  ReadOnlyBind& operator=(const ReadOnlyBind&) = delete;

 private:
  std::string view_;
};

}  // namespace testing_support
