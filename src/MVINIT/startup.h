// The console's known state before MVMON.CFG is read: colour roles by display adapter,
// built-in settings, empty lists, the alarm tunes, the node list's code colours and the mouse.
#pragma once

namespace console {
struct Console;
}

namespace mvinit {

inline constexpr const char* kVipTune = "MNL16CL16GMB";
inline constexpr const char* kSystemDownTune = "MNL32CL32DL32EL32FL32GL32AL32BMB";
inline constexpr const char* kPageTune = "MNL32CL32BL32CL32BMB";
inline constexpr const char* kSecurityTune = "MNL16C>L16C<L16E>L16C<L16CMB";

struct Colours;

// The node list's code colours, from the roles alert and notice.
void FillCodeColours(Colours& c);

// Chooses the colour roles for the display and returns the display type.
int SetColours(console::Console& con);

// Restores everything a reading of MVMON.CFG starts from, except the colour roles. Settings
// that only the file sets (directories, chat texts, toggles, hung tolerance) keep their value.
void SetStartupState(console::Console& con);

}  // namespace mvinit
