// Text-screen primitives over the platform's video memory.
#include "common/screen.h"

#include <algorithm>
#include <array>
#include <cstdint>

namespace common {
namespace {

using platform::Cell;
using platform::VideoMemory;

// Cells off the screen are dropped silently, which lets DrawBox pass corners that lie outside.
void Put(VideoMemory& video, int row, int col, std::uint8_t ch, int attr) {
  if (!video.Inside(row, col)) return;
  Cell& cell = video.at(row, col);
  cell.ch = ch;
  if (attr != kKeepAttr) cell.attr = static_cast<std::uint8_t>(attr);
}

// A rectangle cut to the screen; empty when it lies wholly outside or is inverted.
struct Span {
  int row1, col1, row2, col2;
  bool Empty() const { return row1 > row2 || col1 > col2; }
};

// A rectangle wholly outside comes back inverted: columns 90 to 95 on an 80-column screen become
// 90 to 80, which Empty reports.
Span Clip(const VideoMemory& video, int row1, int col1, int row2, int col2) {
  return {std::max(row1, 1), std::max(col1, 1), std::min(row2, video.rows), std::min(col2, video.cols)};
}

// Visits the cells row by row, left to right. RestoreBox depends on this being the order in which
// SaveBox stores them.
template <typename F>
void ForEachCell(VideoMemory& video, int row1, int col1, int row2, int col2, F&& f) {
  const Span s = Clip(video, row1, col1, row2, col2);
  if (s.Empty()) return;
  for (int r = s.row1; r <= s.row2; ++r)
    for (int c = s.col1; c <= s.col2; ++c) f(video.at(r, c));
}

// Corners top-left, top-right, bottom-left, bottom-right, then horizontal and vertical line.
struct BoxChars {
  std::uint8_t tl, tr, bl, br, across, down;
};

// Ordered by the kBox style constants, 1 to 4, so a style's entry is at style - 1.
constexpr std::array<BoxChars, 4> kBoxStyles = {{
    {0xDA, 0xBF, 0xC0, 0xD9, 0xC4, 0xB3},  // single
    {0xC9, 0xBB, 0xC8, 0xBC, 0xCD, 0xBA},  // double
    {0xD5, 0xB8, 0xD4, 0xBE, 0xCD, 0xB3},  // double across, single down
    {0xD6, 0xB7, 0xD3, 0xBD, 0xC4, 0xBA},  // single across, double down
}};

BoxChars StyleChars(int style) {
  if (style >= kBoxSingle && style <= kBoxDoubleDown) return kBoxStyles[style - 1];
  // Any other style is cut to its low byte and used for all six parts: 42 draws the frame in
  // asterisks.
  const auto ch = static_cast<std::uint8_t>(style);
  return {ch, ch, ch, ch, ch, ch};
}

}  // namespace

void FastPrint(platform::Platform& pf, std::string_view text, int row, int col, int attr) {
  if (row < 1 || row > pf.video.rows) return;
  // Only the part of the text that falls on the row is walked.
  const long first = std::max(1L, static_cast<long>(col));
  // One past the last column to write. Ten characters at column -2 give first 1 and end 8, so the
  // first three are skipped and the other seven land in columns 1 to 7.
  const long end =
      std::min(static_cast<long>(col) + static_cast<long>(text.size()), static_cast<long>(pf.video.cols) + 1);
  if (first >= end) return;
  // The cells of a row lie side by side, so one pointer can step along them; the limits above keep
  // it on this row.
  Cell* cell = &pf.video.at(row, static_cast<int>(first));
  const char* from = text.data() + (first - col);
  const char* to = from + (end - first);
  if (attr == kKeepAttr) {
    for (; from != to; ++from, ++cell) cell->ch = static_cast<std::uint8_t>(*from);
    return;
  }
  const auto a = static_cast<std::uint8_t>(attr);
  for (; from != to; ++from, ++cell) *cell = {static_cast<std::uint8_t>(*from), a};
}

void DrawBox(platform::Platform& pf, int row1, int col1, int row2, int col2, int style, int attr) {
  if (row1 > row2 || col1 > col2) return;
  const BoxChars b = StyleChars(style);
  VideoMemory& v = pf.video;
  // Only the part of each line that can be on the screen is walked.
  const int cFrom = std::clamp(col1, 0, v.cols) + 1, cTo = std::min(col2, v.cols + 1);
  // Runs strictly between the corners. On 80 columns, a box from column 5 to 200 walks columns 6
  // to 80.
  for (int c = cFrom; c < cTo; ++c) {
    Put(v, row1, c, b.across, attr);
    Put(v, row2, c, b.across, attr);
  }
  const int rFrom = std::clamp(row1, 0, v.rows) + 1, rTo = std::min(row2, v.rows + 1);
  for (int r = rFrom; r < rTo; ++r) {
    Put(v, r, col1, b.down, attr);
    Put(v, r, col2, b.down, attr);
  }
  // Corners are written last, the bottom ones after the top ones, so a box one row high ends up
  // showing the bottom corners.
  Put(v, row1, col1, b.tl, attr);
  Put(v, row1, col2, b.tr, attr);
  Put(v, row2, col1, b.bl, attr);
  Put(v, row2, col2, b.br, attr);
}

// With kKeepAttr the characters are blanked and the colours stay.
void ClearBox(platform::Platform& pf, int row1, int col1, int row2, int col2, int attr) {
  ForEachCell(pf.video, row1, col1, row2, col2, [attr](Cell& cell) {
    cell.ch = ' ';
    if (attr != kKeepAttr) cell.attr = static_cast<std::uint8_t>(attr);
  });
}

void PaintBox(platform::Platform& pf, int row1, int col1, int row2, int col2, int attr) {
  // Without this test, kKeepAttr would be stored as a real attribute.
  if (attr == kKeepAttr) return;
  ForEachCell(pf.video, row1, col1, row2, col2,
              [attr](Cell& cell) { cell.attr = static_cast<std::uint8_t>(attr); });
}

void SaveBox(platform::Platform& pf, int row1, int col1, int row2, int col2, ScreenBuffer& buffer) {
  // Emptied before any early return, so a rectangle that is inverted or off the screen leaves no
  // old cells for RestoreBox to draw.
  buffer.clear();
  if (row1 > row2 || col1 > col2) return;
  // Bounded by the screen so that absurd coordinates cannot ask for a huge buffer.
  const Span s = Clip(pf.video, row1, col1, row2, col2);
  if (s.Empty()) return;
  for (int r = s.row1; r <= s.row2; ++r)
    for (int c = s.col1; c <= s.col2; ++c) buffer.push_back(pf.video.at(r, c));
}

// The buffer holds no coordinates; cells are matched by order alone. Pass the rectangle given to
// SaveBox, or the contents come back shifted.
void RestoreBox(platform::Platform& pf, int row1, int col1, int row2, int col2, const ScreenBuffer& buffer) {
  std::size_t i = 0;
  ForEachCell(pf.video, row1, col1, row2, col2, [&](Cell& cell) {
    if (i < buffer.size()) cell = buffer[i++];
  });
}

std::string ReadScreen(const platform::Platform& pf, int row, int col, int length) {
  std::string out;
  // Limits the result to one row's worth; a zero or negative length gives an empty string.
  length = std::min(length, pf.video.cols);
  for (int i = 0; i < length; ++i) {
    const long c = col + static_cast<long>(i);
    // The column is checked on its own, so Inside is asked about column 1 just to test the row.
    const bool inside = c >= 1 && c <= pf.video.cols && pf.video.Inside(row, 1);
    out += inside ? static_cast<char>(pf.video.at(row, static_cast<int>(c)).ch) : ' ';
  }
  return out;
}

void ClearScreen(platform::Platform& pf, int attr) {
  ClearBox(pf, 1, 1, pf.video.rows, pf.video.cols, attr);
  Locate(pf, 1, 1);
}

// Out-of-range positions move to the nearest edge, which keeps the cursor on a real cell for
// PrintLine.
void Locate(platform::Platform& pf, int row, int col) {
  pf.video.cursorRow = std::clamp(row, 1, pf.video.rows);
  pf.video.cursorCol = std::clamp(col, 1, pf.video.cols);
}

void ShowCursor(platform::Platform& pf, bool visible) {
  pf.video.cursorVisible = visible;
}

// Text past the right edge is cut, not wrapped, and the cursor then goes to the start of the next
// row.
void PrintLine(platform::Platform& pf, std::string_view text, int attr) {
  VideoMemory& v = pf.video;
  FastPrint(pf, text, v.cursorRow, v.cursorCol, attr);
  v.cursorCol = 1;
  if (v.cursorRow < v.rows) {
    ++v.cursorRow;
    return;
  }
  // On the last row the screen scrolls instead: every row moves up by one, the top one is lost,
  // and the cursor stays on the last row. Copying forward works although the ranges overlap,
  // because the destination starts before the source.
  std::copy(v.cells.begin() + v.cols, v.cells.end(), v.cells.begin());
  // The new row gets attribute 7, whatever attr the text was printed in.
  ClearBox(pf, v.rows, 1, v.rows, v.cols, 7);
}

int VideoType(platform::Platform& pf) {
  return pf.terminal().HasColour() ? kColourAdapter : kMonoAdapter;
}

// Of these three codes, VideoType itself returns only 3.
bool IsColourAdapter(int videoType) {
  return videoType == 3 || videoType == 5 || videoType == 7;
}

}  // namespace common
