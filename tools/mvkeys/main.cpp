// mvkeys: shows the keys, Alt changes and mouse reports the terminal backend decodes, one
// per line, on the screen and (with a file argument) in that file with the time each one
// arrived. Used by the terminal tests and to check a new terminal. Ctrl-C ends it.
#include <unistd.h>

#include <cstdio>
#include <ctime>
#include <deque>
#include <exception>
#include <string>

#include "platform/terminal_tty.h"

namespace {

double WallClock() {
  timespec ts{};
  clock_gettime(CLOCK_REALTIME, &ts);
  return static_cast<double>(ts.tv_sec) + ts.tv_nsec / 1e9;
}

std::string Describe(const platform::InputEvent& e) {
  char line[80];
  switch (e.kind) {
    case platform::InputEvent::Kind::kKey:
      std::snprintf(line, sizeof line, "key %d %d", e.key.ascii, e.key.scan);
      break;
    case platform::InputEvent::Kind::kMouse:
      std::snprintf(line, sizeof line, "mouse %d %d %d", e.col, e.row, e.buttons);
      break;
    case platform::InputEvent::Kind::kAlt:
      std::snprintf(line, sizeof line, "alt %d", e.alt ? 1 : 0);
      break;
  }
  return line;
}

void Put(platform::VideoMemory& video, int row, const std::string& text) {
  for (int col = 1; col <= platform::kScreenCols; ++col)
    video.at(row, col) = {static_cast<std::uint8_t>(col <= static_cast<int>(text.size()) ? text[col - 1] : ' '),
                          static_cast<std::uint8_t>(row == 1 ? 0x1F : 0x07)};
}

int Run(const char* outPath) {
  std::FILE* out = outPath ? std::fopen(outPath, "w") : nullptr;
  if (outPath && !out) {
    std::perror(outPath);
    return 1;
  }
  platform::TtyTerminal terminal;
  platform::VideoMemory video;
  platform::MouseState mouse;
  std::deque<std::string> lines;
  const std::string title = std::string("mvkeys: press keys; Ctrl-C ends.  Alt reported by the terminal: ") +
                            (terminal.ReportsAlt() ? "yes" : "no");
  if (out) {
    std::fprintf(out, "ready %d %d\n", static_cast<int>(getpid()), terminal.ReportsAlt() ? 1 : 0);
    std::fflush(out);
  }
  for (;;) {
    Put(video, 1, title);
    for (int row = 2; row <= platform::kScreenRows; ++row)
      Put(video, row, row - 2 < static_cast<int>(lines.size()) ? lines[row - 2] : "");
    terminal.Render(video, mouse);
    std::vector<platform::InputEvent> events;
    terminal.Wait(60, true, events);
    const double now = WallClock();
    for (const platform::InputEvent& e : events) {
      if (e.kind == platform::InputEvent::Kind::kKey && e.key == platform::Key{3, 46}) return 0;
      const std::string text = Describe(e);
      if (out) {
        std::fprintf(out, "%.6f %s\n", now, text.c_str());
        std::fflush(out);
      }
      lines.push_back(text);
      if (lines.size() > platform::kScreenRows - 1) lines.pop_front();
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  try {
    return Run(argc > 1 ? argv[1] : nullptr);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "mvkeys: %s\n", e.what());
    return 1;
  }
}
