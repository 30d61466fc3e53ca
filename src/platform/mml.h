// The Music Macro Language of the PC's BASIC PLAY statement, read into notes.
//
// Notes follow the BASIC manuals: octave 3 starts at middle C, so the default octave 4 runs
// from the C at 523.25 Hz, and A of octave 3 is 440 Hz. N numbers the 84 notes from the C
// of octave 0 (N = octave * 12 + semitone + 1); tuning is equal temperament. Every string
// starts from the player's defaults (T120, O4, L4, MN, MF); nothing carries over between
// strings.
#pragma once

#include <string_view>
#include <vector>

namespace platform {

struct MmlNote {
  double frequency = 0;  // Hz; 0 is a rest
  double sound = 0;      // seconds the tone sounds (0 for a rest)
  double silence = 0;    // seconds of silence after it (all of a rest's length)
  bool operator==(const MmlNote&) const = default;
};

struct MmlTune {
  std::vector<MmlNote> notes;
  bool background = false;  // the string ends in MB mode
  double Seconds() const;
};

inline constexpr int kMmlHighestNote = 84;

// Never fails: values out of range are clamped and characters that mean nothing are skipped.
MmlTune ParseMml(std::string_view text);
// Frequency of note n (1..84) as the N command numbers them.
double MmlNoteFrequency(int n);

}  // namespace platform
