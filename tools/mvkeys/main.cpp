// mvkeys: shows what the real platform makes of the keyboard and the mouse: each key as
// ascii and scan code, each change of the Alt state and of the mouse, one per line, on the
// screen and (with a file argument) in that file with the time it arrived. The last rows
// show all 256 characters of the code page. F12 runs $MVKEYS_COMMAND through the command
// processor when it is set. Ctrl-C ends it. Used by the terminal tests and to try a terminal.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <deque>
#include <exception>
#include <memory>
#include <string>

#include "platform/platform.h"

namespace {

constexpr int kGlyphRow = 22;  // rows 22-25: the code page, 64 characters a row
constexpr std::uint8_t kGlyphAttrs[] = {0x1F, 0x4E, 0x9F, 0x07};
constexpr platform::Key kCtrlC{3, 46};
constexpr platform::Key kF12{0, 134};

double WallClock() {
  timespec ts{};
  clock_gettime(CLOCK_REALTIME, &ts);
  return static_cast<double>(ts.tv_sec) + ts.tv_nsec / 1e9;
}

void Put(platform::VideoMemory& video, int row, const std::string& text, std::uint8_t attr) {
  for (int col = 1; col <= platform::kScreenCols; ++col)
    video.at(row, col) = {
        static_cast<std::uint8_t>(col <= static_cast<int>(text.size()) ? text[col - 1] : ' '), attr};
}

struct Log {
  std::FILE* file = nullptr;
  std::deque<std::string> lines;
  void Add(const std::string& text) {
    if (file) {
      std::fprintf(file, "%.6f %s\n", WallClock(), text.c_str());
      std::fflush(file);
    }
    lines.push_back(text);
    if (lines.size() > kGlyphRow - 2) lines.pop_front();
  }
};

void Draw(platform::Platform& p, const std::string& title, const Log& log) {
  Put(p.video, 1, title, 0x1F);
  for (int row = 2; row < kGlyphRow; ++row)
    Put(p.video, row, row - 2 < static_cast<int>(log.lines.size()) ? log.lines[row - 2] : "", 0x07);
  for (int i = 0; i < 256; ++i) {
    const int row = kGlyphRow + i / 64, col = 1 + i % 64;
    p.video.at(row, col) = {static_cast<std::uint8_t>(i), kGlyphAttrs[i / 64]};
  }
}

int Run(int argc, char** argv) {
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(argc > 1 ? std::fopen(argv[1], "w") : nullptr,
                                                       std::fclose);
  if (argc > 1 && !file) {
    std::perror(argv[1]);
    return 1;
  }
  std::unique_ptr<platform::Platform> p = platform::MakeTerminalPlatform(argc, argv);
  Log log;
  log.file = file.get();
  const std::string title = std::string("mvkeys: press keys; Ctrl-C ends.  Alt reported by the terminal: ") +
                            (p->keyboard.altReportable ? "yes" : "no");
  if (log.file) {
    std::fprintf(log.file, "ready %d %d\n", static_cast<int>(getpid()), p->keyboard.altReportable ? 1 : 0);
    std::fflush(log.file);
  }
  const std::string command = p->Env("MVKEYS_COMMAND");
  bool alt = false;
  platform::MouseReading mouse;
  for (;;) {
    Draw(*p, title, log);
    p->WaitInput(60);
    platform::Key key;
    while (p->keys.Get(key)) {
      if (key == kCtrlC) return 0;
      log.Add("key " + std::to_string(key.ascii) + " " + std::to_string(key.scan));
      if (key == kF12 && !command.empty()) log.Add("ran " + std::to_string(p->RunCommand(command)));
    }
    if (p->keyboard.altDown != alt) {
      alt = p->keyboard.altDown;
      log.Add(std::string("alt ") + (alt ? "1" : "0"));
    }
    platform::MousePress press;
    while (p->TakePress(press))
      log.Add("press " + std::to_string(press.button) + " " + std::to_string(press.col) + " " +
              std::to_string(press.row));
    const platform::MouseReading m = p->ReadMouse();
    if (m.col != mouse.col || m.row != mouse.row || m.buttons != mouse.buttons) {
      mouse = m;
      log.Add("mouse " + std::to_string(m.col) + " " + std::to_string(m.row) + " " +
              std::to_string(m.buttons));
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  try {
    return Run(argc, argv);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "mvkeys: %s\n", e.what());
    return 1;
  }
}
