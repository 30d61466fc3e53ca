// slbmake: builds a screen library from screen sources, or shows a screen of a library.
//   slbmake -o LIBRARY.SLB SOURCE...    build (each source one screen, in this order)
//   slbmake --show LIBRARY.SLB NAME     print a screen's characters as UTF-8
// Every screen written is read back through the reader and compared before the library is
// put in place, so a library that slbmake writes is one the programs can show.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "common/slb.h"
#include "slbmake/cp437.h"
#include "slbmake/library.h"
#include "slbmake/source.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

bool ReadFile(const std::string& path, std::string& text) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream s;
  s << in.rdbuf();
  text = s.str();
  return true;
}

bool ReadsBack(const Bytes& library, const slbmake::Screen& s, std::string& error) {
  common::SlbScreen back;
  const int r = common::SlbLoadFromBytes(library, s.name, back);
  bool same = r == common::kSlbOk && back.row == s.row && back.col == s.col && back.width == s.width &&
              back.height == s.height && back.cells.size() == s.chars.size();
  for (std::size_t i = 0; same && i < back.cells.size(); ++i) {
    same = back.cells[i].ch == s.chars[i] && back.cells[i].attr == s.attrs[i];
  }
  if (!same) error = s.name + ": does not read back (reader result " + std::to_string(r) + ")";
  return same;
}

int Build(const std::string& output, const std::vector<std::string>& sources) {
  std::vector<slbmake::Screen> screens;
  for (const auto& path : sources) {
    std::string text, error;
    if (!ReadFile(path, text)) {
      std::cerr << "slbmake: cannot read " << path << "\n";
      return 1;
    }
    slbmake::Screen s;
    if (!slbmake::ParseScreen(text, path, s, error)) {
      std::cerr << "slbmake: " << error << "\n";
      return 1;
    }
    screens.push_back(std::move(s));
  }
  Bytes library;
  std::string error;
  if (!slbmake::BuildLibrary(screens, library, error)) {
    std::cerr << "slbmake: " << error << "\n";
    return 1;
  }
  for (const auto& s : screens) {
    if (!ReadsBack(library, s, error)) {
      std::cerr << "slbmake: " << error << "\n";
      return 1;
    }
  }
  // Written beside and renamed, so a failed run never leaves half a library.
  const std::string temp = output + ".tmp";
  {
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(library.data()), static_cast<std::streamsize>(library.size()));
    if (!out.flush()) {
      std::cerr << "slbmake: cannot write " << temp << "\n";
      return 1;
    }
  }
  std::error_code ec;
  std::filesystem::rename(temp, output, ec);
  if (ec) {
    std::cerr << "slbmake: cannot write " << output << ": " << ec.message() << "\n";
    return 1;
  }
  return 0;
}

int Show(const std::string& path, const std::string& name) {
  std::string text;
  if (!ReadFile(path, text)) {
    std::cerr << "slbmake: cannot read " << path << "\n";
    return 1;
  }
  const Bytes library(text.begin(), text.end());
  common::SlbScreen s;
  if (const int r = common::SlbLoadFromBytes(library, name, s); r != common::kSlbOk) {
    std::cerr << "slbmake: " << name << ": reader result " << r << "\n";
    return 1;
  }
  std::cout << name << " at row " << s.row << ", column " << s.col << ", " << s.width << "x" << s.height
            << "\n";
  for (int r = 0; r < s.height; ++r) {
    std::string line;
    for (int c = 0; c < s.width; ++c)
      line += slbmake::Utf8(slbmake::Cp437ToUnicode(s.cells[r * s.width + c].ch));
    std::cout << line << "\n";
  }
  return 0;
}

int Usage() {
  std::cerr << "usage: slbmake -o LIBRARY.SLB SOURCE...\n       slbmake --show LIBRARY.SLB NAME\n";
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  if (args.size() == 3 && args[0] == "--show") return Show(args[1], args[2]);
  if (args.size() >= 3 && args[0] == "-o") return Build(args[1], {args.begin() + 2, args.end()});
  return Usage();
}
