/*
 * Makes a uniquely named folder under the system's temporary directory, resolves file names inside
 * it, and deletes the whole tree on destruction.
 */
#include "support/temp_dir.h"

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace testing_support {

namespace fs = std::filesystem;

TempDir::TempDir() {
  std::string tmpl = (fs::temp_directory_path() / "mvtest.XXXXXX").string();
  // mkdtemp replaces the X's in place, so path_ can be taken from tmpl only afterwards.
  if (!mkdtemp(tmpl.data())) throw std::runtime_error("mkdtemp failed");
  path_ = tmpl;
}

TempDir::~TempDir() {
  // The error_code form keeps a failed removal from throwing out of the destructor.
  std::error_code ec;
  fs::remove_all(path_, ec);
}

void TempDir::Write(const std::string& name, const std::string& bytes) const {
  const fs::path file = File(name);
  std::error_code ec;
  fs::create_directories(file.parent_path(), ec);
  std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
}

std::string TempDir::Read(const std::string& name) const {
  std::ifstream in(File(name), std::ios::binary);
  std::ostringstream s;
  // With a missing file this inserts nothing, hence the empty result.
  s << in.rdbuf();
  return s.str();
}

bool TempDir::Exists(const std::string& name) const {
  return fs::exists(File(name));
}

void TempDir::MakeDir(const std::string& name) const {
  fs::create_directories(File(name));
}

}  // namespace testing_support
