// One console per BBS. A console holds a write lock on one byte of NODEINFO.DAT at an offset
// of 2^32, past any record and past any lock a DOS program can take, for as long as it runs;
// a second console on the same BBS (from the same folder or another) finds it taken. The
// headless readers (--status, --watch, --serve) claim nothing.
#pragma once

namespace console {
struct Console;
}

namespace mvmon {

inline constexpr long long kClaimOffset = 1LL << 32;

// At the start, once the configuration names NODEINFO.DAT. A BBS claimed by another console
// ends the program with 1 and one line (the settings' exit message), unless --force was
// given; a claim that cannot be made for another reason is logged and the console goes on.
void ClaimBbsAtStart(console::Console& con);

// At every refresh: the claim follows NODEINFO.DAT when the file was replaced or MVDIR
// changed, and is tried again while it is missing.
void KeepBbsClaim(console::Console& con);

// At the end of the run.
void ReleaseBbsClaim(console::Console& con);

}  // namespace mvmon
