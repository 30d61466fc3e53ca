// The tty backend: raw mode, the escape sequences that set the terminal up and give it
// back, and a wait that blocks in epoll until input, a resize or the time limit.
#include "platform/terminal_tty.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/epoll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <stdexcept>
#include <string_view>

#include "platform/errno_text.h"
#include "platform/file_changes.h"
#include "platform/signals.h"
#include "platform/terminal_caps.h"

namespace platform {
namespace {

// Bracketed paste, on with the screen and given back with it on every way out.
constexpr std::string_view kPasteOn = "\x1b[?2004h";
constexpr std::string_view kPasteOff = "\x1b[?2004l";
// Press/release, drag and plain motion, in the SGR encoding.
constexpr std::string_view kMouseOn = "\x1b[?1000h\x1b[?1002h\x1b[?1003h\x1b[?1006h";
constexpr std::string_view kMouseOff = "\x1b[?1006l\x1b[?1003l\x1b[?1002l\x1b[?1000l";
// kitty keyboard protocol: disambiguate (1), event types (2), every key as an escape code
// (8, which also reports Alt pressed alone) and the text a key types (16).
constexpr std::string_view kKittyQuery = "\x1b[?u\x1b[c";
constexpr std::string_view kKittyPush = "\x1b[>27u";
constexpr std::string_view kKittyPop = "\x1b[<u";
constexpr double kConsoleAltPoll = 0.1;  // the Linux console reports Alt only when asked
constexpr int kConsoleShiftState = 6;
constexpr int kConsoleAltBit = 1 << 3;
constexpr int kKeyTailMillis = 30;  // the bytes of one key's escape sequence come together

// What a signal handler needs to give the terminal back. It has to be reachable without
// an object, so it is the one piece of global state of the backend; only async-signal-safe
// calls touch it from a handler.
struct TtyRestore {
  volatile sig_atomic_t active = 0;
  termios saved{};
  termios raw{};
  char leave[160] = {};
  std::size_t leaveLength = 0;
  char enter[160] = {};
  std::size_t enterLength = 0;
  int wakeRead = -1, wakeWrite = -1;  // self-pipe: resize and redraw requests
};
TtyRestore gTty;

// SIGTERM, SIGHUP and SIGINT ask the program to end its own way (platform/signals.h).
constexpr int kFatalSignals[] = {SIGQUIT, SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};

void WriteAll(int fd, const char* data, std::size_t length) {
  while (length > 0) {
    const ssize_t n = write(fd, data, length);
    if (n > 0) {
      data += n;
      length -= static_cast<std::size_t>(n);
    } else if (n < 0 && errno == EAGAIN) {
      pollfd p{fd, POLLOUT, 0};
      poll(&p, 1, 100);
    } else if (!(n < 0 && errno == EINTR)) {
      return;  // the terminal is gone
    }
  }
}

void RestoreTerminal() {
  if (!gTty.active) return;
  gTty.active = 0;
  WriteAll(STDOUT_FILENO, gTty.leave, gTty.leaveLength);
  tcsetattr(STDIN_FILENO, TCSAFLUSH, &gTty.saved);
}

void TakeTerminal() {
  tcsetattr(STDIN_FILENO, TCSAFLUSH, &gTty.raw);
  WriteAll(STDOUT_FILENO, gTty.enter, gTty.enterLength);
  gTty.active = 1;
}

void Wake(char why) {
  if (gTty.wakeWrite < 0) return;
  const int saved = errno;
  [[maybe_unused]] const ssize_t n = write(gTty.wakeWrite, &why, 1);
  errno = saved;
}

void OnFatalSignal(int sig) {
  RestoreTerminal();
  signal(sig, SIG_DFL);
  raise(sig);
}

void OnStop(int) {
  const int saved = errno;
  const bool wasActive = gTty.active;
  RestoreTerminal();
  signal(SIGTSTP, SIG_DFL);
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGTSTP);
  pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
  raise(SIGTSTP);
  // Continued: take the terminal back and repaint.
  signal(SIGTSTP, OnStop);
  if (wasActive) TakeTerminal();
  Wake('r');
  errno = saved;
}

void OnResize(int) {
  Wake('w');
}

void Install(int sig, void (*handler)(int)) {
  struct sigaction sa {};
  sa.sa_handler = handler;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = SA_RESTART;
  sigaction(sig, &sa, nullptr);
}

void CopySequence(char* to, std::size_t capacity, std::size_t& length, const std::string& from) {
  length = std::min(from.size(), capacity);
  std::memcpy(to, from.data(), length);
}

double Monotonic() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<double>(ts.tv_sec) + ts.tv_nsec / 1e9;
}

int PollMillis(double seconds) {
  if (seconds <= 0) return 0;
  return static_cast<int>(std::min(std::ceil(seconds * 1000.0), 3600.0 * 1000.0));
}

bool IsLinuxConsole() {
#if defined(__linux__)
  char state = kConsoleShiftState;
  return ioctl(STDIN_FILENO, TIOCLINUX, &state) == 0;
#else
  return false;
#endif
}

}  // namespace

TtyTerminal::TtyTerminal() {
  if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO))
    throw std::runtime_error("standard input and output must be a terminal");
  if (gTty.wakeRead >= 0) throw std::runtime_error("the terminal is already taken");
  if (tcgetattr(STDIN_FILENO, &gTty.saved) != 0)
    throw std::runtime_error(std::string("cannot read the terminal settings: ") + ErrnoText(errno));

  const TerminfoFacts facts = ReadTerminfo();
  if (!facts.cursorAddressing) {
    const char* term = std::getenv("TERM");
    throw std::runtime_error(std::string("the terminal \"") + (term ? term : "") +
                             "\" cannot move the cursor; run it in a terminal such as xterm");
  }
  TerminalCaps caps;
  caps.colour = facts.colours >= 8;
  caps.brightColours = facts.colours >= 16;
  caps.blink = facts.blink;
  caps.charset = ChooseCharset(LocaleIsUtf8(), facts.seq);
  caps.seq = facts.seq;
  const TerminalSequences& q = caps.seq;
  enterScreen_ = q.enterScreen + q.noWrap + q.hideCursor + std::string(kPasteOn);
  leaveScreen_ = std::string(kPasteOff) + q.acsOff + q.sgr0 + q.wrap + q.showCursor + q.leaveScreen;
  renderer_ = ScreenRenderer(caps);
  mouse_ = facts.mouse;
  linuxConsole_ = IsLinuxConsole();

  int fds[2];
  if (pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0)
    throw std::runtime_error(std::string("cannot make a pipe: ") + ErrnoText(errno));
  gTty.wakeRead = fds[0];
  gTty.wakeWrite = fds[1];
  epoll_ = epoll_create1(EPOLL_CLOEXEC);
  if (epoll_ < 0) throw std::runtime_error(std::string("cannot make an epoll set: ") + ErrnoText(errno));

  termios raw = gTty.saved;
  raw.c_iflag &= ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON);
  raw.c_oflag &= ~static_cast<tcflag_t>(OPOST);
  raw.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
  raw.c_cflag = (raw.c_cflag & ~static_cast<tcflag_t>(CSIZE | PARENB)) | CS8;
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  gTty.raw = raw;

  for (int sig : kFatalSignals) Install(sig, OnFatalSignal);
  Install(SIGTSTP, OnStop);
  Install(SIGWINCH, OnResize);
  SetEmergencyRestore(RestoreTerminal);
  static bool atExitSet = false;
  if (!atExitSet) {
    std::atexit(RestoreTerminal);
    atExitSet = true;
  }

  Enter();
  // The answer comes when it comes: the first frame does not wait for it (a terminal that
  // never answers would hold the start), and the keyboard protocol is taken up on arrival.
  if (!linuxConsole_) Send(std::string(kKittyQuery));
  UpdateSize();
}

TtyTerminal::~TtyTerminal() {
  Leave();
  for (int sig : kFatalSignals) signal(sig, SIG_DFL);
  signal(SIGTSTP, SIG_DFL);
  signal(SIGWINCH, SIG_DFL);
  SetEmergencyRestore(nullptr);
  close(epoll_);
  close(gTty.wakeRead);
  close(gTty.wakeWrite);
  gTty.wakeRead = gTty.wakeWrite = -1;
}

void TtyTerminal::Enter() {
  SetTakeoverSequences();
  TakeTerminal();
}

void TtyTerminal::Leave() {
  RestoreTerminal();
}

// What the terminal is given when it is taken (again after a shell or Ctrl-Z) and when it is
// given back, mouse and keyboard protocol included.
void TtyTerminal::SetTakeoverSequences() {
  std::string enter(enterScreen_);
  if (mouse_) enter += kMouseOn;
  if (kitty_) enter += kKittyPush;
  CopySequence(gTty.enter, sizeof gTty.enter, gTty.enterLength, enter);
  std::string leave;
  if (kitty_) leave += kKittyPop;
  if (mouse_) leave += kMouseOff;
  leave += leaveScreen_;
  CopySequence(gTty.leave, sizeof gTty.leave, gTty.leaveLength, leave);
}

// The terminal said it speaks the kitty keyboard protocol: keys come in it from now on.
void TtyTerminal::TakeKittyAnswer() {
  if (kitty_ || !decoder_.KittyAnswered()) return;
  kitty_ = true;
  SetTakeoverSequences();
  if (!suspended_) Send(std::string(kKittyPush));
}

void TtyTerminal::UpdateSize() {
  winsize ws{};
  if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &ws) == 0 && ws.ws_col > 0 && ws.ws_row > 0)
    renderer_.SetSize(ws.ws_col, ws.ws_row);
}

// Cursor moves from a terminfo table cover the classic screen only.
void TtyTerminal::Size(int& cols, int& rows) const {
  const bool any = renderer_.caps().seq.ansiCursor;
  cols = any ? renderer_.Cols() : std::min(renderer_.Cols(), kScreenCols);
  rows = any ? renderer_.Rows() : std::min(renderer_.Rows(), kScreenRows);
}

void TtyTerminal::Send(const std::string& bytes) {
  if (!bytes.empty()) WriteAll(STDOUT_FILENO, bytes.data(), bytes.size());
}

void TtyTerminal::Redraw() {
  if (!suspended_) Send(renderer_.Draw(video_, lastMouse_));
}

void TtyTerminal::Repaint() {
  renderer_.Invalidate();
  Redraw();
}

// The frame is kept only after it is sent, so that the copy does not delay the answer.
void TtyTerminal::Render(const VideoMemory& video, const MouseState& mouse) {
  if (!suspended_) Send(renderer_.Draw(video, mouse));
  video_ = video;
  lastMouse_ = mouse;
}

void TtyTerminal::ReadInput(double now, std::vector<InputEvent>& events) {
  char buf[4096];
  const ssize_t n = read(STDIN_FILENO, buf, sizeof buf);
  if (n > 0) {
    decoder_.Feed(std::string_view(buf, static_cast<std::size_t>(n)), now, events);
    TakeKittyAnswer();
  } else if (n == 0 || (errno != EINTR && errno != EAGAIN)) {
    HungUp();
  }
}

// A terminal in raw mode reads end-of-file or an error only once it has hung up.
void TtyTerminal::HungUp() {
  inputClosed_ = true;  // a dead descriptor is not polled again
  NoteHangUp();
}

void TtyTerminal::PollConsoleAlt(std::vector<InputEvent>& events) {
#if defined(__linux__)
  if (!linuxConsole_) return;
  char state = kConsoleShiftState;
  if (ioctl(STDIN_FILENO, TIOCLINUX, &state) != 0) return;
  const bool down = (state & kConsoleAltBit) != 0;
  if (down == consoleAlt_) return;
  consoleAlt_ = down;
  InputEvent e;
  e.kind = InputEvent::Kind::kAlt;
  e.alt = down;
  events.push_back(e);
#else
  (void)events;
#endif
}

// Keeps the descriptor of a slot in the wait's set, or takes it out.
void TtyTerminal::Watch(int slot, int fd, bool want) {
  const int target = want ? fd : -1;
  int& current = watched_[slot];
  if (current == target) return;
  if (current >= 0) epoll_ctl(epoll_, EPOLL_CTL_DEL, current, nullptr);
  current = -1;
  if (target < 0) return;
  epoll_event ev{};
  ev.events = EPOLLIN;
  ev.data.u32 = static_cast<std::uint32_t>(slot);
  if (epoll_ctl(epoll_, EPOLL_CTL_ADD, target, &ev) == 0) current = target;
}

void TtyTerminal::TakeFileChanges(std::vector<InputEvent>& events) {
  InputEvent e;
  e.kind = InputEvent::Kind::kFiles;
  e.files = changes_->Take();
  if (e.files != 0) events.push_back(e);
}

bool TtyTerminal::Wait(double maxSeconds, bool wantInput, std::vector<InputEvent>& events) {
  const std::size_t first = events.size();
  const double start = Monotonic();
  const double until = start + std::max(0.0, maxSeconds);
  for (;;) {
    if (TerminationSignal() != 0 && !TerminationBegun()) break;
    const double now = Monotonic();
    decoder_.Expire(now, events);
    PollConsoleAlt(events);
    if (wantInput && EndsWait(events, first)) break;
    if (now >= until) break;

    double wake = std::min(until, decoder_.Deadline());
    double nextBlink = 0;
    if (renderer_.NeedsBlinkTimer()) {
      nextBlink = (std::floor(now / kBlinkInterval) + 1) * kBlinkInterval;
      wake = std::min(wake, nextBlink);
    }
    if (linuxConsole_) wake = std::min(wake, now + kConsoleAltPoll);

    Watch(0, STDIN_FILENO, !inputClosed_);
    Watch(1, gTty.wakeRead, true);
    Watch(2, TerminationWakeFd(), !TerminationBegun());
    Watch(3, changes_ ? changes_->Descriptor() : -1, changes_ != nullptr);
    epoll_event ev[kWaitSlots];
    const int ready = epoll_wait(epoll_, ev, kWaitSlots, PollMillis(wake - now));
    if (ready < 0 && errno != EINTR) break;
    std::uint32_t revents[kWaitSlots] = {0, 0, 0, 0};
    for (int i = 0; i < ready; ++i) revents[ev[i].data.u32] |= ev[i].events;
    if (revents[1] & EPOLLIN) {
      char why[64];
      while (read(gTty.wakeRead, why, sizeof why) > 0) {
      }
      UpdateSize();
      renderer_.Invalidate();
      Redraw();
      InputEvent resized;
      resized.kind = InputEvent::Kind::kResize;
      events.push_back(resized);  // the program may lay its screen out again
    }
    if (revents[0] & (EPOLLIN | EPOLLHUP | EPOLLERR)) ReadInput(Monotonic(), events);
    if (revents[3] & EPOLLIN) TakeFileChanges(events);
    if (renderer_.NeedsBlinkTimer() && Monotonic() >= nextBlink) {
      blinkHidden_ = static_cast<long long>(std::floor(Monotonic() / kBlinkInterval)) % 2 == 1;
      renderer_.SetBlinkHidden(blinkHidden_);
      Redraw();
    }
  }
  return events.size() > first;
}

void TtyTerminal::Suspend() {
  if (suspended_) return;
  suspended_ = true;
  Leave();
}

void TtyTerminal::Say(std::string_view text) {
  std::string line = "\r\n";
  line.append(text).append("\r\n");
  WriteAll(STDOUT_FILENO, line.data(), line.size());
}

void TtyTerminal::SayOnClearedScreen(std::string_view text) {
  std::string out = renderer_.caps().seq.clear;
  out.append(text).append("\r\n");
  WriteAll(STDOUT_FILENO, out.data(), out.size());
}

// One key on the plain terminal: no echo, no line editing, Ctrl-C a key like any other.
// What was typed before the question is not its answer, and the rest of a key's sequence
// goes with it.
void TtyTerminal::AwaitKey() {
  if (inputClosed_) return;
  termios key = gTty.saved;
  key.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | ISIG | IEXTEN);
  key.c_iflag &= ~static_cast<tcflag_t>(IXON | ICRNL);
  key.c_cc[VMIN] = 1;
  key.c_cc[VTIME] = 0;
  tcsetattr(STDIN_FILENO, TCSAFLUSH, &key);
  pollfd p{STDIN_FILENO, POLLIN, 0};
  int ready;
  do ready = poll(&p, 1, -1);
  while (ready < 0 && errno == EINTR);
  char buf[256];
  ssize_t got = 0;
  while (ready > 0 && (got = read(STDIN_FILENO, buf, sizeof buf)) > 0) ready = poll(&p, 1, kKeyTailMillis);
  if (ready > 0 && (got == 0 || (got < 0 && errno != EINTR && errno != EAGAIN))) HungUp();
  tcsetattr(STDIN_FILENO, TCSANOW, &gTty.saved);
}

void TtyTerminal::Resume() {
  if (!suspended_) return;
  suspended_ = false;
  TakeTerminal();
  tcflush(STDIN_FILENO, TCIFLUSH);  // what was typed to the other program is not ours
  decoder_.Reset();
  UpdateSize();
  renderer_.Invalidate();
  Redraw();
}

}  // namespace platform
