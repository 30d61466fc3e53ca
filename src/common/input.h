// Keyboard and mouse primitives: the BIOS keyboard buffer, the shift state and the mouse
// driver as the programs see them. Every wait blocks on input with a time limit, so no
// loop built on them spins. The mouse calls do nothing while no mouse is present.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/platform.h"

namespace common {

// Shift-state bits as the BIOS reports them with PeekKey.
inline constexpr int kShiftAlt = 0x08;
inline constexpr int kShiftNumLock = 0x20;

// The next key, left in the buffer: ascii 0 for an extended key, all 0 when none is waiting.
// Input that has arrived is taken first (without waiting), so a polling loop sees new keys.
bool PeekKey(platform::Platform& pf, int& shift, int& scan, int& ascii);
// True while Alt is held (as far as the terminal lets us know).
bool AltDown(const platform::Platform& pf);
// Replaces the keyboard buffer with the keys of text, at most 15: a NUL followed by a byte c
// is the extended key with scan code c; any other byte is that character, with the scan code
// of its key on a US keyboard where it has one.
void StuffKeys(platform::Platform& pf, std::string_view text);
// The text StuffKeys takes for one extended key.
std::string ExtendedKeyText(std::uint8_t scanCode);
// The scan code of a character's key on a US keyboard, 0 when it has none.
std::uint8_t ScanOfChar(std::uint8_t ch);

// Waits until a key is in the buffer or maxSeconds have passed (a negative limit waits for
// ever); returns true when a key is waiting. The key stays in the buffer. A reader that
// waits for keys only takes the clicks made meanwhile as well (and drops them), so that
// they do not act later on whatever is on the screen then; pasted text is dropped too.
bool WaitKey(platform::Platform& pf, double maxSeconds);
// Waits for a key and takes it from the buffer.
platform::Key ReadKey(platform::Platform& pf);
// The same for a reader that takes pasted text: a pasted character comes as a key with
// `pasted` set, to be taken as a plain character.
platform::Key ReadKeyOrPaste(platform::Platform& pf);
// A key as one number: the character's code, or minus the scan code of an extended key.
int KeyCode(platform::Key key);

void NumLockOn(platform::Platform& pf);
void NumLockOff(platform::Platform& pf);

// Looks for a mouse and resets it: pointer hidden, limits the whole screen, the default
// pointer shape. True when one answers.
bool MouseReset(platform::Platform& pf);
// Column, row and the buttons held now (1 left, 2 right, 4 middle). Without a mouse: (1, 1)
// and no buttons.
platform::MouseReading MouseStatus(platform::Platform& pf);
// Takes the oldest button press no reader has taken yet, however short it was: each press
// is seen by one reader, once. False when there is none (or no mouse).
bool TakeClick(platform::Platform& pf, platform::MousePress& press);
// Drops the presses no reader has taken.
void DropClicks(platform::Platform& pf);
// The driver's counter: each hide needs one show before the pointer appears again.
void MouseShow(platform::Platform& pf);
void MouseHide(platform::Platform& pf);
// Keeps the pointer inside the rectangle (cut to the screen).
void MouseLimits(platform::Platform& pf, int row1, int col1, int row2, int col2);
// The text pointer: the cell under it becomes (cell & screenMask) ^ cursorMask, with the
// attribute in the high byte and the character in the low byte.
void MouseShape(platform::Platform& pf, std::uint16_t screenMask, std::uint16_t cursorMask);

}  // namespace common
