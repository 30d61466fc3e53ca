// A scratch directory for one test, removed with everything in it afterwards.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace files_test {

// Makes a uniquely named directory on construction and deletes its tree on destruction; relative
// names given to its methods are joined to that root.
class TempDir {
 public:
  TempDir() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "mvfiles-XXXXXX").string();
    // mkdtemp replaces the X's in place, so path_ must be copied from tmpl afterwards.
    if (!mkdtemp(tmpl.data())) ADD_FAILURE() << "mkdtemp failed";
    path_ = tmpl;
  }
  ~TempDir() {
    // The error_code overload reports failures here, keeping them from throwing out of the
    // destructor.
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  const std::string& path() const { return path_; }
  std::string operator/(const std::string& rel) const { return path_ + "/" + rel; }

  void Write(const std::string& rel, const std::string& bytes) const {
    const std::filesystem::path p = path_ + "/" + rel;
    std::filesystem::create_directories(p.parent_path());
    // The temporary stream closes at the end of this statement, so the bytes are written out
    // before Write returns.
    std::ofstream(p, std::ios::binary) << bytes;
  }
  std::string Read(const std::string& rel) const {
    std::ifstream in(path_ + "/" + rel, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
  }
  void MakeDir(const std::string& rel) const { std::filesystem::create_directories(path_ + "/" + rel); }

 private:
  std::string path_;
};

}  // namespace files_test
