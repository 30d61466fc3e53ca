// Hostile chat files: any bytes as CHAT.GRP open, show and scroll with every line 77
// characters wide, and a record of any length turns into a line without reading past it.
#include <stdlib.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <vector>

#include "MVDISP/chat_window.h"
#include "MVDISP/views.h"
#include "console/console.h"
#include "platform/virtual.h"
#include "scratch_dir.h"

namespace {

// Each input is used twice: first cut into records for the formatter alone, then written as
// CHAT.GRP and taken through open, load, show, scroll and close. The Board with its console is
// built once and serves all inputs, so the file has to be closed again at the end of each. A
// broken rule ends in abort, which the fuzzer reports as a crash.
struct Board {
  Board() {
    vm = platform::MakeVirtualMachine(dir);
    vm.terminal->endWhenEmpty = false;
    con = std::make_unique<console::Console>(*vm.platform);
    con->settings.bbsDir = "C:\\";
    con->state.viewMode = console::kViewChat;
  }
  ScratchDir scratch;
  const std::string& dir = scratch.path;
  platform::VirtualMachine vm;
  std::unique_ptr<console::Console> con;
};

void CheckLines(const mvdisp::ChatWindow& w) {
  for (const std::string& line : w.lines)
    if (line.size() != static_cast<std::size_t>(mvdisp::kChatLineWidth)) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // Steps of 97 bytes with a shorter last one: 200 bytes give records of 97, 97 and 6.
  for (std::size_t at = 0; at < size; at += 97) {
    const mvdisp::ChatLine line = mvdisp::FormatChatRecord({data + at, std::min<std::size_t>(97, size - at)});
    if (line.text.size() != static_cast<std::size_t>(mvdisp::kChatLineWidth)) std::abort();
  }
  static Board board;
  {
    // The inner block closes the file, so its bytes are written before OpenChatFile looks at it.
    std::ofstream out(board.dir + "/CHAT.GRP", std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  console::Console& con = *board.con;
  mvdisp::ChatWindow& w = con.chat.window;
  if (!mvdisp::OpenChatFile(con, w)) std::abort();
  // Only whole 78-byte records count: 403 bytes make 5 lines, and the last 13 bytes are left over.
  if (w.lineCount != static_cast<std::int32_t>(size / 78)) std::abort();
  mvdisp::TakeLastChatLines(con, w);
  mvdisp::ShowView(con);
  CheckLines(w);
  namespace sc = platform::scan;
  for (std::uint8_t scan : {sc::kHome, sc::kPgDn, sc::kDown, sc::kEnd, sc::kPgUp, sc::kUp}) {
    mvdisp::ChatScroll(con, w, scan);
    CheckLines(w);
    // The first shown line stays at 1 or above and, in a file of more than 14 lines, at most
    // lineCount - 14: 26 for 40 lines.
    if (w.firstShown < 1 || (w.lineCount > 14 && w.firstShown > w.lineCount - 14)) std::abort();
  }
  mvdisp::CloseChatFile(con, w);
  std::filesystem::remove(board.dir + "/MVMON.LOG");
  return 0;
}

std::vector<std::vector<std::uint8_t>> MvFuzzSeeds() {
  std::vector<std::vector<std::uint8_t>> seeds;
  std::vector<std::uint8_t> file(40 * 78, ' ');
  for (std::size_t r = 0; r < 40; ++r) {
    file[r * 78] = static_cast<std::uint8_t>(r % 3);
    file[r * 78 + 1] = 16;
    // The cast wraps from record 37 on, where 259 becomes 3.
    file[r * 78 + 17] = static_cast<std::uint8_t>(r * 7);
  }
  seeds.push_back(file);
  seeds.push_back(std::vector<std::uint8_t>(78 * 5 + 13, 0xFF));
  return seeds;
}
