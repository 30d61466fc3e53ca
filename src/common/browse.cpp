// The file viewer. The view is kept as the byte offsets of its first and last lines; moving
// finds the neighbouring line starts by scanning the bytes around them, so no line index of
// the whole file is ever built.
#include "common/browse.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "common/input.h"
#include "common/screen.h"

namespace common {
namespace {

using platform::scan::kDown;
using platform::scan::kEnd;
using platform::scan::kHome;
using platform::scan::kLeft;
using platform::scan::kPgDn;
using platform::scan::kPgUp;
using platform::scan::kRight;
using platform::scan::kUp;

constexpr std::size_t kBlockSize = 64 * 1024;

bool IsEol(int b) {
  return b == '\r' || b == '\n';
}

// The file's bytes through a small cache of blocks. A read that fails or comes up short
// ends the file there, so a file that shrinks while shown is no fault.
class FileBytes {
 public:
  FileBytes(platform::DosFiles& files, int handle, std::int64_t size)
      : files_(files), handle_(handle), size_(size) {}

  std::int64_t size() const { return size_; }

  // The byte at pos, -1 past the end.
  int At(std::int64_t pos) {
    const Block* b = Load(pos);
    return b ? b->data[static_cast<std::size_t>(pos - b->start)] : -1;
  }

  // First line-end byte at or after pos, size() when none.
  std::int64_t FindEolForward(std::int64_t pos) {
    while (const Block* b = Load(pos)) {
      const auto first = b->data.begin() + (pos - b->start);
      const auto it = std::find_if(first, b->data.end(), [](std::uint8_t c) { return IsEol(c); });
      if (it != b->data.end()) return b->start + (it - b->data.begin());
      pos = b->start + static_cast<std::int64_t>(b->data.size());
    }
    return size_;
  }

  // Last line-end byte at or before pos, -1 when none.
  std::int64_t FindEolBackward(std::int64_t pos) {
    while (pos >= 0) {
      const Block* b = Load(pos);
      if (!b) return -1;
      for (std::int64_t i = pos - b->start; i >= 0; --i)
        if (IsEol(b->data[static_cast<std::size_t>(i)])) return b->start + i;
      pos = b->start - 1;
    }
    return -1;
  }

 private:
  struct Block {
    std::int64_t start = -1;
    std::vector<std::uint8_t> data;
  };

  const Block* Load(std::int64_t pos) {
    if (pos < 0 || pos >= size_) return nullptr;
    const std::int64_t start = pos - pos % static_cast<std::int64_t>(kBlockSize);
    for (Block& b : blocks_)
      if (b.start == start && !b.data.empty()) return &b;
    Block& b = blocks_[next_];
    next_ = (next_ + 1) % blocks_.size();
    b.start = start;
    const auto wanted = static_cast<std::size_t>(std::min<std::int64_t>(kBlockSize, size_ - start));
    b.data.assign(wanted, 0);
    std::size_t got = 0;
    if (files_.ReadAt(handle_, start, b.data, got) != platform::doserr::kOk) got = 0;
    b.data.resize(got);
    if (got < wanted) size_ = start + static_cast<std::int64_t>(got);
    if (pos >= size_) return nullptr;
    return &b;
  }

  platform::DosFiles& files_;
  int handle_;
  std::int64_t size_;
  std::array<Block, 2> blocks_;
  std::size_t next_ = 0;
};

// Lines as offsets of their first byte. The empty text after a final line end is no line.
class Lines {
 public:
  explicit Lines(FileBytes& bytes) : bytes_(bytes) {}

  // Start of the line after the one at start, -1 when it is the last.
  std::int64_t Next(std::int64_t start) {
    const std::int64_t eol = bytes_.FindEolForward(start);
    if (eol >= bytes_.size()) return -1;
    std::int64_t next = eol + 1;
    if (bytes_.At(eol) == '\r' && bytes_.At(next) == '\n') ++next;
    return next < bytes_.size() ? next : -1;
  }

  // Start of the line before the one at start (> 0).
  std::int64_t Previous(std::int64_t start) {
    std::int64_t eol = start - 1;
    if (bytes_.At(eol) == '\n' && eol > 0 && bytes_.At(eol - 1) == '\r') --eol;
    return bytes_.FindEolBackward(eol - 1) + 1;
  }

  std::int64_t Last() {
    const std::int64_t size = bytes_.size();
    if (size == 0) return 0;
    if (IsEol(bytes_.At(size - 1))) return Previous(size);
    return bytes_.FindEolBackward(size - 1) + 1;
  }

 private:
  FileBytes& bytes_;
};

class Viewer {
 public:
  Viewer(platform::Platform& pf, FileBytes& bytes, const BrowseWindow& w, int row1, int row2, int col1,
         int col2)
      : pf_(pf),
        bytes_(bytes),
        lines_(bytes),
        w_(w),
        row1_(row1),
        col1_(col1),
        height_(row2 - row1 + 1),
        width_(col2 - col1 + 1),
        tab_(w.tabWidth > 0 ? w.tabWidth : 8) {
    Home();
  }

  // Applies a movement key; false for any other key.
  bool Move(platform::Key key) {
    if (key.ascii != 0) return false;
    switch (key.scan) {
      case kUp:
        Up();
        return true;
      case kDown:
        Down();
        return true;
      case kPgUp:
        for (int i = 0; i < height_ && Up(); ++i) {
        }
        return true;
      case kPgDn:
        for (int i = 0; i < height_ && Down(); ++i) {
        }
        return true;
      case kHome:
        Home();
        return true;
      case kEnd:
        End();
        return true;
      case kLeft:
        side_ = std::max(side_ - kBrowseSideStep, 0);
        return true;
      case kRight:
        if (moreRight_) side_ += kBrowseSideStep;
        return true;
      default:
        return false;
    }
  }

  void Draw() {
    moreRight_ = false;
    std::int64_t line = top_;
    for (int r = 0; r < height_; ++r) {
      std::string text(static_cast<std::size_t>(width_), ' ');
      if (line >= 0) {
        DrawLine(line, text);
        line = line == bottom_ ? -1 : lines_.Next(line);
      }
      FastPrint(pf_, text, row1_ + r, col1_, w_.attr);
    }
  }

 private:
  // The part of the line from column side_ on, tabs expanded, into text.
  void DrawLine(std::int64_t pos, std::string& text) {
    const long end = static_cast<long>(side_) + width_;
    long col = 0;
    for (; col < end; ++pos) {
      const int b = bytes_.At(pos);
      if (b < 0 || IsEol(b)) return;
      const long next = b == '\t' ? (col / tab_ + 1) * tab_ : col + 1;
      if (b != '\t' && col >= side_) text[static_cast<std::size_t>(col - side_)] = static_cast<char>(b);
      col = next;
    }
    const int b = bytes_.At(pos);
    if (b >= 0 && !IsEol(b)) moreRight_ = true;
  }

  void Home() {
    top_ = bottom_ = 0;
    for (int i = 1; i < height_; ++i) {
      const std::int64_t n = lines_.Next(bottom_);
      if (n < 0) break;
      bottom_ = n;
    }
  }

  // The last line at the bottom, or the whole file when it is shorter than the window.
  void End() {
    bottom_ = top_ = lines_.Last();
    for (int i = 1; i < height_ && top_ > 0; ++i) top_ = lines_.Previous(top_);
  }

  // The view is full whenever top_ > 0, so bottom_ moves with top_.
  bool Up() {
    if (top_ == 0) return false;
    top_ = lines_.Previous(top_);
    bottom_ = lines_.Previous(bottom_);
    return true;
  }

  bool Down() {
    const std::int64_t n = lines_.Next(bottom_);
    if (n < 0) return false;
    bottom_ = n;
    const std::int64_t t = lines_.Next(top_);
    if (t >= 0) top_ = t;  // always, unless the file shrank under us
    return true;
  }

  platform::Platform& pf_;
  FileBytes& bytes_;
  Lines lines_;
  const BrowseWindow& w_;
  int row1_, col1_, height_, width_, tab_;
  std::int64_t top_ = 0, bottom_ = 0;
  int side_ = 0;
  bool moreRight_ = false;
};

// Closes the file however the viewer ends (a program exit can unwind through it).
struct OpenFile {
  platform::DosFiles& files;
  int handle;
  ~OpenFile() { files.Close(handle); }
};

}  // namespace

BrowseResult BrowseFile(platform::Platform& pf, std::string_view dosName, const BrowseWindow& window) {
  BrowseResult result;
  const int row1 = std::max(window.row1, 1), row2 = std::min(window.row2, pf.video.rows);
  const int col1 = std::max(window.col1, 1), col2 = std::min(window.col2, pf.video.cols);
  if (row1 > row2 || col1 > col2) return result;
  platform::DosFiles& files = pf.files();
  int handle = -1;
  result.error = files.Open(dosName, platform::Access::kRead, platform::Share::kDenyNone, handle);
  if (result.error != platform::doserr::kOk) return result;
  const OpenFile open{files, handle};
  std::int64_t size = 0;
  if (files.SizeOf(handle, size) != platform::doserr::kOk) size = 0;
  FileBytes bytes(files, handle, size);
  Viewer viewer(pf, bytes, window, row1, row2, col1, col2);
  for (;;) {
    viewer.Draw();
    result.key = ReadKey(pf);
    if (!viewer.Move(result.key)) return result;
  }
}

}  // namespace common
