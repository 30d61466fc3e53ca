// Keyboard and mouse primitives over the platform's key buffer and mouse state.
#include "common/input.h"

#include <algorithm>
#include <array>
#include <vector>

namespace common {
namespace {

// Scan codes of the US keyboard's character keys, by unshifted and shifted character.
struct ScanRow {
  std::uint8_t scan;
  char plain, shifted;
};

constexpr std::array<ScanRow, 48> kScanTable = {{
    {2, '1', '!'},   {3, '2', '@'},  {4, '3', '#'},  {5, '4', '$'},  {6, '5', '%'},   {7, '6', '^'},
    {8, '7', '&'},   {9, '8', '*'},  {10, '9', '('}, {11, '0', ')'}, {12, '-', '_'},  {13, '=', '+'},
    {16, 'q', 'Q'},  {17, 'w', 'W'}, {18, 'e', 'E'}, {19, 'r', 'R'}, {20, 't', 'T'},  {21, 'y', 'Y'},
    {22, 'u', 'U'},  {23, 'i', 'I'}, {24, 'o', 'O'}, {25, 'p', 'P'}, {26, '[', '{'},  {27, ']', '}'},
    {30, 'a', 'A'},  {31, 's', 'S'}, {32, 'd', 'D'}, {33, 'f', 'F'}, {34, 'g', 'G'},  {35, 'h', 'H'},
    {36, 'j', 'J'},  {37, 'k', 'K'}, {38, 'l', 'L'}, {39, ';', ':'}, {40, '\'', '"'}, {41, '`', '~'},
    {43, '\\', '|'}, {44, 'z', 'Z'}, {45, 'x', 'X'}, {46, 'c', 'C'}, {47, 'v', 'V'},  {48, 'b', 'B'},
    {49, 'n', 'N'},  {50, 'm', 'M'}, {51, ',', '<'}, {52, '.', '>'}, {53, '/', '?'},  {57, ' ', ' '},
}};

struct ControlScan {
  std::uint8_t ch, scan;
};

constexpr std::array<ControlScan, 4> kControlScans = {{
    {13, platform::scan::kEnter},
    {27, platform::scan::kEscape},
    {8, platform::scan::kBackspace},
    {9, platform::scan::kTab},
}};

double Elapsed(double since, double now) {
  const double d = now - since;
  // From 86390 to 5 the difference is -86385, and adding a day gives 15 seconds. Only one midnight
  // can be allowed for, so spans of a day or more are not measured.
  return d < 0 ? d + platform::kSecondsPerDay : d;  // the clock wrapped at midnight
}

// Longest single wait of an unlimited WaitKey; the loop simply waits again.
constexpr double kLongWait = 3600;

}  // namespace

std::uint8_t ScanOfChar(std::uint8_t ch) {
  for (const ControlScan& c : kControlScans)
    if (c.ch == ch) return c.scan;
  for (const ScanRow& r : kScanTable)
    if (static_cast<std::uint8_t>(r.plain) == ch || static_cast<std::uint8_t>(r.shifted) == ch) return r.scan;
  // A character in neither table, such as an accented letter, has no scan code here.
  return 0;
}

bool PeekKey(platform::Platform& pf, int& shift, int& scan, int& ascii) {
  // A poll without waiting lets input that has just arrived be seen; it is skipped when a key is
  // already there.
  if (pf.keys.Empty()) pf.WaitInput(0);
  // The shift state is filled in even when no key waits, so a caller can see Alt held down alone.
  shift = (pf.keyboard.altDown ? kShiftAlt : 0) | (pf.keyboard.numLock ? kShiftNumLock : 0);
  platform::Key key;
  if (!pf.keys.Peek(key)) {
    scan = ascii = 0;
    return false;
  }
  scan = key.scan;
  ascii = key.ascii;
  return true;
}

bool AltDown(const platform::Platform& pf) {
  return pf.keyboard.altDown;
}

void StuffKeys(platform::Platform& pf, std::string_view text) {
  std::vector<platform::Key> keys;
  for (std::size_t i = 0; i < text.size() && keys.size() < platform::KeyBuffer::kCapacity; ++i) {
    const auto ch = static_cast<std::uint8_t>(text[i]);
    if (ch == 0) {
      if (i + 1 >= text.size()) break;  // a NUL with no scan code after it
      // A NUL marks an extended key and the byte after it is the scan code, the form
      // ExtendedKeyText builds: NUL and 59 become the key {0, 59}, which is F1.
      keys.push_back({0, static_cast<std::uint8_t>(text[++i])});
    } else {
      keys.push_back({ch, ScanOfChar(ch)});
    }
  }
  // The new keys take the place of those still waiting, and text beyond the buffer's capacity has
  // been left out.
  pf.keys.Replace(keys);
}

std::string ExtendedKeyText(std::uint8_t scanCode) {
  return std::string(1, '\0') + static_cast<char>(scanCode);
}

namespace {

bool KeyWaiting(platform::Platform& pf, bool withPaste) {
  return withPaste ? pf.keys.HasAny() : !pf.keys.Empty();
}

// Waits until a key is there or the time is up, without taking the key. A negative maxSeconds
// means no limit. Mouse presses are thrown away before, during and after the wait, so that none
// made meanwhile is left for a later TakeClick.
bool WaitFor(platform::Platform& pf, double maxSeconds, bool withPaste) {
  const double start = pf.clock().SecondsSinceMidnight();
  DropClicks(pf);
  while (!KeyWaiting(pf, withPaste)) {
    double left = kLongWait;
    if (maxSeconds >= 0) {
      // WaitInput can return without a key, for a mouse press for instance, so the remaining time
      // is worked out anew each round: 2 seconds into a limit of 5 leaves 3.
      left = maxSeconds - Elapsed(start, pf.clock().SecondsSinceMidnight());
      if (left <= 0) {
        pf.WaitInput(0);  // what has arrived still counts
        // The buffer is checked once more after the loop, so a key that came in with the last poll
        // still gives true.
        break;
      }
    }
    pf.WaitInput(std::min(left, kLongWait));
    DropClicks(pf);
  }
  DropClicks(pf);
  return KeyWaiting(pf, withPaste);
}

}  // namespace

bool WaitKey(platform::Platform& pf, double maxSeconds) {
  return WaitFor(pf, maxSeconds, false);
}

// Takes the key out of the buffer, unlike WaitKey, and returns only once it has one. If a key is
// already waiting, WaitFor is not called and pending mouse presses stay.
platform::Key ReadKey(platform::Platform& pf) {
  platform::Key key;
  while (!pf.keys.Get(key)) WaitFor(pf, -1, false);
  return key;
}

platform::Key ReadKeyOrPaste(platform::Platform& pf) {
  platform::Key key;
  while (!pf.keys.GetWithPaste(key)) WaitFor(pf, -1, true);
  return key;
}

int KeyCode(platform::Key key) {
  // One number holds both kinds of key: Enter gives 13, while F1, with no character and scan code
  // 59, gives -59.
  return key.ascii != 0 ? key.ascii : -static_cast<int>(key.scan);
}

void NumLockOn(platform::Platform& pf) {
  pf.keyboard.numLock = true;
}
void NumLockOff(platform::Platform& pf) {
  pf.keyboard.numLock = false;
}

bool MouseReset(platform::Platform& pf) {
  platform::MouseState& m = pf.mouse;
  // The other mouse calls, DropClicks aside, do nothing or return an empty result while this flag
  // is false.
  m.present = pf.terminal().HasMouse();
  if (!m.present) return false;
  // The default values come from a fresh MouseState, so they are kept in one place. The pointer's
  // row and column are not reset.
  const platform::MouseState defaults;
  m.buttons = 0;
  m.presses.clear();
  m.hideCount = defaults.hideCount;
  m.minCol = defaults.minCol;
  m.maxCol = defaults.maxCol;
  m.minRow = defaults.minRow;
  m.maxRow = defaults.maxRow;
  m.screenMask = defaults.screenMask;
  m.cursorMask = defaults.cursorMask;
  return true;
}

platform::MouseReading MouseStatus(platform::Platform& pf) {
  if (!pf.mouse.present) return {};
  return pf.ReadMouse();
}

bool TakeClick(platform::Platform& pf, platform::MousePress& press) {
  return pf.mouse.present && pf.TakePress(press);
}

void DropClicks(platform::Platform& pf) {
  pf.mouse.presses.clear();
}

void MouseShow(platform::Platform& pf) {
  // Hides nest: after two calls of MouseHide it takes two of MouseShow to undo them. The count
  // stops at 0, so a surplus show does not cancel a later hide.
  if (pf.mouse.present && pf.mouse.hideCount > 0) --pf.mouse.hideCount;
}

void MouseHide(platform::Platform& pf) {
  if (pf.mouse.present) ++pf.mouse.hideCount;
}

void MouseLimits(platform::Platform& pf, int row1, int col1, int row2, int col2) {
  platform::MouseState& m = pf.mouse;
  if (!m.present) return;
  m.minRow = std::clamp(std::min(row1, row2), 1, pf.video.rows);
  m.maxRow = std::clamp(std::max(row1, row2), 1, pf.video.rows);
  m.minCol = std::clamp(std::min(col1, col2), 1, pf.video.cols);
  m.maxCol = std::clamp(std::max(col1, col2), 1, pf.video.cols);
  m.row = std::clamp(m.row, m.minRow, m.maxRow);
  m.col = std::clamp(m.col, m.minCol, m.maxCol);
}

void MouseShape(platform::Platform& pf, std::uint16_t screenMask, std::uint16_t cursorMask) {
  if (!pf.mouse.present) return;
  pf.mouse.screenMask = screenMask;
  pf.mouse.cursorMask = cursorMask;
}

}  // namespace common
