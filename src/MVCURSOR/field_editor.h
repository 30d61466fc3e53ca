// The one-line field editor every typed value goes through: a fixed-length text edited in
// place on the screen, keys filtered by an input mask, times and dates checked while they
// are typed, and how the edit ended reported so a form can move on or back.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace platform {
class Platform;
}

namespace mvcursor {

// The attribute the cursor cell takes when an edit starts.
inline constexpr int kCursorStartAttr = 48;
// The click sounded on every key.
inline constexpr const char* kKeyClickTune = "L64CMB";

struct FieldSpec {
  int row = 1, col = 1;
  int width = 0;   // visible characters; 0 shows all maxLen
  int maxLen = 0;  // the value is exactly this long while it is edited
  std::string_view mask;
  std::string_view allowed;   // the caller's set of characters for the text masks
  int decimals = 0;           // number masks: the edit ends this many places after a "."
  std::uint8_t exitScan = 0;  // an extended key that ends the edit as Esc does; 0: none
};

struct FieldEnd {
  bool escaped = false;    // left with Esc (or the field's exit key)
  bool backedOut = false;  // left backwards: Up, or Left/Backspace at the first character
  bool exitKey = false;    // left with the field's exit key
};

// Edits value at (row, col) from cursor index startPos (set back to 0 on return).
// cursorAttr is set to 48 and draws the cursor cell; normalAttr is the field's attribute
// when not being edited, editAttr while it is. After a normal end (Enter, Down, the field
// filled) the value has its trailing blanks cut and the mask's finishing applied; after an
// abandoned one it keeps what was typed.
FieldEnd EditField(platform::Platform& pf, const FieldSpec& field, std::string& value, int& startPos,
                   int& cursorAttr, int normalAttr, int editAttr);

// The number as the implied-decimal rule writes it: the shortest decimal form of text / 100,
// with a leading blank when not negative ("1234" gives " 12.34").
std::string ImpliedDecimalText(std::string_view text);

}  // namespace mvcursor
