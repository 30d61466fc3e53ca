// A BBS directory with a known MVMON.CFG and a console that opens the configuration editor
// at once: the fixture of the editor's scenario tests.
#pragma once

#include <cctype>
#include <cstdint>
#include <string>
#include <string_view>

#include "support/test_bbs.h"

namespace editor_test {

using testing_support::TestBbs;
using testing_support::TestConsole;
namespace sc = platform::scan;
inline constexpr std::uint8_t kF1 = 59, kF2 = 60, kF3 = 61, kF4 = 62;

inline const std::string kEvent =
    "NIGHTLY BACKUP      12-21-202602:0003:00D1111111  BACKUP.BAT          ";  // 70 columns

// The loader takes every line in upper case.
inline std::string Upper(std::string text) {
  for (char& ch : text) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
  return text;
}

// A configuration in the order the editor writes it, so that saving it unchanged gives it back.
inline std::string KnownConfig(const std::string& dir, const std::string& refresh = "5",
                               const std::string& batPref = "NB") {
  std::string text = "MVDIR=" + dir + "/\r\nMVLOGDIR=" + dir + "/\r\nMAXNODE=3\r\nREFRESH=" + refresh +
                     "\r\nSAVER=30\r\nCALLERALARM=0\r\nPAGEALARM=7\r\nHUNGALARM=9\r\n"
                     "HUNGTOLERANCE=600\r\nSECALARM=5\r\nPROG=EDITOR;EDIT.COM /X\r\nSYSNAME=JOHN DOE\r\n"
                     "SECURITY=TWIT\r\nUSER=ALICE SMITH\r\nBADCALLER=EVIL EDDIE\r\nHELLOCHAT=Hello there\r\n"
                     "BYECHAT=Bye now\r\nEVENT=" +
                     kEvent +
                     "\r\nUPBELL=OFF\r\nUPPRINTER=OFF\r\nUPPAGE=ON\r\nUPKEYBOARD=OFF\r\nDNBELL=ON\r\n"
                     "DNPRINTER=OFF\r\nDNPAGE=OFF\r\nDNKEYBOARD=ON\r\n";
  if (!batPref.empty()) text += "NODEBATPREF=" + batPref + "\r\n";
  return Upper(text);
}

// The text with the line that starts with key= replaced by line (key= included, no CR LF).
inline std::string WithLine(std::string text, const std::string& key, const std::string& line) {
  const std::size_t at = text.find("\n" + key + "=");
  const std::size_t start = at == std::string::npos ? 0 : at + 1;
  if (at == std::string::npos && text.rfind(key + "=", 0) != 0) return text;
  text.replace(start, text.find("\r\n", start) - start, line);
  return text;
}

// The line of text that starts with key= (without CR LF), empty when there is none.
inline std::string LineOf(const std::string& text, const std::string& key) {
  std::size_t at = text.rfind(key + "=", 0) == 0 ? 0 : text.find("\n" + key + "=");
  if (at == std::string::npos) return {};
  if (at != 0) ++at;
  return text.substr(at, text.find("\r\n", at) - at);
}

// A BBS whose MVMON.CFG is the known one, and a console that opens the editor at once.
struct EditorRun {
  EditorRun() : tc(bbs) {
    bbs.dir.Write("MVMON.CFG", KnownConfig(Dir()));
    tc.vm.terminal->Extended(sc::kAltF4);
    tc.vm.terminal->Pass(1);  // the editor is open before the test types
  }
  std::string Dir() const { return bbs.dir.path(); }
  std::string Config() const { return bbs.dir.Read("MVMON.CFG"); }
  // Characters are typed ('\r' Enter, '\x1b' Escape); "{Name}" is an extended key.
  void Keys(std::string_view keys) {
    static constexpr struct {
      std::string_view name;
      std::uint8_t scan;
    } kNames[] = {{"Up", sc::kUp},       {"Down", sc::kDown}, {"Left", sc::kLeft},
                  {"Right", sc::kRight}, {"Del", sc::kDel},   {"F4", kF4}};
    while (!keys.empty()) {
      const std::size_t close = keys.find('}');
      if (keys[0] == '{' && close != std::string_view::npos) {
        for (const auto& k : kNames)
          if (k.name == keys.substr(1, close - 1)) tc.vm.terminal->Extended(k.scan);
        keys.remove_prefix(close + 1);
      } else {
        tc.vm.terminal->Keys(keys.substr(0, 1));
        keys.remove_prefix(1);
      }
    }
  }
  void Key(std::uint8_t scan) { tc.vm.terminal->Extended(scan); }
  std::string Cell(int row, int col, std::size_t n) const { return tc.Row(row, col, static_cast<int>(n)); }
  bool Shows(const std::string& text) const {
    for (int row = 1; row <= 25; ++row)
      if (tc.Row(row).find(text) != std::string::npos) return true;
    return false;
  }

  TestBbs bbs{3};
  TestConsole tc{bbs};
};

}  // namespace editor_test
