// The MML reader: the system's own tunes and the rest of the notation.
#include "platform/mml.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace platform {
namespace {

// Equal temperament with A of octave 3 at 440 Hz, written out rather than computed.
constexpr double kC4 = 523.2511, kD4 = 587.3295, kE4 = 659.2551, kF4 = 698.4565, kG4 = 783.9909, kA4 = 880.0,
                 kB4 = 987.7666, kC5 = 1046.5023, kCs4 = 554.3653, kB3 = 493.8833, kC0 = 32.7032,
                 kC6 = 2093.0045, kB6 = 3951.0664;

// A note of `seconds` in normal (7/8) articulation.
MmlNote Normal(double hz, double seconds) {
  // The two parts add up to the full length: a quarter note of 0.5 s sounds for 0.4375 s and is
  // silent for 0.0625 s.
  return {hz, seconds * 7 / 8, seconds / 8};
}
// A rest has frequency 0 and puts its whole length into the silence, whatever the articulation, as
// "MLP2" checks.
MmlNote Rest(double seconds) {
  return {0, 0, seconds};
}

// The size is asserted before the loop, so want[i] and tune.notes[i] both exist. A failed
// assertion leaves this helper only, and the caller goes on with its next tune. Frequencies get a
// tolerance of 0.001 Hz because the constants above have four decimals.
void ExpectNotes(const std::string& mml, const std::vector<MmlNote>& want, bool background) {
  SCOPED_TRACE('"' + mml + '"');
  const MmlTune tune = ParseMml(mml);
  EXPECT_EQ(tune.background, background);
  ASSERT_EQ(tune.notes.size(), want.size());
  for (std::size_t i = 0; i < want.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_NEAR(tune.notes[i].frequency, want[i].frequency, 0.001);
    EXPECT_NEAR(tune.notes[i].sound, want[i].sound, 1e-9);
    EXPECT_NEAR(tune.notes[i].silence, want[i].silence, 1e-9);
  }
}

struct Case {
  std::string mml;
  std::vector<MmlNote> notes;
  bool background;
};

TEST(Mml, TheSystemTunes) {
  // A whole note lasts 240 / tempo seconds, 2 s at tempo 120, so a sixteenth is 2 / 16 = 0.125 s.
  const double l16 = 0.125, l32 = 0.0625, l4 = 0.5;  // at the default tempo 120
  // "MB" stands at the end of these tunes and still makes the whole tune a background one. The
  // octave signs act on the notes after them: "C>C<E" is C4, C5 and then E4.
  const Case cases[] = {
      {"MNL16CL16GMB", {Normal(kC4, l16), Normal(kG4, l16)}, true},
      {"MNL32CL32DL32EL32FL32GL32AL32BMB",
       {Normal(kC4, l32), Normal(kD4, l32), Normal(kE4, l32), Normal(kF4, l32), Normal(kG4, l32),
        Normal(kA4, l32), Normal(kB4, l32)},
       true},
      {"MNL32CL32BL32CL32BMB",
       {Normal(kC4, l32), Normal(kB4, l32), Normal(kC4, l32), Normal(kB4, l32)},
       true},
      {"MNL16C>L16C<L16E>L16C<L16CMB",
       {Normal(kC4, l16), Normal(kC5, l16), Normal(kE4, l16), Normal(kC5, l16), Normal(kC4, l16)},
       true},
      {"MNL4C>L4C<L4CMB", {Normal(kC4, l4), Normal(kC5, l4), Normal(kC4, l4)}, true},
  };
  for (const auto& c : cases) ExpectNotes(c.mml, c.notes, c.background);
  // Seconds counts the silence between notes too: three quarters of 0.5 s make 1.5 s.
  EXPECT_NEAR(ParseMml("MNL4C>L4C<L4CMB").Seconds(), 1.5, 1e-9);
}

// Each dot multiplies the length by 1.5, so "C.." is 0.5 * 2.25 = 1.125 s, not the 0.875 s of
// written music. Counting stops at eight dots, a factor of 1.5 to the 8th, 25.62890625.
TEST(Mml, Notation) {
  // Numbers out of range are brought to the nearest limit, not refused: T10 plays as T32, giving
  // 240 / (32 * 4) = 1.875 s, T999 as T255, L0 as L1 and L99 as L64. Notes are held within the
  // range too, so B# in octave 6 stays B and C- in octave 0 stays C. Letters without a meaning are
  // skipped, and so are digits that belong to no command.
  const Case cases[] = {
      {"", {}, false},
      {"C", {Normal(kC4, 0.5)}, false},
      {"MLC", {{kC4, 0.5, 0}}, false},
      {"MSC", {{kC4, 0.375, 0.125}}, false},
      {"MSMNC", {Normal(kC4, 0.5)}, false},
      {"C.", {Normal(kC4, 0.75)}, false},
      {"C..", {Normal(kC4, 1.125)}, false},
      {"C8D", {Normal(kC4, 0.25), Normal(kD4, 0.5)}, false},  // a length after a note is its own
      {"L8CD", {Normal(kC4, 0.25), Normal(kD4, 0.25)}, false},
      {"C#8.", {Normal(kCs4, 0.375)}, false},
      {"C#C+D-", {Normal(kCs4, 0.5), Normal(kCs4, 0.5), Normal(kCs4, 0.5)}, false},
      {"C-B#", {Normal(kB3, 0.5), Normal(kC5, 0.5)}, false},  // across the octave's ends
      {"O0C", {Normal(kC0, 0.5)}, false},
      {"O6B", {Normal(kB6, 0.5)}, false},
      {"O9C", {Normal(kC6, 0.5)}, false},
      {"O6B#O0C-", {Normal(kB6, 0.5), Normal(kC0, 0.5)}, false},
      {"<<<<<<<<C>>>>>>>>>C", {Normal(kC0, 0.5), Normal(kC6, 0.5)}, false},
      {"N1N46N49N84N85",
       {Normal(kC0, 0.5), Normal(440, 0.5), Normal(kC4, 0.5), Normal(kB6, 0.5), Normal(kB6, 0.5)},
       false},
      {"N0", {Rest(0.5)}, false},
      {"L8N46.", {Normal(440, 0.375)}, false},
      {"NC", {Normal(kC4, 0.5)}, false},  // N without a number is skipped
      {"P4P8.P", {Rest(0.5), Rest(0.375), Rest(0.5)}, false},
      {"MLP2", {Rest(1.0)}, false},
      {"P0P99", {Rest(2.0), Rest(0.03125)}, false},
      {"T240C", {Normal(kC4, 0.25)}, false},
      {"T10C", {Normal(kC4, 1.875)}, false},
      {"T999C", {Normal(kC4, 240.0 / (255 * 4))}, false},
      {"TC", {Normal(kC4, 0.5)}, false},
      {"L0CL99C", {Normal(kC4, 2.0), Normal(kC4, 0.03125)}, false},
      {"c d", {Normal(kC4, 0.5), Normal(kD4, 0.5)}, false},
      {" L 16 C # 8 . ", {Normal(kCs4, 0.375)}, false},
      {"MBC", {Normal(kC4, 0.5)}, true},
      {"MBCMF", {Normal(kC4, 0.5)}, false},
      {"mb", {}, true},
      {"XYZ!?12345C", {Normal(kC4, 0.5)}, false},
      {"MXC", {Normal(kC4, 0.5)}, false},
      {"CM", {Normal(kC4, 0.5)}, false},
      {"C99999999999999999999999", {Normal(kC4, 0.03125)}, false},
      {"L1C" + std::string(1000, '.'), {Normal(kC4, 2.0 * 25.62890625)}, false},  // dots stop counting at 8
  };
  for (const auto& c : cases) ExpectNotes(c.mml, c.notes, c.background);
}

TEST(Mml, NotesFollowEqualTemperament) {
  // Note 46 is the A of octave 3: 45 steps above note 1 are three octaves and nine semitones. It
  // fixes the pitch, and the ratios below tie the other notes to it.
  EXPECT_NEAR(MmlNoteFrequency(46), 440.0, 1e-9);
  // Starts at 2 because each note is compared with the one below it, and N0 is a rest. Twelve
  // steps of this ratio, the twelfth root of 2, double the frequency.
  for (int n = 2; n <= kMmlHighestNote; ++n) {
    EXPECT_NEAR(MmlNoteFrequency(n) / MmlNoteFrequency(n - 1), 1.0594630943592953, 1e-12);
  }
}

}  // namespace
}  // namespace platform
