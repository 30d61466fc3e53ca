// Text-screen primitives: everything above the platform draws through these. They write the
// platform's video memory only, never outside the 80x25 screen: whatever falls off an edge
// is clipped. Rows and columns are 1-based; texts are CP437 bytes.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/platform.h"

namespace common {

// An attribute that keeps the attributes already on the screen and writes characters only.
inline constexpr int kKeepAttr = 255;

// Display adapter codes of VideoType; 3, 5 and 7 are the colour adapters.
inline constexpr int kMonoAdapter = 1;
inline constexpr int kColourAdapter = 3;

// Frame styles of DrawBox; any other value draws the frame in that character.
inline constexpr int kBoxSingle = 1;
inline constexpr int kBoxDouble = 2;
inline constexpr int kBoxDoubleAcross = 3;  // double horizontal lines, single vertical
inline constexpr int kBoxDoubleDown = 4;    // single horizontal lines, double vertical

// Cells of a rectangle, row by row, as SaveBox copies them.
using ScreenBuffer = std::vector<platform::Cell>;

// Writes text from (row, col) to the right: no wrap, the cursor stays where it is.
void FastPrint(platform::Platform& pf, std::string_view text, int row, int col, int attr);
// The frame of the rectangle only; the inside is left alone.
void DrawBox(platform::Platform& pf, int row1, int col1, int row2, int col2, int style, int attr);
// Fills the rectangle with blanks in attr.
void ClearBox(platform::Platform& pf, int row1, int col1, int row2, int col2, int attr);
// Sets the attributes of the rectangle, keeping its characters.
void PaintBox(platform::Platform& pf, int row1, int col1, int row2, int col2, int attr);
// Copies the part of the rectangle that is on the screen into buffer, row by row...
void SaveBox(platform::Platform& pf, int row1, int col1, int row2, int col2, ScreenBuffer& buffer);
// ... and back. A buffer shorter than the rectangle restores what it holds.
void RestoreBox(platform::Platform& pf, int row1, int col1, int row2, int col2, const ScreenBuffer& buffer);
// The characters of length cells (at most one row's worth) from (row, col); cells off the
// screen read as blanks.
std::string ReadScreen(const platform::Platform& pf, int row, int col, int length);
// kColourAdapter when the terminal shows colours, else kMonoAdapter.
int VideoType(platform::Platform& pf);
// True for the adapter codes the colour roles treat as colour.
bool IsColourAdapter(int videoType);

}  // namespace common
