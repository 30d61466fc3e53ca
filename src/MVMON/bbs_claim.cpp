// The claim is a lock like the records' (an open-file-description lock on its handle), so it
// goes with the process however it ends. A program that locks the whole file (a backup
// tool) covers the claim's byte too; the byte after it tells the two apart, as a console
// locks its one byte only.
#include "MVMON/bbs_claim.h"

#include <string>

#include "common/files.h"
#include "console/console.h"
#include "console/monitor_log.h"
#include "platform/files.h"

namespace mvmon {
namespace {

using console::Console;

constexpr long long kClaimLength = 1;
// BbsClaim::noted for another console's claim; DOS errors are positive.
constexpr int kNotedOtherConsole = -1;

enum class Claim { kHeld, kOtherConsole, kReadOnly, kNotTaken };

struct Outcome {
  Claim claim;
  int error = 0;
};

bool SameFile(const platform::FileStamp& a, const platform::FileStamp& b) {
  return a.device == b.device && a.inode == b.inode;
}

void Close(Console& con) {
  BbsClaim& c = con.bbsClaim;
  if (c.handle >= 0) con.pf.files().Close(c.handle);
  c.handle = -1;
}

Outcome TryClaim(Console& con) {
  BbsClaim& c = con.bbsClaim;
  platform::DosFiles& files = con.pf.files();
  Close(con);
  c.path = con.settings.nodeInfoPath;
  c.stamp = {};
  c.readOnly = false;
  int rc = files.Open(c.path, platform::Access::kReadWrite, platform::Share::kDenyNone, c.handle);
  if (rc != 0) {
    c.handle = -1;
    // A write lock needs a handle that may write; a read lock would not keep a console out.
    c.readOnly = rc == platform::doserr::kPathFileAccess || rc == platform::doserr::kPermissionDenied;
    if (c.readOnly) files.Stamp(c.path, c.stamp);
    return {c.readOnly ? Claim::kReadOnly : Claim::kNotTaken, rc};
  }
  files.Stamp(c.path, c.stamp);
  rc = files.Lock(c.handle, kClaimOffset, kClaimLength);
  if (rc == 0) return {Claim::kHeld};
  const bool oneByte = rc == platform::doserr::kPermissionDenied &&
                       files.Lock(c.handle, kClaimOffset + kClaimLength, kClaimLength) == 0;
  Close(con);  // also drops the probe's lock
  return {oneByte ? Claim::kOtherConsole : Claim::kNotTaken, rc};
}

// Said once for each new reason, and once when the claim is made again after one.
void Note(Console& con, const Outcome& o) {
  BbsClaim& c = con.bbsClaim;
  const int reason = o.claim == Claim::kHeld           ? 0
                     : o.claim == Claim::kOtherConsole ? kNotedOtherConsole
                                                       : o.error;
  if (reason == c.noted) return;
  std::string line;
  switch (o.claim) {
    case Claim::kHeld:
      line = c.path + " is claimed by this console now: a second console on this BBS is refused";
      break;
    case Claim::kOtherConsole:
      line = "Another console is running on the BBS of " + c.path + ": both act on it until one ends";
      break;
    case Claim::kReadOnly:
      line = c.path + " can only be read here (" + common::DosErrorText(o.error) +
             "): a second console on this BBS cannot be refused";
      break;
    case Claim::kNotTaken:
      line = c.path + " could not be claimed for this console (" + common::DosErrorText(o.error) +
             "): a second console on this BBS cannot be refused; tried again at every refresh";
      break;
  }
  if (c.noted != 0 || o.claim != Claim::kHeld) console::WriteLogLine(con, line);
  c.noted = reason;
}

}  // namespace

void ClaimBbsAtStart(Console& con) {
  BbsClaim& c = con.bbsClaim;
  c.claimed = true;
  const Outcome o = TryClaim(con);
  if (o.claim == Claim::kOtherConsole && !c.force) {
    con.settings.exitMessage =
        "MVMON: another console already runs on this BBS (" + c.path + "); --force starts this one beside it";
    throw platform::ProgramExit{common::kExitFailure};
  }
  if (o.claim == Claim::kOtherConsole) {
    console::WriteLogLine(con, "Started with --force beside another console on the BBS of " + c.path);
    c.noted = kNotedOtherConsole;
    return;
  }
  Note(con, o);
}

void KeepBbsClaim(Console& con) {
  BbsClaim& c = con.bbsClaim;
  if (!c.claimed) return;
  if ((c.handle >= 0 || c.readOnly) && c.path == con.settings.nodeInfoPath) {
    platform::FileStamp now;
    // The same file, or none for the moment: the claim stands as it is.
    if (con.pf.files().Stamp(c.path, now) != 0 || SameFile(now, c.stamp)) return;
  }
  Note(con, TryClaim(con));
}

void ReleaseBbsClaim(Console& con) {
  Close(con);
  con.bbsClaim.claimed = false;
}

}  // namespace mvmon
