// Library writer. Each stream is encoded with every method that can hold it and the
// shortest wins: method 1 only where every byte is below 80h (typically attributes),
// method 2 with the least used byte as its escape (typically the characters).
#include "slbmake/library.h"

#include <array>
#include <set>

#include "common/slb.h"

namespace slbmake {
namespace {

using Bytes = std::vector<std::uint8_t>;

constexpr std::size_t kMaxRun = 255;

// Low byte first, so 0x1234 is stored as 34 12. Bits above the sixteenth are dropped, so the value
// has to be below 65536 to survive.
void Put16(Bytes& b, std::size_t v) {
  b.push_back(static_cast<std::uint8_t>(v & 0xFF));
  b.push_back(static_cast<std::uint8_t>((v >> 8) & 0xFF));
}
void Put32(Bytes& b, std::size_t v) {
  Put16(b, v & 0xFFFF);
  Put16(b, v >> 16);
}

// Calls emit(value, run length) for each run of equal bytes, runs cut at kMaxRun.
template <typename F>
void ForEachRun(const Bytes& bytes, F emit) {
  // i moves on by the whole run, so n must be at least 1. A run of 300 equal bytes arrives as 255
  // and then 45, because the count has to fit one byte.
  for (std::size_t i = 0; i < bytes.size();) {
    std::size_t n = 1;
    while (i + n < bytes.size() && bytes[i + n] == bytes[i] && n < kMaxRun) ++n;
    emit(bytes[i], n);
    i += n;
  }
}

// Method 1 marks a run by setting the top bit of its byte, so data that already uses that bit
// could not be told from a run.
bool RunHighFits(const Bytes& bytes) {
  for (auto b : bytes) {
    if (b >= 0x80) return false;
  }
  return true;
}

Bytes RunHigh(const Bytes& bytes) {
  Bytes body;
  ForEachRun(bytes, [&](std::uint8_t v, std::size_t n) {
    // A run costs two bytes, so a pair gains nothing and stays literal. Five bytes of 07h become
    // 87 05.
    if (n >= 3) {
      body.push_back(static_cast<std::uint8_t>(v + 0x80));
      body.push_back(static_cast<std::uint8_t>(n));
    } else {
      body.insert(body.end(), n, v);
    }
  });
  return body;
}

Bytes Escaped(const Bytes& bytes) {
  std::array<std::size_t, 256> uses{};
  for (auto b : bytes) ++uses[b];
  std::uint8_t esc = 0xFF;
  // Counting down with a strict comparison keeps the highest value among equals, so FFh is the
  // escape whenever the data does not use it.
  for (int v = 255; v >= 0; --v) {
    if (uses[v] < uses[esc]) esc = static_cast<std::uint8_t>(v);
  }
  Bytes body;
  // The escape goes first as a 16-bit word with a zero high byte, and those two bytes count
  // towards the body size.
  Put16(body, esc);
  ForEachRun(bytes, [&](std::uint8_t v, std::size_t n) {
    // An escaped run takes three bytes, so it pays from four on. The escape value itself must be
    // written this way even when it stands alone, or the literal would read as the start of a run.
    if (n >= 4 || v == esc) {
      body.insert(body.end(), {esc, static_cast<std::uint8_t>(n), v});
    } else {
      body.insert(body.end(), n, v);
    }
  });
  return body;
}

Bytes Stream(std::uint8_t method, const Bytes& body) {
  Bytes out{method};
  Put16(out, body.size());
  out.insert(out.end(), body.begin(), body.end());
  return out;
}

}  // namespace

// Sizes are compared with their headers, and a tie keeps the earlier method. For 2000 equal bytes
// below 80h, raw takes 2003 bytes, method 1 takes 19 (eight runs of two bytes plus the header) and
// method 2 takes 29.
Bytes EncodeStream(const Bytes& bytes) {
  Bytes best = Stream(common::kSlbRaw, bytes);
  auto consider = [&best](Bytes candidate) {
    if (candidate.size() < best.size()) best = std::move(candidate);
  };
  if (RunHighFits(bytes)) consider(Stream(common::kSlbRunHigh, RunHigh(bytes)));
  consider(Stream(common::kSlbEscape, Escaped(bytes)));
  return best;
}

namespace {

// The record's screen data: head, palette, character stream, attribute stream.
bool ScreenData(const Screen& s, Bytes& data, std::string& error) {
  data = {static_cast<std::uint8_t>(s.row), static_cast<std::uint8_t>(s.col),
          static_cast<std::uint8_t>(s.width), static_cast<std::uint8_t>(s.height),
          static_cast<std::uint8_t>(s.palette ? 1 : 0)};
  // Works on a copy, because the palette step below overwrites attributes with indexes while the
  // caller still needs the real ones to compare after reading back.
  Bytes attrs = s.attrs;
  if (s.palette) {
    Bytes palette;
    for (auto& a : attrs) {
      std::size_t i = 0;
      while (i < palette.size() && palette[i] != a) ++i;
      if (i == palette.size()) palette.push_back(a);
      if (palette.size() > common::kSlbPaletteSize) {
        error = s.name + ": more than 20 attributes for a palette";
        return false;
      }
      // Indexes start at 1 in order of first use: attributes 31, 31, 112 become 1, 1, 2 with a
      // palette of 31, 112. Such small values also keep the stream open to method 1.
      a = static_cast<std::uint8_t>(i + 1);
    }
    // Padded with zeros to the full size, so the character stream starts at the same place however
    // many entries are used.
    palette.resize(common::kSlbPaletteSize, 0);
    data.insert(data.end(), palette.begin(), palette.end());
  }
  for (const Bytes* stream : {&s.chars, static_cast<const Bytes*>(&attrs)}) {
    const Bytes encoded = EncodeStream(*stream);
    data.insert(data.end(), encoded.begin(), encoded.end());
  }
  if (data.size() > common::kSlbMaxData) {
    error = s.name + ": screen data over 8000 bytes";
    return false;
  }
  return true;
}

}  // namespace

bool BuildLibrary(const std::vector<Screen>& screens, Bytes& out, std::string& error) {
  std::set<std::string> names;
  out.assign(common::kSlbSignature.begin(), common::kSlbSignature.end());
  out.push_back(common::kSlbSignatureEnd);
  // Holds the place of the directory offset, which is known only after the records are written.
  Put32(out, 0);
  std::vector<std::size_t> offsets;
  for (const auto& s : screens) {
    if (!names.insert(s.name).second) {
      error = s.name + ": two screens of that name";
      return false;
    }
    Bytes data;
    if (!ScreenData(s, data, error)) return false;
    // Taken before the length word is added, so the directory entry points at the record's first
    // byte, counted from the start of the library.
    offsets.push_back(out.size());
    Put16(out, data.size() + 3);  // marker and flag count in
    Put16(out, 0);
    out.insert(out.end(), common::kSlbRecordMarker.begin(), common::kSlbRecordMarker.end());
    out.push_back(0);
    out.insert(out.end(), data.begin(), data.end());
  }
  const std::size_t directory = out.size();
  // Fills in the offset reserved above, low byte first. The 18 must equal the signature length
  // plus its end byte, so it has to change with the signature.
  for (int i = 0; i < 4; ++i) out[18 + i] = static_cast<std::uint8_t>(directory >> (8 * i));
  for (std::size_t i = 0; i < screens.size(); ++i) {
    out.insert(out.end(), common::kSlbEntryMarker.begin(), common::kSlbEntryMarker.end());
    out.push_back(static_cast<std::uint8_t>(screens[i].name.size()));
    out.insert(out.end(), screens[i].name.begin(), screens[i].name.end());
    Put32(out, offsets[i]);
  }
  return true;
}

}  // namespace slbmake
