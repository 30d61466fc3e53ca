// Parser of screen sources. Directives are read line by line; the art and map blocks are
// taken literally up to a line holding only "end". Colours are applied after the whole
// source is read, in the order the fill and map directives stand in it.
#include "slbmake/source.h"

#include <charconv>
#include <map>
#include <sstream>

#include "slbmake/cp437.h"

namespace slbmake {
namespace {

constexpr int kRows = 25, kCols = 80;

// UTF-8 to code points; false on a malformed sequence.
bool DecodeUtf8(const std::string& s, std::u32string& out) {
  out.clear();
  for (std::size_t i = 0; i < s.size();) {
    const auto b = static_cast<unsigned char>(s[i]);
    // The lead byte tells how many bytes follow; -1 covers continuation bytes and values that
    // cannot start a sequence.
    const int extra = b < 0x80 ? 0 : (b >> 5) == 6 ? 1 : (b >> 4) == 14 ? 2 : (b >> 3) == 30 ? 3 : -1;
    if (extra < 0 || (extra > 0 && i + extra >= s.size())) return false;
    // The mask keeps the payload bits of the lead byte: 1Fh, 0Fh or 07h for one, two or three
    // following bytes. C3 A9 gives 3, then 3 << 6 | 29h = E9h.
    char32_t c = extra == 0 ? b : b & (0x3F >> extra);
    for (int k = 1; k <= extra; ++k) {
      const auto nb = static_cast<unsigned char>(s[i + k]);
      if ((nb >> 6) != 2) return false;
      c = c << 6 | (nb & 0x3F);
    }
    out += c;
    i += 1 + extra;
  }
  return true;
}

// Takes decimal or 0x hexadecimal, so 31 and 0x1F are the same. The whole word must be used up,
// which rejects 12a, and the range includes both ends.
bool ToInt(const std::string& word, int low, int high, int& value) {
  int base = 10;
  std::string_view digits = word;
  // from_chars does not accept the 0x prefix itself, so it is removed here; a bare 0x then fails
  // for want of digits.
  if (digits.starts_with("0x")) {
    base = 16;
    digits.remove_prefix(2);
  }
  const auto r = std::from_chars(digits.data(), digits.data() + digits.size(), value, base);
  return r.ec == std::errc() && r.ptr == digits.data() + digits.size() && value >= low && value <= high;
}

struct Fill {
  int row, col, width, height, attr;
};
// A colour step, applied in source order: a fill, or the map block with this index.
struct Step {
  bool isMap;
  Fill fill;
  std::size_t map;
  // For a fill this is the directive's own line, for a map the first line of its block, so that
  // errors can name the exact row.
  int line;
};

// Works in two phases over shared state: Run collects directives, blocks and colour steps, then
// BuildCells turns them into cells. An object serves one source, since nothing resets the
// collected state.
class Parser {
 public:
  Parser(const std::string& fileName, std::string& error) : file_(fileName), error_(error) {}

  bool Run(const std::string& text, Screen& out);

 private:
  // Returns false so that callers can report and leave in one statement. The message uses line_,
  // which must therefore point at the offending line beforehand.
  bool Fail(const std::string& message) {
    error_ = file_ + ":" + std::to_string(line_) + ": " + message;
    return false;
  }
  bool Directive(const std::string& line, std::istringstream& rest);
  bool Block(std::vector<std::string>& into);
  bool Numbers(std::istringstream& in, std::initializer_list<std::pair<int*, std::pair<int, int>>> fields);
  bool BuildCells(Screen& out);

  std::string file_;
  std::string& error_;
  std::vector<std::string> lines_;
  std::size_t next_ = 0;
  // Moves together with next_ while lines are read; BuildCells later sets it back to the line
  // being checked.
  int line_ = 0;
  Screen screen_;
  int defaultAttr_ = 31;
  // Zero means no size line was given, which is unambiguous because the directive accepts only
  // values from 1.
  int sizeWidth_ = 0, sizeHeight_ = 0;
  std::map<char32_t, int> keys_;
  std::vector<std::string> art_;
  int artLine_ = 0;
  std::vector<std::vector<std::string>> maps_;
  std::vector<Step> steps_;
};

// Blank lines and lines starting with # are kept as rows here, unlike outside a block. Only a line
// that is exactly "end" closes it, so an indented one is content.
bool Parser::Block(std::vector<std::string>& into) {
  while (next_ < lines_.size()) {
    std::string l = lines_[next_++];
    ++line_;
    // Removed before the comparison, or "end" would not match in a file with CR LF line ends and
    // each row would gain a character.
    if (!l.empty() && l.back() == '\r') l.pop_back();
    if (l == "end") return true;
    into.push_back(l);
  }
  return Fail("block without its \"end\" line");
}

// Reads the fields in order, then allows nothing more on the line but a comment set off by a
// space. With an empty field list it only makes that last check.
bool Parser::Numbers(std::istringstream& in,
                     std::initializer_list<std::pair<int*, std::pair<int, int>>> fields) {
  for (const auto& [value, range] : fields) {
    std::string word;
    if (!(in >> word) || !ToInt(word, range.first, range.second, *value)) {
      return Fail("expected a number from " + std::to_string(range.first) + " to " +
                  std::to_string(range.second));
    }
  }
  std::string extra;
  if (in >> extra && extra[0] != '#') return Fail("unexpected \"" + extra + "\"");
  return true;
}

bool Parser::Directive(const std::string& word, std::istringstream& rest) {
  if (word == "screen") {
    if (!(rest >> screen_.name) || screen_.name.size() > 255) return Fail("screen needs a name");
    for (auto& c : screen_.name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return true;
  }
  if (word == "place") return Numbers(rest, {{&screen_.row, {1, kRows}}, {&screen_.col, {1, kCols}}});
  if (word == "size") return Numbers(rest, {{&sizeWidth_, {1, kCols}}, {&sizeHeight_, {1, kRows}}});
  if (word == "attr") return Numbers(rest, {{&defaultAttr_, {0, 255}}});
  if (word == "palette") {
    screen_.palette = true;
    return Numbers(rest, {});
  }
  if (word == "key") {
    std::string letter;
    std::u32string cps;
    // The dot is refused because in a map it means "leave this cell alone". The count is of code
    // points, so a letter outside ASCII can be a key.
    if (!(rest >> letter) || !DecodeUtf8(letter, cps) || cps.size() != 1 || cps[0] == '.') {
      return Fail("key needs one character other than \".\"");
    }
    int attr = 0;
    if (!Numbers(rest, {{&attr, {0, 255}}})) return false;
    // A later line for the same letter replaces the earlier one. Maps look letters up only after
    // the whole source is read, so a key may stand below the map that uses it.
    keys_[cps[0]] = attr;
    return true;
  }
  if (word == "fill") {
    Fill f{};
    if (!Numbers(rest, {{&f.row, {1, kRows}},
                        {&f.col, {1, kCols}},
                        {&f.width, {1, kCols}},
                        {&f.height, {1, kRows}},
                        {&f.attr, {0, 255}}})) {
      return false;
    }
    steps_.push_back({false, f, 0, line_});
    return true;
  }
  if (word == "art") {
    if (!art_.empty()) return Fail("a second art block");
    artLine_ = line_ + 1;
    return Numbers(rest, {}) && Block(art_);
  }
  if (word == "map") {
    // The size before emplace_back is the index of the new map. An index stays valid when maps_
    // grows, where a pointer to an element might not.
    steps_.push_back({true, {}, maps_.size(), line_ + 1});
    maps_.emplace_back();
    return Numbers(rest, {}) && Block(maps_.back());
  }
  return Fail("unknown directive \"" + word + "\"");
}

bool Parser::Run(const std::string& text, Screen& out) {
  std::istringstream in(text);
  for (std::string l; std::getline(in, l);) lines_.push_back(l);
  while (next_ < lines_.size()) {
    std::string l = lines_[next_++];
    ++line_;
    std::istringstream words(l);
    std::string word;
    if (!(words >> word) || word[0] == '#') continue;
    if (!Directive(word, words)) return false;
  }
  if (screen_.name.empty()) return Fail("no \"screen\" line");
  if (art_.empty()) return Fail("no art block");
  if (!BuildCells(screen_)) return false;
  // The caller's screen is assigned only here, so a failed parse leaves it as it was.
  out = std::move(screen_);
  return true;
}

bool Parser::BuildCells(Screen& s) {
  std::vector<std::u32string> rows;
  std::size_t widest = 0;
  // Decoding comes first because width is counted in code points: a row of four box-drawing
  // characters is 12 bytes long but 4 columns wide.
  for (std::size_t i = 0; i < art_.size(); ++i) {
    line_ = artLine_ + static_cast<int>(i);
    std::u32string cps;
    if (!DecodeUtf8(art_[i], cps)) return Fail("not UTF-8");
    rows.push_back(cps);
    widest = std::max(widest, cps.size());
  }
  s.width = sizeWidth_ != 0 ? sizeWidth_ : static_cast<int>(widest);
  s.height = sizeHeight_ != 0 ? sizeHeight_ : static_cast<int>(rows.size());
  line_ = artLine_;
  if (rows.size() > static_cast<std::size_t>(s.height)) return Fail("more art lines than the height");
  // Positions start at 1, hence the -1: at row 20 a height of 6 ends on row 25 and fits, while 7
  // would end on row 26.
  if (s.row + s.height - 1 > kRows || s.col + s.width - 1 > kCols) {
    return Fail("a " + std::to_string(s.width) + "x" + std::to_string(s.height) + " screen at row " +
                std::to_string(s.row) + ", column " + std::to_string(s.col) + " does not fit 80x25");
  }
  const auto cells = static_cast<std::size_t>(s.width) * s.height;
  // Every cell starts as a space in the default attribute, so art rows may be short or fewer than
  // the height. The attr line therefore works the same wherever it stands.
  s.chars.assign(cells, ' ');
  s.attrs.assign(cells, static_cast<std::uint8_t>(defaultAttr_));
  for (std::size_t r = 0; r < rows.size(); ++r) {
    line_ = artLine_ + static_cast<int>(r);
    // Can happen only with a size line, as the width is otherwise that of the widest row.
    if (rows[r].size() > static_cast<std::size_t>(s.width)) return Fail("art line wider than the screen");
    for (std::size_t c = 0; c < rows[r].size(); ++c) {
      const auto b = UnicodeToCp437(rows[r][c]);
      if (!b) return Fail("character at column " + std::to_string(c + 1) + " has no CP437 code");
      s.chars[r * s.width + c] = *b;
    }
  }
  // Later steps overwrite earlier ones, so a map after a fill recolours single cells of it, and a
  // fill after a map covers it.
  for (const auto& step : steps_) {
    line_ = step.line;
    if (!step.isMap) {
      const Fill& f = step.fill;
      if (f.row + f.height - 1 > s.height || f.col + f.width - 1 > s.width)
        return Fail("fill outside the screen");
      // Fill positions count from 1 within this screen, not the console: row 2 with height 3
      // covers indexes 1 to 3.
      for (int r = f.row - 1; r < f.row - 1 + f.height; ++r) {
        for (int c = f.col - 1; c < f.col - 1 + f.width; ++c)
          s.attrs[r * s.width + c] = static_cast<std::uint8_t>(f.attr);
      }
      continue;
    }
    const auto& map = maps_[step.map];
    if (map.size() > static_cast<std::size_t>(s.height)) return Fail("map taller than the screen");
    for (std::size_t r = 0; r < map.size(); ++r) {
      line_ = step.line + static_cast<int>(r);
      std::u32string cps;
      if (!DecodeUtf8(map[r], cps) || cps.size() > static_cast<std::size_t>(s.width)) {
        return Fail("map line not UTF-8 or wider than the screen");
      }
      for (std::size_t c = 0; c < cps.size(); ++c) {
        // These leave the colour set by the default or earlier steps; a map shorter or narrower
        // than the screen does the same for the cells it does not reach.
        if (cps[c] == ' ' || cps[c] == '.') continue;
        const auto k = keys_.find(cps[c]);
        if (k == keys_.end())
          return Fail("map letter at column " + std::to_string(c + 1) + " has no key line");
        s.attrs[r * s.width + c] = static_cast<std::uint8_t>(k->second);
      }
    }
  }
  return true;
}

}  // namespace

bool ParseScreen(const std::string& text, const std::string& fileName, Screen& out, std::string& error) {
  return Parser(fileName, error).Run(text, out);
}

}  // namespace slbmake
