// The 80x25 text screen as video memory: a character byte (CP437) and an attribute byte per
// cell. Everything above the platform layer draws here; only the terminal backend reads it.
#pragma once

#include <array>
#include <cstdint>

namespace platform {

inline constexpr int kScreenRows = 25;
inline constexpr int kScreenCols = 80;

struct Cell {
  std::uint8_t ch = ' ';
  std::uint8_t attr = 7;
  bool operator==(const Cell&) const = default;
};
static_assert(sizeof(Cell) == 2, "cells compare as bytes");

struct VideoMemory {
  std::array<Cell, kScreenRows * kScreenCols> cells{};
  int cursorRow = 1;  // hardware cursor, 1-based
  int cursorCol = 1;
  bool cursorVisible = false;

  static constexpr bool Inside(int row, int col) {
    return row >= 1 && row <= kScreenRows && col >= 1 && col <= kScreenCols;
  }
  // 1-based; callers check Inside() first.
  Cell& at(int row, int col) { return cells[(row - 1) * kScreenCols + (col - 1)]; }
  const Cell& at(int row, int col) const { return cells[(row - 1) * kScreenCols + (col - 1)]; }
};

}  // namespace platform
