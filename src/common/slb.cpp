// The screen library reader: header, directory walk, record head, the three stream methods
// and the palette. Every count read from the file is checked before it is used.
#include "common/slb.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace common {
namespace {

constexpr std::size_t kEntryHeadSize = 3;  // marker, name length
constexpr std::size_t kEntryOffsetSize = 4;
// Libraries past this size are read through the window instead of kept.
constexpr std::int64_t kMaxCopyBytes = 1 << 20;

bool Missing(int err) {
  namespace de = platform::doserr;
  return err == de::kFileNotFound || err == de::kPathNotFound || err == de::kNotFound ||
         err == de::kPathMissing;
}

std::uint16_t Le16(const std::uint8_t* p) {
  return static_cast<std::uint16_t>(p[0] | p[1] << 8);
}
std::uint32_t Le32(const std::uint8_t* p) {
  return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
         static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

// Reads exactly out.size() bytes; false on an error or a short read.
bool ReadExact(const SlbReader& read, std::uint64_t offset, std::span<std::uint8_t> out) {
  std::size_t got = 0;
  return read(offset, out, got) == 0 && got == out.size();
}

// A forward-only view of bytes that refuses to run past its end.
struct ByteCursor {
  std::span<const std::uint8_t> bytes;
  std::size_t pos = 0;

  std::size_t left() const { return bytes.size() - pos; }
  bool Byte(std::uint8_t& v) {
    if (left() < 1) return false;
    v = bytes[pos++];
    return true;
  }
  bool Word(std::uint16_t& v) {
    if (left() < 2) return false;
    v = Le16(&bytes[pos]);
    pos += 2;
    return true;
  }
  bool Take(std::size_t n, std::span<const std::uint8_t>& out) {
    if (left() < n) return false;
    out = bytes.subspan(pos, n);
    pos += n;
    return true;
  }
};

// The bytes of one stream, at most the cells of a screen; refuses to pass want.
struct StreamOut {
  std::array<std::uint8_t, platform::kScreenRows * platform::kScreenCols> bytes;
  std::size_t want = 0, size = 0;

  bool Repeat(std::uint8_t value, std::size_t count) {
    if (size + count > want) return false;
    std::memset(bytes.data() + size, value, count);
    size += count;
    return true;
  }
  bool Literal(std::uint8_t value) {
    if (size >= want) return false;
    bytes[size++] = value;
    return true;
  }
};

bool DecodeRunHigh(std::span<const std::uint8_t> body, StreamOut& out) {
  ByteCursor in{body};
  std::uint8_t b = 0, count = 0;
  while (in.Byte(b)) {
    if (b < 0x80) {
      if (!out.Literal(b)) return false;
    } else if (!in.Byte(count) || !out.Repeat(static_cast<std::uint8_t>(b - 0x80), count)) {
      return false;
    }
  }
  return true;
}

bool DecodeEscape(std::span<const std::uint8_t> body, StreamOut& out) {
  ByteCursor in{body};
  std::uint16_t code = 0;
  if (!in.Word(code)) return false;
  // A code with a high byte is a two-byte escape, in the order the word is stored.
  const std::uint8_t lo = code & 0xFF, hi = code >> 8;
  const std::size_t escLength = hi == 0 ? 1 : 2;
  while (in.left() > 0) {
    const bool isEscape =
        in.bytes[in.pos] == lo && (escLength == 1 || (in.left() >= 2 && in.bytes[in.pos + 1] == hi));
    if (!isEscape) {
      if (!out.Literal(in.bytes[in.pos++])) return false;
      continue;
    }
    in.pos += escLength;
    std::uint8_t count = 0, value = 0;
    if (!in.Byte(count) || !in.Byte(value) || !out.Repeat(value, count)) return false;
  }
  return true;
}

// One stream: method byte, 16-bit count, body. Decodes to exactly want bytes or fails.
bool DecodeStream(ByteCursor& in, std::size_t want, StreamOut& out) {
  std::uint8_t method = 0;
  std::uint16_t count = 0;
  std::span<const std::uint8_t> body;
  if (!in.Byte(method) || !in.Word(count) || !in.Take(count, body)) return false;
  out.want = want;
  out.size = 0;
  bool ok = false;
  if (method == kSlbRaw) {
    ok = body.size() == want;
    if (ok) std::memcpy(out.bytes.data(), body.data(), want), out.size = want;
  } else if (method == kSlbRunHigh) {
    ok = DecodeRunHigh(body, out);
  } else {
    ok = DecodeEscape(body, out);
  }
  return ok && out.size == want;
}

std::string UpperName(std::string_view name) {
  std::string up(name);
  for (auto& c : up) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return up;
}

// Walks the directory from its offset to the end of the file; the record offset of the
// first entry whose name is name, or kSlbNotFound.
int FindEntry(const SlbReader& read, std::uint32_t directoryOffset, std::string_view name,
              std::uint32_t& recordOffset) {
  std::uint64_t pos = directoryOffset;
  std::array<std::uint8_t, kEntryHeadSize> head{};
  std::array<std::uint8_t, 255 + kEntryOffsetSize> rest{};
  while (ReadExact(read, pos, head)) {
    if (head[0] != kSlbEntryMarker[0] || head[1] != kSlbEntryMarker[1]) return kSlbNotFound;
    const std::size_t length = head[2];
    const auto tail = std::span(rest).first(length + kEntryOffsetSize);
    if (!ReadExact(read, pos + kEntryHeadSize, tail)) return kSlbNotFound;
    if (length == name.size() && std::memcmp(tail.data(), name.data(), length) == 0) {
      recordOffset = Le32(&tail[length]);
      return kSlbOk;
    }
    pos += kEntryHeadSize + tail.size();
  }
  return kSlbNotFound;
}

// Reads through a window of the file, so a walk of the directory costs one read of the file
// instead of two for each entry, and a record's head and data one more.
class WindowReader {
 public:
  WindowReader(platform::DosFiles& files, int handle) : files_(files), handle_(handle) {}

  int operator()(std::uint64_t offset, std::span<std::uint8_t> out, std::size_t& got) {
    got = 0;
    if (out.size() > window_.size())
      return files_.ReadAt(handle_, static_cast<std::int64_t>(offset), out, got);
    // A window that ends short of its size ends at the end of the file: nothing lies past it.
    const bool known =
        filled_ && offset >= start_ && (offset + out.size() <= start_ + size_ || size_ < window_.size());
    if (!known) {
      filled_ = false;
      size_ = 0;
      if (const int err = files_.ReadAt(handle_, static_cast<std::int64_t>(offset), window_, size_); err != 0)
        return err;
      start_ = offset;
      filled_ = true;
    }
    const std::uint64_t skip = offset - start_;
    got = static_cast<std::size_t>(
        std::min<std::uint64_t>(out.size(), size_ - std::min<std::uint64_t>(skip, size_)));
    std::memcpy(out.data(), window_.data() + skip, got);
    return 0;
  }

 private:
  platform::DosFiles& files_;
  int handle_;
  std::array<std::uint8_t, 4096> window_{};
  std::uint64_t start_ = 0;
  std::size_t size_ = 0;
  bool filled_ = false;
};

}  // namespace

bool SlbCheckHeader(std::span<const std::uint8_t> header, std::uint32_t& directoryOffset) {
  if (header.size() < kSlbHeaderSize) return false;
  if (std::memcmp(header.data(), kSlbSignature.data(), kSlbSignature.size()) != 0) return false;
  if (header[kSlbSignature.size()] != kSlbSignatureEnd) return false;
  directoryOffset = Le32(&header[kSlbSignature.size() + 1]);
  return true;
}

int SlbDecode(std::span<const std::uint8_t> data, SlbScreen& out) {
  ByteCursor in{data};
  std::span<const std::uint8_t> head, palette;
  if (!in.Take(kSlbScreenHeadSize, head)) return kSlbBadScreen;
  const int width = head[2], height = head[3];
  if (width > platform::kScreenCols || height > platform::kScreenRows) return kSlbBadScreen;
  if (head[4] != 0 && !in.Take(kSlbPaletteSize, palette)) return kSlbBadScreen;
  const std::size_t cells = static_cast<std::size_t>(width) * height;
  StreamOut chars, attrs;
  if (!DecodeStream(in, cells, chars) || !DecodeStream(in, cells, attrs)) return kSlbBadScreen;
  if (!palette.empty()) {
    for (std::size_t i = 0; i < cells; ++i) {
      std::uint8_t& a = attrs.bytes[i];
      if (a < 1 || a > kSlbPaletteSize) return kSlbBadScreen;
      a = palette[a - 1];
    }
  }
  out.row = head[0];
  out.col = head[1];
  out.width = width;
  out.height = height;
  out.cells.clear();
  out.cells.reserve(cells);
  for (std::size_t i = 0; i < cells; ++i) out.cells.push_back({chars.bytes[i], attrs.bytes[i]});
  return kSlbOk;
}

int SlbDraw(platform::VideoMemory& video, const SlbScreen& screen, int row, int col) {
  if (screen.width == 0 || screen.height == 0) return kSlbOk;
  const int top = row != 0 ? row : screen.row;
  const int left = col != 0 ? col : screen.col;
  if (!video.Inside(top, left) || !video.Inside(top + screen.height - 1, left + screen.width - 1)) {
    return kSlbBadScreen;
  }
  for (int r = 0; r < screen.height; ++r) {
    const auto* from = &screen.cells[static_cast<std::size_t>(r) * screen.width];
    std::copy(from, from + screen.width, &video.at(top + r, left));
  }
  return kSlbOk;
}

int SlbLoad(const SlbReader& read, std::uint32_t directoryOffset, std::string_view name, SlbScreen& out) {
  if (name.empty() || name.size() > 255) return kSlbNotFound;
  std::uint32_t recordOffset = 0;
  if (const int r = FindEntry(read, directoryOffset, UpperName(name), recordOffset); r != kSlbOk) {
    return r;
  }
  std::array<std::uint8_t, kSlbRecordHeadSize> head{};
  if (!ReadExact(read, recordOffset, head)) return kSlbNotFound;
  if (head[4] != kSlbRecordMarker[0] || head[5] != kSlbRecordMarker[1]) return kSlbNotFound;
  if (head[6] != 0) return kSlbUnusable;
  const std::size_t length = Le16(&head[0]);
  const std::size_t dataLength = length >= 3 ? length - 3 : 0;
  if (dataLength > kSlbMaxData) return kSlbBadScreen;
  std::vector<std::uint8_t> data(dataLength);
  std::size_t got = 0;
  if (const int err = read(std::uint64_t{recordOffset} + kSlbRecordHeadSize, data, got); err != 0) {
    return kSlbDosError + err;
  }
  if (got < dataLength) return kSlbShortData;
  return SlbDecode(data, out);
}

int SlbLoadFromBytes(std::span<const std::uint8_t> file, std::string_view name, SlbScreen& out) {
  std::uint32_t directoryOffset = 0;
  if (!SlbCheckHeader(file, directoryOffset)) return kSlbNoLibrary;
  const SlbReader read = [file](std::uint64_t offset, std::span<std::uint8_t> to, std::size_t& got) {
    got = 0;
    if (offset < file.size() && !to.empty()) {
      got = std::min<std::uint64_t>(to.size(), file.size() - offset);
      std::memcpy(to.data(), file.data() + offset, got);
    }
    return 0;
  };
  return SlbLoad(read, directoryOffset, name, out);
}

int SlbOpen(platform::Platform& pf, ScreenLibrary& lib, std::string_view fileName) {
  SlbClose(pf, lib);
  // Callers pass the name as DOS wants it, ended by a NUL.
  fileName = fileName.substr(0, fileName.find('\0'));
  int handle = 0;
  // Read-only: the library is never written, and a library the sysop cannot write to (an
  // installed copy, a read-only share) must still show its screens.
  if (const int err = pf.files().Open(fileName, platform::Access::kRead, platform::Share::kDenyNone, handle);
      err != 0) {
    return Missing(err) ? kSlbNoLibrary : kSlbDosError + err;
  }
  std::array<std::uint8_t, kSlbHeaderSize> header{};
  std::size_t got = 0;
  const int err = pf.files().ReadAt(handle, 0, header, got);
  std::uint32_t directoryOffset = 0;
  if (err != 0 || got < header.size() || !SlbCheckHeader(header, directoryOffset)) {
    pf.files().Close(handle);
    return err != 0 ? kSlbDosError + err : kSlbNoLibrary;
  }
  lib = {true, handle, directoryOffset};
  return kSlbOk;
}

int SlbShow(platform::Platform& pf, ScreenLibrary& lib, int row, int col, std::string_view name) {
  if (!lib.open) return kSlbNoLibrary;
  WindowReader window(pf.files(), lib.handle);
  const SlbReader read = std::ref(window);
  SlbScreen screen;
  if (const int r = SlbLoad(read, lib.directoryOffset, name, screen); r != kSlbOk) return r;
  return SlbDraw(pf.video, screen, row, col);
}

namespace {

// ReadCopy's answer for a library too big to keep: it is read through the window instead.
constexpr int kTooBigToKeep = 1;

// The whole file, read under the stamp it has before and after: kSlbOk, kTooBigToKeep, or
// SlbOpen's result when it cannot be read.
int ReadCopy(platform::Platform& pf, std::string_view fileName, SlbCopy& copy) {
  platform::DosFiles& files = pf.files();
  copy = {};
  platform::FileStamp before, after;
  int handle = 0;
  int err = files.Stamp(fileName, before);
  if (err == 0 && before.size > kMaxCopyBytes) return kTooBigToKeep;
  if (err == 0) err = files.Open(fileName, platform::Access::kRead, platform::Share::kDenyNone, handle);
  if (err != 0) return Missing(err) ? kSlbNoLibrary : kSlbDosError + err;
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(before.size));
  std::size_t got = 0;
  err = files.ReadAt(handle, 0, bytes, got);
  files.Close(handle);
  if (err != 0) return kSlbDosError + err;
  bytes.resize(got);
  // Changed while read: shown this once, read again next time.
  const bool same = files.Stamp(fileName, after) == 0 && after == before;
  copy = {std::string(fileName), same ? before : platform::FileStamp{}, std::move(bytes)};
  return kSlbOk;
}

int LoadThroughWindow(platform::Platform& pf, std::string_view fileName, std::string_view name,
                      SlbScreen& out) {
  ScreenLibrary lib;
  if (const int r = SlbOpen(pf, lib, fileName); r != kSlbOk) return r;
  WindowReader window(pf.files(), lib.handle);
  const int result = SlbLoad(std::ref(window), lib.directoryOffset, name, out);
  SlbClose(pf, lib);
  return result;
}

}  // namespace

int SlbLoadFile(platform::Platform& pf, SlbCopy& copy, std::string_view fileName, std::string_view name,
                SlbScreen& out) {
  fileName = fileName.substr(0, fileName.find('\0'));
  platform::FileStamp now;
  const bool current = !copy.file.empty() && copy.file == fileName && pf.files().Stamp(fileName, now) == 0 &&
                       now == copy.stamp;
  if (!current) {
    const int r = ReadCopy(pf, fileName, copy);
    if (r == kTooBigToKeep) return LoadThroughWindow(pf, fileName, name, out);
    if (r != kSlbOk) return r;
  }
  return SlbLoadFromBytes(copy.bytes, name, out);
}

int SlbShowFile(platform::Platform& pf, SlbCopy& copy, std::string_view fileName, int row, int col,
                std::string_view name) {
  SlbScreen screen;
  if (const int r = SlbLoadFile(pf, copy, fileName, name, screen); r != kSlbOk) return r;
  return SlbDraw(pf.video, screen, row, col);
}

int SlbClose(platform::Platform& pf, ScreenLibrary& lib) {
  if (!lib.open) return kSlbOk;
  const int err = pf.files().Close(lib.handle);
  lib = {};
  return err != 0 ? kSlbDosError + err : kSlbOk;
}

}  // namespace common
