// A fresh folder for one test, removed with everything in it when the test ends.
#pragma once

#include <string>

namespace testing_support {

class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::string& path() const { return path_; }  // ends without '/'
  std::string File(const std::string& name) const { return path_ + "/" + name; }
  // Writes the file whole, with the folders on its way.
  void Write(const std::string& name, const std::string& bytes) const;
  std::string Read(const std::string& name) const;  // empty when there is no such file
  bool Exists(const std::string& name) const;
  void MakeDir(const std::string& name) const;

 private:
  std::string path_;
};

}  // namespace testing_support
