// The screen saver: after a stretch without sysop activity the screen is put away and a
// small box with the time and a message wanders over a blank screen, once every interval.
// The messages come from the optional SAVER.TBL, each record shown only on its days and
// hours; the first key, mouse movement or Alt press puts the screen back as it was.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "MVDISP/saver_state.h"
#include "common/screen.h"
#include "platform/clock.h"

namespace console {
struct Console;
}

namespace mvdisp {

inline constexpr const char* kSaverFile = "SAVER.TBL";
inline constexpr std::size_t kSaverRecordSize = 256;
inline constexpr int kSaverLines = 5;
inline constexpr int kSaverScreenAttr = 31;

// One record of SAVER.TBL with its blanks cut. A number of 0, blank or outside its range is
// 0 here, which means the built-in value.
struct SaverRecord {
  std::string firstDay, lastDay;  // "mm-dd-yyyy", "mm-dd" or empty
  std::string earliest, latest;   // "hh:mm" or empty
  int screenAttr = 0, boxAttr = 0, interval = 0;
  std::vector<std::string> lines;  // message lines up to the first empty one
};

// Reads a record from its bytes; fewer than 256 read as if the rest were blanks.
SaverRecord ParseSaverRecord(std::span<const std::uint8_t> bytes);
// True when the record has a message and today and the time of day lie within its limits.
bool SaverRecordValid(const SaverRecord& rec, const platform::Date& today, double seconds);

// start true: starts the saver, or moves it on by one step while it shows; false: puts the
// screen back and marks the saver stopped (nothing when it is not showing).
void Saver(console::Console& con, bool start);

// Starts the saver at once, whatever is on the screen and whoever holds it, keeps it going
// and stops it at the first key, button, mouse movement or Alt press. The key only wakes the
// screen: in a window a letter would otherwise act on a screen the sysop has not seen. For a
// window that offers the saver as a key (the configuration editor's F4); the main loop
// starts its own after SAVER idle seconds.
void RunSaver(console::Console& con);

}  // namespace mvdisp
