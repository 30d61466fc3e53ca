// The screen library reader. A library file holds ready-made screens (frames, labels, help
// pages) under upper-case names; SlbShow copies one into video memory and the program then
// writes its live values over it. A library is outside input: every count in it is checked
// against the record and the screen, and a screen that does not decode draws nothing.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/platform.h"

namespace common {

// Results of SlbOpen, SlbShow and SlbClose.
inline constexpr int kSlbOk = 0;
inline constexpr int kSlbNoLibrary = -1;  // not open; or SlbOpen: missing, short or not a library
inline constexpr int kSlbNotFound = -3;   // empty or unknown name, bad marker, failed look-up
inline constexpr int kSlbShortData = -4;  // fewer screen-data bytes than the record says
inline constexpr int kSlbBadScreen = -5;  // data that does not decode, or a screen that does not fit
inline constexpr int kSlbUnusable = -7;   // record flag not 0
inline constexpr int kSlbDosError = 256;  // + the DOS error code

// File layout.
inline constexpr std::string_view kSlbSignature = "MV Screen Library";
inline constexpr std::uint8_t kSlbSignatureEnd = 0x1A;
inline constexpr std::size_t kSlbHeaderSize = 22;
inline constexpr std::array<std::uint8_t, 2> kSlbEntryMarker = {0xBB, 0x55};
inline constexpr std::array<std::uint8_t, 2> kSlbRecordMarker = {0xAA, 0x55};
inline constexpr std::size_t kSlbRecordHeadSize = 7;  // L, spare, marker, flag
inline constexpr std::size_t kSlbMaxData = 8000;
inline constexpr std::size_t kSlbPaletteSize = 20;
inline constexpr std::size_t kSlbScreenHeadSize = 5;  // row, column, width, height, palette flag

// Stream methods.
inline constexpr std::uint8_t kSlbRaw = 0;
inline constexpr std::uint8_t kSlbRunHigh = 1;  // bytes from 80h on are (value + 80h, count)
inline constexpr std::uint8_t kSlbEscape = 2;   // escape, count, value

// The open library; one per program, kept by its owner.
struct ScreenLibrary {
  bool open = false;
  int handle = 0;
  std::uint32_t directoryOffset = 0;
};

// A library file's bytes as last read, and the stamp of the file they were read from.
struct SlbCopy {
  std::string file;
  platform::FileStamp stamp;
  std::vector<std::uint8_t> bytes;
};

// A decoded screen: its stored place and size and its cells row by row.
struct SlbScreen {
  int row = 0, col = 0, width = 0, height = 0;
  std::vector<platform::Cell> cells;
};

// Reads up to out.size() bytes at offset; returns 0 or a DOS error code, got the count read.
using SlbReader = std::function<int(std::uint64_t offset, std::span<std::uint8_t> out, std::size_t& got)>;

int SlbOpen(platform::Platform& pf, ScreenLibrary& lib, std::string_view fileName);
// row or col 0 takes the screen's stored place.
int SlbShow(platform::Platform& pf, ScreenLibrary& lib, int row, int col, std::string_view name);
int SlbClose(platform::Platform& pf, ScreenLibrary& lib);
// SlbOpen, SlbShow and SlbClose in one, from a copy of the file kept in memory: showing a
// screen costs one stat while the file stays as it was read. SlbOpen's results when the
// file cannot be read, else SlbShow's.
int SlbShowFile(platform::Platform& pf, SlbCopy& copy, std::string_view fileName, int row, int col,
                std::string_view name);
// The same look-up without drawing: the screen decoded into out.
int SlbLoadFile(platform::Platform& pf, SlbCopy& copy, std::string_view fileName, std::string_view name,
                SlbScreen& out);

// The pieces of SlbShow, for tools and tests that hold a library in memory.
// True when header is a library header; sets the directory offset.
bool SlbCheckHeader(std::span<const std::uint8_t> header, std::uint32_t& directoryOffset);
// Finds and decodes a screen; the result codes of SlbShow (never kSlbNoLibrary).
int SlbLoad(const SlbReader& read, std::uint32_t directoryOffset, std::string_view name, SlbScreen& out);
// Decodes screen data (everything after the record flag); kSlbOk or kSlbBadScreen.
int SlbDecode(std::span<const std::uint8_t> data, SlbScreen& out);
// Draws a decoded screen at (row, col), 0 taking its stored place; kSlbBadScreen (and
// nothing drawn) when it would not fit the display.
int SlbDraw(platform::VideoMemory& video, const SlbScreen& screen, int row, int col);
// A whole library in memory: header check and SlbLoad. kSlbNoLibrary for a bad header.
int SlbLoadFromBytes(std::span<const std::uint8_t> file, std::string_view name, SlbScreen& out);

}  // namespace common
