// What the console keeps of its claim on the BBS it watches (see bbs_claim.h).
#pragma once

#include <string>

#include "platform/files.h"

namespace mvmon {

struct BbsClaim {
  bool force = false;         // --force: a second console starts all the same
  bool claimed = false;       // this run claims its BBS (the console; not a headless reader)
  int handle = -1;            // NODEINFO.DAT, open while the lock is held
  std::string path;           // the file the claim was last tried on
  platform::FileStamp stamp;  // and which file that was: a replaced one has another
  bool readOnly = false;      // that file can only be read: no claim until it is replaced
  int noted = 0;              // why the claim is missing, as last logged (0: nothing said)
};

}  // namespace mvmon
