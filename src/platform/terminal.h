// The terminal seen from the platform: it shows video memory and delivers input events.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/keyboard.h"
#include "platform/mouse.h"
#include "platform/video.h"

namespace platform {

class FileChanges;

struct InputEvent {
  enum class Kind { kKey, kMouse, kAlt, kResize, kFiles } kind = Kind::kKey;
  Key key;                            // kKey (pasted text too, one key a character)
  int col = 0, row = 0, buttons = 0;  // kMouse: 1-based cell, current button bits
  bool alt = false;                   // kAlt: Alt pressed (true) or released
  std::uint32_t files = 0;            // kFiles: the watched files that changed, one bit each
};

class Terminal {
 public:
  virtual ~Terminal() = default;
  // Sends what changed in video memory (and the mouse pointer) since the last call.
  virtual void Render(const VideoMemory& video, const MouseState& mouse) = 0;
  // Waits up to maxSeconds for input and appends what arrived. When wantInput is false the
  // caller only sleeps: input is still taken (it goes to the key buffer) but the wait does
  // not end early. Returns false when nothing arrived.
  virtual bool Wait(double maxSeconds, bool wantInput, std::vector<InputEvent>& events) = 0;
  // Appends the input that has arrived, without waiting.
  virtual void Poll(std::vector<InputEvent>& events) { Wait(0, true, events); }
  // Hands the terminal to another program and takes it back (full redraw on Resume).
  virtual void Suspend() = 0;
  virtual void Resume() = 0;
  // While suspended: a line of text on the plain terminal, and a wait for one key there.
  virtual void Say(std::string_view) {}
  // The plain terminal's screen cleared, then the text on its first line.
  virtual void SayOnClearedScreen(std::string_view) {}
  virtual void AwaitKey() {}
  virtual bool HasColour() const = 0;
  virtual bool HasMouse() const = 0;
  virtual bool ReportsAlt() const = 0;
  // The window cannot show the whole screen (a message asks for a larger one).
  virtual bool TooSmall() const { return false; }
  // The window's size in cells, for a program that lays its screen out to fit; a terminal
  // that cannot show more than the classic screen says 80x25.
  virtual void Size(int& cols, int& rows) const {
    cols = kScreenCols;
    rows = kScreenRows;
  }
  // Sends everything again, the terminal's content being unknown.
  virtual void Repaint() {}

  // The watched files join the wait: a change arrives as a kFiles event, and ends a wait for
  // input only while changesEndWait is set (the main loop's wait, not a window's).
  void WatchFiles(FileChanges* changes) { changes_ = changes; }
  bool changesEndWait = false;

 protected:
  // Whether what arrived from events[first] on ends a wait for input.
  bool EndsWait(const std::vector<InputEvent>& events, std::size_t first) const {
    for (std::size_t i = first; i < events.size(); ++i)
      if (events[i].kind != InputEvent::Kind::kFiles || changesEndWait) return true;
    return false;
  }

  FileChanges* changes_ = nullptr;
};

}  // namespace platform
