// Music Macro Language reader: one pass over the string, so hostile input costs no more
// than its length.
#include "platform/mml.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <optional>

namespace platform {
namespace {

constexpr int kDefaultOctave = 4, kMaxOctave = 6;
constexpr int kDefaultLength = 4, kMaxLength = 64;
constexpr int kDefaultTempo = 120, kMinTempo = 32, kMaxTempo = 255;
constexpr int kMaxDots = 8;  // more would only make absurd lengths
// This is 46: octave 3, semitone 9 for A, plus 1 because N counts from 1.
constexpr int kNoteOfA440 = 3 * 12 + 9 + 1;

// Semitones above C of the letters A..G.
constexpr int kSemitone[7] = {9, 11, 0, 2, 4, 5, 7};

struct Articulation {
  char letter;
  double fraction;
};
constexpr Articulation kArticulations[] = {{'N', 7.0 / 8}, {'L', 1.0}, {'S', 3.0 / 4}};

// The position only moves forward, and octave, length, tempo and articulation persist from command
// to command. Read moves the tune out, so a Reader serves for one call.
class Reader {
 public:
  explicit Reader(std::string_view text) : text_(text) {}

  MmlTune Read() {
    while (!AtEnd()) Command(Upper(text_[pos_++]));
    return std::move(tune_);
  }

 private:
  bool AtEnd() {
    SkipBlanks();
    return pos_ >= text_.size();
  }
  void SkipBlanks() {
    while (pos_ < text_.size() && std::isspace(static_cast<unsigned char>(text_[pos_]))) ++pos_;
  }
  static char Upper(char c) { return static_cast<char>(std::toupper(static_cast<unsigned char>(c))); }
  // Expects c in upper case. Blanks are skipped even when the answer is false, so "C #" reads as C
  // sharp.
  bool Take(char c) {
    if (AtEnd() || Upper(text_[pos_]) != c) return false;
    ++pos_;
    return true;
  }
  // Digits after blanks; every digit is consumed, the value stops growing past a bound.
  std::optional<int> Number() {
    SkipBlanks();
    if (pos_ >= text_.size() || !std::isdigit(static_cast<unsigned char>(text_[pos_]))) return std::nullopt;
    int v = 0;
    while (pos_ < text_.size() && std::isdigit(static_cast<unsigned char>(text_[pos_]))) {
      // The bound keeps v * 10 + 9 at 1000009 or less, so no run of digits can overflow int.
      v = std::min(v * 10 + (text_[pos_++] - '0'), 100000);
    }
    return v;
  }
  int NumberIn(int lo, int hi, int absent) { return std::clamp(Number().value_or(absent), lo, hi); }
  double Dotted(int length) {
    // A whole note is four beats, 4 * 60 = 240 seconds at one beat a minute. T120 with length 4
    // gives 240 / 480 = 0.5 s; one dot makes it 0.75 s.
    double seconds = 240.0 / (tempo_ * length);
    for (int dots = 0; Take('.');) {
      // Dots past the limit are still consumed but add nothing.
      if (++dots <= kMaxDots) seconds *= 1.5;
    }
    return seconds;
  }

  void Command(char c) {
    if (c >= 'A' && c <= 'G') return Letter(c);
    switch (c) {
      case 'N':
        return NoteNumber();
      case 'P':
        return Rest(Dotted(NumberIn(1, kMaxLength, length_)));
      case 'L':
        length_ = NumberIn(1, kMaxLength, length_);
        return;
      case 'O':
        octave_ = NumberIn(0, kMaxOctave, octave_);
        return;
      case 'T':
        tempo_ = NumberIn(kMinTempo, kMaxTempo, tempo_);
        return;
      case '<':
        octave_ = std::max(octave_ - 1, 0);
        return;
      case '>':
        octave_ = std::min(octave_ + 1, kMaxOctave);
        return;
      case 'M':
        return Mode();
      default:
        return;  // unknown characters mean nothing
    }
  }

  void Letter(char c) {
    // Numbered as N does: C of octave 4 is 4 * 12 + 0 + 1 = 49. The sign must be taken before the
    // length, as in "C#8.".
    int n = octave_ * 12 + kSemitone[c - 'A'] + 1;
    if (Take('#') || Take('+')) {
      ++n;
    } else if (Take('-')) {
      --n;
    }
    const double seconds = Dotted(NumberIn(1, kMaxLength, length_));
    // C- in octave 0 comes to 0 and B# in octave 6 to 85; clamped, they play as 1 and 84.
    Tone(std::clamp(n, 1, kMmlHighestNote), seconds);
  }

  void NoteNumber() {
    const auto n = Number();
    // N without digits is dropped; dots after it are then read as commands and ignored.
    if (!n) return;
    const double seconds = Dotted(length_);
    if (*n == 0) return Rest(seconds);
    Tone(std::min(*n, kMmlHighestNote), seconds);
  }

  void Tone(int n, double seconds) {
    const double sound = seconds * articulation_;
    // In MN a 0.5 s note sounds 0.4375 s and is silent 0.0625 s, so the sum keeps the beat
    // whatever the mode.
    tune_.notes.push_back({MmlNoteFrequency(n), sound, seconds - sound});
  }
  void Rest(double seconds) { tune_.notes.push_back({0, 0, seconds}); }

  void Mode() {
    if (AtEnd()) return;
    const char m = Upper(text_[pos_]);
    const auto* a = std::find_if(std::begin(kArticulations), std::end(kArticulations),
                                 [m](const Articulation& x) { return x.letter == m; });
    if (m == 'F' || m == 'B') {
      tune_.background = m == 'B';
    } else if (a != std::end(kArticulations)) {
      articulation_ = a->fraction;
    } else {
      return;  // an M of no known mode means nothing; the letter is read as a command
    }
    ++pos_;
  }

  std::string_view text_;
  std::size_t pos_ = 0;
  int octave_ = kDefaultOctave, length_ = kDefaultLength, tempo_ = kDefaultTempo;
  double articulation_ = kArticulations[0].fraction;
  MmlTune tune_;
};

}  // namespace

double MmlTune::Seconds() const {
  double total = 0;
  for (const auto& n : notes) total += n.sound + n.silence;
  return total;
}

double MmlNoteFrequency(int n) {
  // Twelve steps double the frequency: note 49 is 3 above 46, and 440 * 2^(3/12) = 523.25 Hz.
  return 440.0 * std::exp2((n - kNoteOfA440) / 12.0);
}

MmlTune ParseMml(std::string_view text) {
  return Reader(text).Read();
}

}  // namespace platform
