// The text screen as video memory: a character byte (CP437) and an attribute byte per cell.
// Everything above the platform layer draws here; only the terminal backend reads it. It is
// the classic 80x25 screen unless the console lays itself out over a larger terminal.
#pragma once

#include <cstdint>
#include <vector>

namespace platform {

// The classic screen, and the least a terminal must show.
inline constexpr int kScreenRows = 25;
inline constexpr int kScreenCols = 80;
// The largest screen laid out; a terminal beyond it shows it in its top-left corner.
inline constexpr int kMaxScreenRows = 200;
inline constexpr int kMaxScreenCols = 400;

struct Cell {
  std::uint8_t ch = ' ';
  std::uint8_t attr = 7;
  bool operator==(const Cell&) const = default;
};
static_assert(sizeof(Cell) == 2, "cells compare as bytes");

struct VideoMemory {
  int rows = kScreenRows, cols = kScreenCols;
  std::vector<Cell> cells = std::vector<Cell>(static_cast<std::size_t>(kScreenRows * kScreenCols));
  int cursorRow = 1;  // hardware cursor, 1-based
  int cursorCol = 1;
  bool cursorVisible = false;

  bool Inside(int row, int col) const { return row >= 1 && row <= rows && col >= 1 && col <= cols; }
  // 1-based; callers check Inside() first.
  Cell& at(int row, int col) { return cells[Index(row, col)]; }
  const Cell& at(int row, int col) const { return cells[Index(row, col)]; }
  std::size_t Index(int row, int col) const { return static_cast<std::size_t>(row - 1) * cols + (col - 1); }
  // Another size, every cell blank; a size outside the limits is brought inside them.
  void Resize(int newCols, int newRows);
};

}  // namespace platform
